/*
 * Shows the standing winners as pages over the main screen and lets a presenter page through them.
 * open copies the results and picks a page style, and layOut turns them into pages of tiles, names
 * and headings through the page layout functions. paintEvent then draws exactly those items over
 * the screen's background. On tile pages, loadPictures gives each name of the current page a
 * preview at once where it can and hands the rest to the view's own thread pool; workers post
 * results back through a queued call to pictureDecoded. A shared generation counter ties each
 * worker to one layout: layOut, leave and the destructor bump it and clear the pool, so late
 * results are dropped.
 */
#include "draw/ui/WinnersView.h"

#include "draw/PrizeTier.h"
#include "draw/Session.h"
#include "media/NameCard.h"
#include "media/PictureDecoder.h"
#include "screen/MainScreen.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace pd {

namespace {
// The screen's own red where no background picture is set, dimmed under the lists so that
// white and yellow text stands out from it.
const QColor kScreenRed(255, 0, 0);
// Black at alpha 90 of 255, about a third, laid over the whole view whether or not a background
// picture is set.
const QColor kDim(0, 0, 0, 90);
// Shows where a tile's photo goes before its picture arrives, and around a picture narrower than
// the tile.
const QColor kTileBacking(0, 0, 0, 70);
const QColor kNameColour(255, 255, 255);

// Names stay readable from the back of a hall: at least 24 pixels tall, 32 on a 1080-line
// screen.
constexpr int kSmallestNamePixels = 24;
// Scaled by the screen's height: a 720-line screen gives 32 × 720/1080 ≈ 21, which is then raised
// to kSmallestNamePixels.
constexpr double kNamePixelsAt1080 = 32;

// Draws a text in place, smaller where it would not fit: never cut.
void drawFitted(QPainter& p, const QRect& place, const QString& text, QFont font,
                Qt::Alignment align = Qt::AlignCenter)
{
    // Shrinks in proportion and rounds down. For example, a 300-pixel-wide text at 30 pixels in a
    // 200-pixel place becomes 30 × 200 / 300 = 20 pixels. The wide > 0 test keeps an empty text
    // from dividing by zero.
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide > place.width() && wide > 0)
        font.setPixelSize(qMax(1, font.pixelSize() * place.width() / wide));
    p.setFont(font);
    p.drawText(place, int(align), text);
}
} // namespace

// The event filter on the screen lets the view follow the screen's resizes while it is a child of
// it.
WinnersView::WinnersView(MainScreen& screen, Session& session)
    : QWidget(&screen), m_screen(screen), m_session(session)
{
    setObjectName(QStringLiteral("中奖名单"));
    setFocusPolicy(Qt::StrongFocus);
    // One core stays free for the screen.
    m_decoders.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
    hide();
    screen.installEventFilter(this);
}

WinnersView::~WinnersView()
{
    // Decodes not started are dropped, and a started one ends as soon as it can.
    ++*m_liveGeneration;
    // The pool's destructor then waits for a worker still decoding. That worker's posted result
    // checks the view's QPointer before calling back.
    m_decoders.clear();
}

void WinnersView::open()
{
    // Held until the next open: winners drawn while the view is open do not appear until it is
    // opened again.
    m_winners = m_session.results.standing();
    m_chosenTier = m_screen.chooserText();
    // An empty chooser text means no tier is chosen.
    m_style = m_chosenTier.isEmpty() ? Style::AllTiers : Style::ChosenTier;
    m_page = 0;
    // Geometry comes before layOut, because every size there follows height(). layOut records the
    // size, so the late resize on showing is ignored.
    setGeometry(m_screen.rect());
    layOut();
    show();
    raise();
    // Without focus, the keys in keyPressEvent would go to the draw's controls.
    setFocus(Qt::OtherFocusReason);
}

void WinnersView::leave()
{
    // Leaving a hidden view would otherwise move focus away from wherever it is.
    if (!isVisible())
        return;
    ++*m_liveGeneration;
    m_decoders.clear();
    hide();
    // The pictures are only kept for the current layout; the next open lays out, and so loads,
    // again.
    m_pictures.clear();
    m_pictureKinds.clear();
    m_screen.超级按钮->setFocus(Qt::OtherFocusReason);
}

