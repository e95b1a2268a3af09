#include "media/ui/MoviePlayer.h"

#include "data/FileIo.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace pd {

namespace {

const char* const kKeyModeProperty = "pdKeyMode";
const char* const kKeyColourProperty = "pdKeyColour";
const char* const kKeepClearProperty = "pdKeepClear";
const char* const kBackdropSourceProperty = "pdBackdropSource";
constexpr QByteArrayView kPageFirstLine = "prizedraw-movie-page 1";
// A page or a movie is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxFileBytes = 256 * 1024;
constexpr int kMaxSide = 16384;

// The backdrop is taken again when the window beneath repaints, at most this often: a
// copy of a full-screen window costs a few frames' time.
constexpr int kBackdropRefreshMs = 100;

// How soon a tick looks again for a frame that is still being drawn ahead.
constexpr int kSpareRetryMs = 2;

// The rectangle of the layer that holds every screen pixel of r.
QRect layerRect(const QRect& r, int scale)
{
    const int left = r.left() / scale;
    const int top = r.top() / scale;
    return QRect(left, top, (r.right() + 1 + scale - 1) / scale - left,
                 (r.bottom() + 1 + scale - 1) / scale - top);
}

} // namespace

int MoviePlayer::layerScaleFor(QSize size)
{
    return std::max(1, std::min(size.width() / 1920, size.height() / 1080));
}

MoviePlayer::MoviePlayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MoviePlayer::~MoviePlayer()
{
    waitForSpare();
}

std::optional<MoviePage> MoviePlayer::readPage(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1StringView(kPageFirstLine))
        return std::nullopt;
    MoviePage page;
    int width = 0;
    int height = 0;
    for (const QString& line : lines.mid(1)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"movie")
            page.movieName = value;
        else if (key == u"width")
            width = value.toInt();
        else if (key == u"height")
            height = value.toInt();
        else if (key == u"background")
            page.background = QColor::fromString(value);
    }
    // The movie must lie beside the page: a bare name, no way out of the folder.
    const bool bareName = !page.movieName.isEmpty() && !page.movieName.contains(u'/') &&
                          !page.movieName.contains(u'\\') && page.movieName != u"." &&
                          page.movieName != u"..";
    if (!bareName || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
        !page.background.isValid())
        return std::nullopt;
    page.size = QSize(width, height);
    return page;
}

void MoviePlayer::setWindowKeying(QWidget* window, KeyMode mode, QColor key)
{
    window->setProperty(kKeyModeProperty, static_cast<int>(mode));
    window->setProperty(kKeyColourProperty, key);
    if (mode == KeyMode::Translucent)
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void MoviePlayer::setKeepClear(QWidget* window, const QRegion& area)
{
    window->setProperty(kKeepClearProperty, area);
}

QRegion MoviePlayer::keepClear(const QWidget* window)
{
    return window->property(kKeepClearProperty).value<QRegion>();
}

void MoviePlayer::setBackdropSource(QWidget* window, QWidget* source)
{
    window->setProperty(kBackdropSourceProperty,
                        QVariant::fromValue(static_cast<QObject*>(source)));
}

KeyMode MoviePlayer::windowKeying(const QWidget* window)
{
    const QVariant mode = window->property(kKeyModeProperty);
    return mode.isValid() ? static_cast<KeyMode>(mode.toInt()) : KeyMode::None;
}

bool MoviePlayer::openPage(const QString& pagePath)
{
    const std::optional<MoviePage> page = readPage(readWholeFile(pagePath, kMaxFileBytes));
    if (!page)
        return false;
    const QString moviePath = QFileInfo(pagePath).dir().filePath(page->movieName);
    if (!playMovie(readWholeFile(moviePath, kMaxFileBytes), page->size, page->background))
        return false;
    m_pagePath = pagePath;
    return true;
}

bool MoviePlayer::playMovie(QByteArrayView movieBytes, QSize size, QColor background)
{
    std::optional<Movie> movie = readMovie(movieBytes);
    if (!movie || !background.isValid() || size.isEmpty())
        return false;
    movie->background = {static_cast<std::uint8_t>(background.red()),
                         static_cast<std::uint8_t>(background.green()),
                         static_cast<std::uint8_t>(background.blue())};
    start(std::make_unique<MovieRenderer>(std::move(*movie)), size);
    return true;
}

void MoviePlayer::start(std::unique_ptr<MovieRenderer> renderer, QSize size)
{
    waitForSpare();
    m_renderer = std::move(renderer);
    m_pagePath.clear();
    resize(size);
    m_scale = layerScaleFor(size);
    const QSize layerSize((size.width() + m_scale - 1) / m_scale,
                          (size.height() + m_scale - 1) / m_scale);
    m_layer = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    m_drawn = QRegion();
    m_spare = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
    m_spare.fill(Qt::transparent);
    m_spareDrawn = QRegion();
    m_spareFrame = -1;
    m_frame = -1;
    m_paintedFrame = -1;
    m_framesPainted = 0;
    if (windowKeying(window()) == KeyMode::Backdrop)
        takeBackdrop();
    m_clock.start();
    m_clockStartedShown = isVisible();
    showFrame(0);
    if (isVisible())
        scheduleNextFrame();
}

void MoviePlayer::takeBackdrop()
{
    QObject* source = window()->property(kBackdropSourceProperty).value<QObject*>();
    m_source = qobject_cast<QWidget*>(source);
    // The screen as it is before the fireworks cover it, for whatever the source window
    // does not cover (a window on a larger screen). A full-screen source covers it all.
    const QRect mine(mapToGlobal(QPoint(0, 0)), size());
    const bool covered =
        m_source && m_source->isVisible() &&
        QRect(m_source->mapToGlobal(QPoint(0, 0)), m_source->size()).contains(mine);
    m_beneath = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_beneath.fill(Qt::black);
    if (!covered) {
        if (QScreen* screen = this->screen()) {
            const QPoint at = mine.topLeft() - screen->geometry().topLeft();
            const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), width(), height());
            if (!shot.isNull()) {
                QPainter painter(&m_beneath);
                painter.drawPixmap(rect(), shot);
            }
        }
    }
    // Every paint of the source or of a widget in it names what changed: the refresh takes
    // only that part again.
    m_sourceChanged = QRegion();
    if (m_source)
        qApp->installEventFilter(this);
    refreshBackdrop(true);
}