void WinnersView::switchStyle()
{
    m_style = m_style == Style::ChosenTier ? Style::AllTiers : Style::ChosenTier;
    m_page = 0;
    layOut();
}

void WinnersView::turnPage(int by)
{
    // With 3 pages on page 2, by = 1 clamps to 2 and returns with nothing changed. With no pages
    // the range is 0 to 0.
    const int page = std::clamp(m_page + by, 0, qMax(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    // The page shown now decodes first; a page left half decoded is taken up again when it
    // shows again.
    m_decoders.clear();
    // Clearing the pool may have dropped the workers of Pending names. Erasing them makes
    // loadPictures, which skips names it has seen, start them again. Photo and NameCard entries
    // stay.
    for (auto it = m_pictureKinds.begin(); it != m_pictureKinds.end();) {
        if (it.value() == TilePicture::Pending)
            it = m_pictureKinds.erase(it);
        else
            ++it;
    }
    updateCaption();
    loadPictures();
    update();
}

QStringList WinnersView::pageNames(int page) const
{
    QStringList names;
    if (page < 0 || page >= pageCount())
        return names;
    for (const PageItem& item : m_pages[page]) {
        // Tile and Name items both carry the winner's name as their text.
        if (item.kind != PageItem::Kind::Heading)
            names << item.text;
    }
    return names;
}

QList<QRect> WinnersView::tileRects(int page) const
{
    QList<QRect> places;
    if (page < 0 || page >= pageCount())
        return places;
    for (const PageItem& item : m_pages[page]) {
        // All-tiers pages have no Tile items, so they give an empty list.
        if (item.kind == PageItem::Kind::Tile)
            places << item.place;
    }
    return places;
}

QStringList WinnersView::pageHeadings(int page) const
{
    QStringList headings;
    if (page < 0 || page >= pageCount())
        return headings;
    for (const PageItem& item : m_pages[page]) {
        if (item.kind == PageItem::Kind::Heading)
            headings << item.text;
    }
    return headings;
}

QFont WinnersView::nameFont() const
{
    // Follows m_namePixels as the last layOut left it, which may be above the screen-derived size.
    return pixelFont(m_screen.透明标签_恭喜->font().family(), m_namePixels, true);
}

WinnersView::TilePicture WinnersView::tilePicture(const QString& name) const
{
    // Names never looked at, such as those on all-tiers pages, count as Pending.
    return m_pictureKinds.value(name, TilePicture::Pending);
}

// Sizes follow the screen's height, as the main screen's elements do.
void WinnersView::layOut()
{
    // Pictures decoded for the previous photo size must not land in this layout's tiles.
    ++*m_liveGeneration;
    m_decoders.clear();
    m_laidOutFor = size();
    m_pictures.clear();
    m_pictureKinds.clear();
    m_pages.clear();
    m_emptyText.clear();
    const double scale = height() / 1080.0;
    // At 1080 lines this gives 32; at 720 it gives 21, which is raised to 24.
    m_namePixels = qMax(kSmallestNamePixels, int(std::lround(kNamePixelsAt1080 * scale)));
    const QString family = m_screen.透明标签_恭喜->font().family();

    if (m_winners.isEmpty()) {
        m_emptyText = QStringLiteral("还没有中奖人");
    } else if (m_style == Style::AllTiers) {
        QStringList panelTiers;
        // Tier numbers 1 to kTierCount give the panel's order for winnersByTier.
        for (int tier = 1; tier <= kTierCount; ++tier)
            panelTiers << m_session.store.name(tier);
        const QList<TierWinners> tiers = winnersByTier(m_winners, panelTiers);
        const int smallest = m_namePixels;
        // A list that fits one page takes larger names, up to half as large again.
        for (int pixels = smallest * 3 / 2; pixels >= smallest; pixels -= 2) {
            m_namePixels = qMax(smallest, pixels);
            m_pages = layOutTierLists(tiers, listArea(), family, m_namePixels, headingPixels());
            if (m_pages.size() <= 1)
                break;
        }
        // The step of 2 can stop above the smallest size. For example, a smallest of 35 tries 52
        // down to 36, so a list needing more pages is laid out again at 35.
        if (m_pages.size() > 1 && m_namePixels != smallest) {
            m_namePixels = smallest;
            m_pages = layOutTierLists(tiers, listArea(), family, m_namePixels, headingPixels());
        }
    } else if (m_chosenTier.isEmpty()) {
        m_emptyText = QStringLiteral("没有选择奖项等级");
    } else {
        QStringList ofTier;
        for (const Announcement& winner : std::as_const(m_winners)) {
            if (winner.tier == m_chosenTier)
                ofTier << winner.name;
        }
        if (ofTier.isEmpty()) {
            m_emptyText = m_chosenTier + QStringLiteral(" 还没有中奖人");
        } else {
            // layOutTiles may settle on larger names than asked for. Its photo size is kept for
            // painting, name cards and decoding.
            TilePages tiles = layOutTiles(ofTier, listArea(), scale, family, m_namePixels);
            m_pages = std::move(tiles.pages);
            m_photoSize = tiles.photoSize;
            m_namePixels = tiles.namePixels;
        }
    }
    // A new layout, for example after a resize, can have fewer pages than before.
    m_page = std::clamp(m_page, 0, qMax(0, pageCount() - 1));
    updateCaption();
    loadPictures();
    update();
}

QRect WinnersView::listArea() const
{
    const double scale = height() / 1080.0;
    // The margin is 28 at 1080 lines and 19 at 720, and never below 12.
    const int margin = qMax(12, int(std::lround(28 * scale)));
    // The list starts under the caption row, with half a margin between them.
    const int top = margin + captionHeight() + margin / 2;
    return QRect(margin, top, width() - 2 * margin, height() - top - margin);
}

int WinnersView::captionPixels() const
{
    // 52 pixels at 1080 lines, and at least 28.
    return qMax(28, int(std::lround(52 * height() / 1080.0)));
}

int WinnersView::captionHeight() const
{
    // For example, a 52-pixel caption gets a 78-pixel row.
    return captionPixels() * 3 / 2;
}

int WinnersView::headingPixels() const
{
    // Headings are a quarter larger than names: 32 gives 40.
    return m_namePixels * 5 / 4;
}

void WinnersView::updateCaption()
{
    const QString title = m_style == Style::ChosenTier && !m_chosenTier.isEmpty()
                              ? m_chosenTier
                              : QStringLiteral("中奖名单");
    // With no pages, no count or page number is shown.
    if (m_pages.isEmpty()) {
        m_caption = title;
        return;
    }
    const int shown = m_style == Style::AllTiers
                          ? int(m_winners.size())
                          : int(std::count_if(m_winners.cbegin(), m_winners.cend(),
                                              [this](const Announcement& winner) {
                                                  return winner.tier == m_chosenTier;
                                              }));
    m_caption = QStringLiteral("%1　共 %2 名　第 %3/%4 页")
                    .arg(title)
                    .arg(shown)
                    .arg(m_page + 1)
                    .arg(pageCount());
}

QImage WinnersView::nameCard(const QString& name)
{
    // A 3:4 card fitted into the photo part: a 300 × 300 photo gives 225 × 300.
    const QSize card = QSize(3, 4).scaled(m_photoSize, Qt::KeepAspectRatio);
    // The card maker is remade only when the card size changes, so one maker serves a whole
    // layout.
    if (card != m_cardSize || !m_cardMaker) {
        m_cardSize = card;
        m_cardMaker = std::make_unique<NameCardMaker>(card);
    }
    return m_cardMaker->image(name, QString());
}

void WinnersView::loadPictures()
{
    // Only chosen-tier pages have tiles, and an empty photo size means no tiles were laid out.
    if (m_style != Style::ChosenTier || m_page >= pageCount() || m_photoSize.isEmpty())
        return;
    const QSize size = m_photoSize;
    const int generation = *m_liveGeneration;
    for (const PageItem& item : std::as_const(m_pages[m_page])) {
        const QString& name = item.text;
        // Each name is handled once per layout, except the Pending ones that turnPage erased.
        if (m_pictureKinds.contains(name))
            continue;
        // A prepared roll preview or the photo's embedded one shows at once; a photo that has
        // neither is decoded on a worker, at tile size, so that a page of large phone photos
        // never holds the screen.
        const PreviewCache::Lookup found = m_session.previews.lookup(name);
        QImage quick;
        if (found.status == PreviewCache::Status::Prepared)
            quick = decodePicture(found.preview, size);
        // Such names get a name card at once and no worker.
        if (found.status == PreviewCache::Status::Missing ||
            found.status == PreviewCache::Status::Undecodable) {
            m_pictureKinds.insert(name, TilePicture::NameCard);
            m_pictures.insert(name, nameCard(name));
            continue;
        }
        if (quick.isNull()) {
            // Only the first kPreviewSearchBytes are read here; an empty read is treated like a
            // missing photo.
            const QByteArray head = m_session.photos.readPhoto(name, kPreviewSearchBytes);
            if (head.isEmpty()) {
                m_pictureKinds.insert(name, TilePicture::NameCard);
                m_pictures.insert(name, nameCard(name));
                continue;
            }
            const QByteArrayView embedded = embeddedPreviewOf(head);
            if (!embedded.isEmpty())
                quick = decodePicture(embedded, size, exifOrientationOf(head));
        }
        if (!quick.isNull()) {
            m_pictureKinds.insert(name, TilePicture::Photo);
            m_pictures.insert(name, quick);
        } else {
            // Until its worker answers, the tile shows only its backing.
            m_pictureKinds.insert(name, TilePicture::Pending);
        }
        // A preview much smaller than the tile would show blurred: the photo follows.
        const bool sharpLater = !quick.isNull() && quick.width() * 4 < size.width() * 3 &&
                                quick.height() * 4 < size.height() * 3;
        if (!quick.isNull() && !sharpLater)
            continue;
        // The view may be gone by the time a worker's queued result is delivered.
        const QPointer<WinnersView> view = this;
        m_decoders.start(
            [photos = m_session.photos, name, size, generation, live = m_liveGeneration, view] {
                // A worker taken from the queue after a newer layout or a leave returns before
                // reading anything.
                if (*live != generation)
                    return;
                // The whole photo is read, then decoded at tile size.
                const QImage photo = decodePicture(photos.readPhoto(name), size);
                QMetaObject::invokeMethod(
                    view.data(),
                    [view, name, photo, generation] {
                        if (view)
                            view->pictureDecoded(name, photo, generation);
                    },
                    Qt::QueuedConnection);
            });
    }
}

void WinnersView::pictureDecoded(const QString& name, const QImage& photo, int generation)
{
    // A result from an older layout may be decoded for another photo size.
    if (generation != *m_liveGeneration)
        return;
    // A failed decode keeps a quick preview already shown; only a Pending tile falls back to a
    // name card.
    if (!photo.isNull()) {
        m_pictureKinds.insert(name, TilePicture::Photo);
        m_pictures.insert(name, photo);
    } else if (m_pictureKinds.value(name) == TilePicture::Pending) {
        m_pictureKinds.insert(name, TilePicture::NameCard);
        m_pictures.insert(name, nameCard(name));
    }
    update();
}

bool WinnersView::event(QEvent* event)
{
    // Tab switches the page style here; it must not move the keyboard to the draw's controls
    // beneath.
    if (event->type() == QEvent::KeyPress) {
        // Caught in event(), before QWidget::event would turn Tab into a focus move that
        // keyPressEvent never sees.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            switchStyle();
            return true;
        }
    }
    return QWidget::event(event);
}

void WinnersView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Space:
        turnPage(1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        turnPage(-1);
        break;
    case Qt::Key_Home:
        // Turning by the page count always reaches the first page, thanks to the clamp in
        // turnPage; End likewise reaches the last.
        turnPage(-pageCount());
        break;
    case Qt::Key_End:
        turnPage(pageCount());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Escape would otherwise reach the main window and ask whether to quit.
        leave();
        break;
    default:
        // Other keys go to the base class, which passes them on.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void WinnersView::mousePressEvent(QMouseEvent* event)
{
    // Nothing beneath the view takes a press while it is open: not the Start/Stop button,
    // not the menu.
    event->accept();
}

void WinnersView::resizeEvent(QResizeEvent*)
{
    // The next paint scales the background again for the new size.
    m_backgroundScaled = QImage();
    // The resize that showing delivers late is of the size laid out already.
    if (isVisible() && size() != m_laidOutFor)
        layOut();
}

bool WinnersView::eventFilter(QObject* watched, QEvent* event)
{
    // This resize of the view then reaches resizeEvent and lays the pages out again.
    if (watched == &m_screen && event->type() == QEvent::Resize)
        setGeometry(m_screen.rect());
    // The event still reaches the screen itself.
    return QWidget::eventFilter(watched, event);
}

void WinnersView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_screen.hasBackgroundPicture()) {
        // The scaled copy is kept across paints and redone only for a new size.
        if (m_backgroundScaled.size() != size())
            m_backgroundScaled = m_screen.backgroundPicture().scaled(size(), Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
        p.drawImage(0, 0, m_backgroundScaled);
    } else {
        p.fillRect(rect(), kScreenRed);
    }
    p.fillRect(rect(), kDim);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const QString family = m_screen.透明标签_恭喜->font().family();
    const QColor accent = m_screen.透明标签_恭喜->palette().color(QPalette::WindowText);
    const double scale = height() / 1080.0;
    const int margin = qMax(12, int(std::lround(28 * scale)));

    p.setPen(accent);
    drawFitted(p, QRect(margin, margin, width() - 2 * margin, captionHeight()), m_caption,
               pixelFont(family, captionPixels(), true));

    // For example, with 32-pixel names, the message is drawn at 64 pixels.
    if (!m_emptyText.isEmpty() || m_pages.isEmpty()) {
        p.setPen(kNameColour);
        drawFitted(p, listArea(), m_emptyText, pixelFont(family, m_namePixels * 2, true));
        return;
    }

    const QFont names = nameFont();
    const QFont headings = pixelFont(family, headingPixels(), true);
    for (const PageItem& item : std::as_const(m_pages[m_page])) {
        switch (item.kind) {
        case PageItem::Kind::Heading:
            p.setPen(accent);
            drawFitted(p, item.place, item.text, headings, Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case PageItem::Kind::Name:
            p.setPen(kNameColour);
            drawFitted(p, item.place, item.text, names);
            break;
        case PageItem::Kind::Tile: {
            // The photo part sits at the tile's top left; the name fills the rest of the tile
            // below it.
            const QRect photoPlace(item.place.topLeft(), m_photoSize);
            p.setPen(Qt::NoPen);
            p.setBrush(kTileBacking);
            p.drawRoundedRect(photoPlace, 6, 6);
            const QImage picture = m_pictures.value(item.text);
            if (!picture.isNull()) {
                // Fitted and centred, keeping its aspect: a 225 × 300 card in a 300 × 300 photo
                // part leaves bands of about 37 pixels at each side.
                QRect shown(QPoint(),
                            picture.size().scaled(photoPlace.size(), Qt::KeepAspectRatio));
                shown.moveCenter(photoPlace.center());
                p.drawImage(shown, picture);
            }
            p.setPen(kNameColour);
            // QRect::bottom is top + height − 1, so the name row starts on the first line under
            // the photo.
            drawFitted(p,
                       QRect(item.place.left(), photoPlace.bottom() + 1, item.place.width(),
                             item.place.height() - photoPlace.height()),
                       item.text, names);
            break;
        }
        }
    }
}

} // namespace pd