void MoviePlayer::refreshBackdrop(bool whole)
{
    m_refreshPending = false;
    m_sinceRefresh.start();
    // When the overlay opens the whole source, drawn over the screen beneath it; after that the
    // part it has repainted since, so that a repaint on a 4K screen costs the fireworks no
    // grab of the whole window.
    if (whole)
        m_backdrop = m_beneath;
    const QRect part =
        m_source ? (whole ? m_source->rect() : m_sourceChanged.boundingRect() & m_source->rect())
                 : QRect();
    m_sourceChanged = QRegion();
    if (m_source && m_source->isVisible() && !part.isEmpty()) {
        // The source's own rendering, drawn afresh: what the screen shows beneath us now,
        // including changes it has not painted on the screen yet.
        const QPoint at = mapFromGlobal(m_source->mapToGlobal(part.topLeft()));
        m_grabbing = true;
        const QPixmap picture = m_source->grab(part);
        m_grabbing = false;
        QPainter painter(&m_backdrop);
        painter.drawPixmap(at, picture);
        if (!whole)
            update(QRect(at, part.size()));
    }
    if (whole)
        update();
}

bool MoviePlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_source && event->type() == QEvent::Paint && !m_grabbing && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == m_source || m_source->isAncestorOf(widget))
            m_sourceChanged |= static_cast<QPaintEvent*>(event)->region().translated(
                widget->mapTo(m_source, QPoint(0, 0)));
    }
    if (watched == m_source && event->type() == QEvent::UpdateRequest && !m_refreshPending) {
        // Taken once the source has painted; never more often than the refresh interval.
        m_refreshPending = true;
        const int wait = m_sinceRefresh.isValid()
                             ? std::max(0, kBackdropRefreshMs - int(m_sinceRefresh.elapsed()))
                             : 0;
        QTimer::singleShot(wait, this, [this] {
            if (m_refreshPending && windowKeying(window()) == KeyMode::Backdrop)
                refreshBackdrop(false);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void MoviePlayer::showFrame(int frame)
{
    if (!m_renderer || frame == m_frame)
        return;
    const QRegion clear = keepClearOnLayer();
    waitForSpare();
    if (m_spareFrame < 0) {
        // Nothing drawn ahead (the first frame): drawn now.
        m_spareDrawn = drawSpare(frame, clear);
        m_spareFrame = frame;
    }
    // The spare holds the frame drawn ahead for this moment. After a late tick the clock may
    // be a frame or two past it: it is shown all the same, and the frame due at the next
    // tick is drawn ahead, so the movie catches up on the other thread and this one never
    // draws a frame while the screen waits.
    m_frame = m_spareFrame;
    std::swap(m_layer, m_spare);
    std::swap(m_drawn, m_spareDrawn);
    // Only where the last frame or this one has stars does the screen change.
    QRegion changed;
    for (const QRect& r : m_spareDrawn | m_drawn)
        changed |= QRect(r.topLeft() * m_scale, r.size() * m_scale);
    update(changed);
    prepareNext();
}

QRegion MoviePlayer::drawSpare(int frame, const QRegion& clear)
{
    // The spare layer holds an older frame: only where that one drew is it cleared.
    QRegion drawn = m_renderer->renderLayer(m_spare, frame, m_spareDrawn);
    if (!clear.isEmpty()) {
        QPainter painter(&m_spare);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& r : clear)
            painter.fillRect(r, Qt::transparent);
    }
    return drawn;
}

void MoviePlayer::prepareNext()
{
    // The next frame is drawn while this one is painted and the X server (and a
    // compositor) takes it to the screen: on two cores the two overlap. It is the frame the
    // clock will have reached at the next tick.
    const int frame = static_cast<int>((clockFrame() + 1) % m_renderer->movie().frameCount);
    const QRegion clear = keepClearOnLayer();
    m_spareFrame = frame;
    m_next =
        std::async(std::launch::async, [this, frame, clear] { return drawSpare(frame, clear); });
}

QRegion MoviePlayer::keepClearOnLayer() const
{
    // Every layer pixel that reaches the area on the screen.
    const QRegion area = keepClear(window()).translated(-mapTo(window(), QPoint(0, 0)));
    if (m_scale == 1)
        return area;
    QRegion onLayer;
    for (const QRect& r : area)
        onLayer |= layerRect(r, m_scale);
    return onLayer;
}

void MoviePlayer::waitForSpare()
{
    if (m_next.valid())
        m_spareDrawn = m_next.get();
}

qint64 MoviePlayer::clockFrame() const
{
    return m_clock.elapsed() * m_renderer->movie().frameRate / 1000;
}

void MoviePlayer::scheduleNextFrame()
{
    if (!m_renderer)
        return;
    // Woken when the next frame is due, so that every frame of the movie is shown once.
    const int rate = m_renderer->movie().frameRate;
    const qint64 next = (clockFrame() + 1) * 1000 / rate;
    m_timer.start(int(std::max<qint64>(1, next - m_clock.elapsed())), Qt::PreciseTimer, this);
}

void MoviePlayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const KeyMode mode = windowKeying(window());
    for (const QRect& r : event->region()) {
        if (m_layer.isNull()) {
            painter.fillRect(r, mode == KeyMode::Translucent ? QColor(Qt::transparent)
                                                             : QColor(Qt::black));
            continue;
        }
        // The layer's pixels that reach r, scaled up (each to a square of pixels) where the
        // layer is smaller than the screen; the painter is clipped to the region.
        const QRect from = m_scale == 1 ? r : layerRect(r, m_scale);
        const QRect to = m_scale == 1 ? r : QRect(from.topLeft() * m_scale, from.size() * m_scale);
        switch (mode) {
        case KeyMode::Translucent:
            painter.drawImage(to, m_layer, from);
            break;
        case KeyMode::Backdrop:
            painter.drawImage(r, m_backdrop, r);
            // The light is added, as a compositor's blend of the layer adds it: the layer
            // is not valid premultiplied where the light is coloured.
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.drawImage(to, m_layer, from);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            break;
        case KeyMode::None: {
            const MovieColour b = m_renderer ? m_renderer->movie().background : MovieColour{};
            painter.fillRect(r, QColor(b.red, b.green, b.blue));
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.drawImage(to, m_layer, from);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            break;
        }
        }
    }
    if (m_frame != m_paintedFrame) {
        m_paintedFrame = m_frame;
        ++m_framesPainted;
    }
}

void MoviePlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_renderer)
        return;
    // The show starts when the audience can see it, not when the page was opened.
    if (!m_clockStartedShown) {
        m_clock.start();
        m_clockStartedShown = true;
    }
    scheduleNextFrame();
}

void MoviePlayer::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void MoviePlayer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId() || !m_renderer) {
        QWidget::timerEvent(event);
        return;
    }
    // The frame drawn ahead is not finished (the machine is busy): this thread does not
    // wait for it, so that a roll's timer beside the fireworks keeps its pace; it looks again
    // shortly.
    if (m_next.valid() && m_next.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        m_timer.start(kSpareRetryMs, Qt::PreciseTimer, this);
        return;
    }
    showFrame(static_cast<int>(clockFrame() % m_renderer->movie().frameCount));
    scheduleNextFrame();
}

} // namespace pd
