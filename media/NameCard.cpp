#include "media/NameCard.h"

#include "data/FileIo.h"
#include "data/PhotoFolderScan.h"
#include "media/PictureDecoder.h"

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace pd {

namespace {

const QColor kGold(236, 196, 92);
const QColor kPaleGold(255, 232, 160);

// A serif CJK face with a true bold reads best from the back of a hall; any CJK face will do.
QString cardFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Noto Serif CJK SC", "AR PL UMing CN", "Noto Sans CJK SC",
                               "WenQuanYi Micro Hei", "Droid Sans Fallback"}) {
        if (installed.contains(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    }
    return QFont().family();
}

void drawDiamond(QPainter& p, QPointF centre, qreal half)
{
    QPainterPath diamond;
    diamond.moveTo(centre.x(), centre.y() - half);
    diamond.lineTo(centre.x() + half, centre.y());
    diamond.lineTo(centre.x(), centre.y() + half);
    diamond.lineTo(centre.x() - half, centre.y());
    diamond.closeSubpath();
    p.drawPath(diamond);
}

// A gold rule across the card with a diamond in its middle.
void drawRule(QPainter& p, qreal y, qreal width)
{
    QLinearGradient fade(width * 0.15, 0, width * 0.85, 0);
    fade.setColorAt(0, QColor(236, 196, 92, 0));
    fade.setColorAt(0.5, kGold);
    fade.setColorAt(1, QColor(236, 196, 92, 0));
    p.setPen(QPen(QBrush(fade), 3));
    p.drawLine(QPointF(width * 0.15, y), QPointF(width * 0.85, y));
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    drawDiamond(p, {width / 2, y}, 11);
    p.setBrush(QColor(160, 10, 20));
    drawDiamond(p, {width / 2, y}, 5);
}

QFont cardFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(qMax(1, pixels));
    font.setBold(bold);
    return font;
}

} // namespace

NameCardMaker::NameCardMaker(QSize size) : m_size(size) {}

const QImage& NameCardMaker::background()
{
    if (!m_background.isNull())
        return m_background;
    const qreal w = m_size.width();
    const qreal h = m_size.height();
    QImage image(m_size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient red(0, 0, 0, h);
    red.setColorAt(0, QColor(196, 22, 36));
    red.setColorAt(1, QColor(112, 0, 16));
    p.fillRect(image.rect(), red);
    QRadialGradient glow(QPointF(w / 2, h * 0.46), h * 0.55);
    glow.setColorAt(0, QColor(255, 110, 70, 120));
    glow.setColorAt(1, QColor(255, 110, 70, 0));
    p.fillRect(image.rect(), glow);

    // Faint rays from behind the name.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 140, 16));
    const QPointF centre(w / 2, h * 0.46);
    for (int ray = 0; ray < 18; ++ray) {
        const qreal a = ray * M_PI / 9;
        QPainterPath wedge(centre);
        wedge.lineTo(centre + QPointF(std::cos(a - 0.06), std::sin(a - 0.06)) * h);
        wedge.lineTo(centre + QPointF(std::cos(a + 0.06), std::sin(a + 0.06)) * h);
        wedge.closeSubpath();
        p.drawPath(wedge);
    }

    // Confetti above and below the name, the same on every card.
    quint32 state = 20240101u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const QColor confetti[] = {kGold, kPaleGold, QColor(255, 150, 150), QColor(255, 255, 255)};
    for (int i = 0; i < 70; ++i) {
        const qreal x = 40 + qreal(next() % quint32(w - 80));
        const bool top = i % 2 == 0;
        const qreal band = h * 0.11;
        const qreal y =
            top ? 40 + qreal(next() % quint32(band)) : h - 40 - qreal(next() % quint32(band));
        const qreal r = 2 + qreal(next() % 4);
        QColor c = confetti[next() % 4];
        c.setAlpha(150 + int(next() % 100));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // A gold frame with a thin inner line and diamonds in its corners.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 6));
    p.drawRoundedRect(QRectF(22, 22, w - 44, h - 44), 18, 18);
    p.setPen(QPen(QColor(236, 196, 92, 170), 2));
    p.drawRoundedRect(QRectF(36, 36, w - 72, h - 72), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    for (const QPointF corner :
         {QPointF(36, 36), QPointF(w - 36, 36), QPointF(36, h - 36), QPointF(w - 36, h - 36)})
        drawDiamond(p, corner, 12);

    drawRule(p, h * 0.19, w);
    drawRule(p, h * 0.81, w);
    p.end();
    m_background = image;
    m_family = cardFamily();
    return m_background;
}

QImage NameCardMaker::image(const QString& name, const QString& department)
{
    QImage card = background().copy();
    const qreal w = m_size.width();
    const qreal h = m_size.height();
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The name: on one line as large as fits, or, when one line would make it small, wrapped
    // within the area between the rules.
    const QRectF nameArea(64, h * 0.22, w - 128, h * (department.isEmpty() ? 0.56 : 0.46));
    int pixels = int(h * 0.2);
    QFont font = cardFont(m_family, pixels, true);
    const qreal lineWidth = QFontMetricsF(font).horizontalAdvance(name);
    int flags = Qt::AlignCenter;
    if (lineWidth > nameArea.width()) {
        pixels = int(pixels * nameArea.width() / lineWidth);
        if (pixels < int(h * 0.09)) {
            flags |= Qt::TextWrapAnywhere;
            pixels = int(h * 0.12);
            for (;;) {
                font = cardFont(m_family, pixels, true);
                const QRectF needed = QFontMetricsF(font).boundingRect(nameArea, flags, name);
                if (pixels <= 12 ||
                    (needed.height() <= nameArea.height() && needed.width() <= nameArea.width()))
                    break;
                pixels = int(pixels * 0.9);
            }
        }
        font = cardFont(m_family, pixels, true);
    }
    p.setFont(font);
    p.setPen(QColor(70, 0, 8, 200));
    p.drawText(nameArea.translated(3, 4), flags, name);
    p.setPen(kPaleGold);
    p.drawText(nameArea, flags, name);

    if (!department.isEmpty()) {
        const QRectF area(64, h * 0.69, w - 128, h * 0.09);
        QFont small = cardFont(m_family, int(h * 0.055), false);
        const qreal wide = QFontMetricsF(small).horizontalAdvance(department);
        if (wide > area.width())
            small.setPixelSize(qMax(12, int(small.pixelSize() * area.width() / wide)));
        p.setFont(small);
        p.setPen(QColor(255, 240, 215));
        p.drawText(area, Qt::AlignCenter,
                   QFontMetrics(small).elidedText(department, Qt::ElideRight, int(area.width())));
    }
    return card;
}

QByteArray NameCardMaker::jpeg(const QString& name, const QString& department)
{
    const QImage card = image(name, department);
    const QByteArray bytes = encodeJpeg(card, 88);
    if (bytes.isEmpty())
        return {};
    // The preview is of the size cameras embed (160 pixels high for a portrait).
    const QImage small =
        card.scaled(QSize(120, 160), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QByteArray withPreview = withEmbeddedPreview(bytes, encodeJpeg(small, 75));
    // The comment segment that names the card goes first, so that a card cut short after a
    // few bytes is still known as one.
    return nameCardHead() + withPreview.sliced(2);
}

namespace {

// Writes a card in the place of a file that holds no photo yet, when it still holds none.
NewFile replaceUnfinished(const QString& path, QByteArrayView bytes)
{
    if (!holdsNoPhotoYet(path))
        return NewFile::Exists;
    return writeWholeFile(path, bytes, Durability::Cached) ? NewFile::Created : NewFile::Failed;
}

} // namespace

CardRun writeNameCards(const QList<PlannedCard>& cards, const QString& folder,
                       const std::function<bool(int done, int total)>& progress)
{
    CardRun run;
    NameCardMaker maker;
    const int total = int(cards.size());
    for (int i = 0; i < total && !run.failed; ++i) {
        if (progress && !progress(i, total)) {
            run.cancelled = true;
            break;
        }
        const PlannedCard& card = cards[i];
        const QByteArray bytes = maker.jpeg(card.name, card.department);
        if (bytes.isEmpty()) {
            run.failed = true;
            break;
        }
        const QString fileName = card.photoName + QStringLiteral(".jpg");
        const QString path = folder + u'/' + fileName;
        // A card can be made again: it is not synced file by file, which would take a
        // roster of thousands minutes on a slow stick; the folder is synced once at the end.
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
        NewFile result = createNewFile(path, bytes, now, Durability::Cached);
        if (result == NewFile::Exists)
            result = replaceUnfinished(path, bytes);
        switch (result) {
        case NewFile::Created:
            ++run.made;
            run.cards.append(recordOfCard(fileName, bytes));
            // The file that stood in for the photo under another spelling goes, when it
            // still holds none.
            if (!card.replaces.isEmpty() && card.replaces != fileName &&
                holdsNoPhotoYet(folder + u'/' + card.replaces))
                QFile::remove(folder + u'/' + card.replaces);
            break;
        case NewFile::Exists:
            ++run.existed;
            break;
        case NewFile::Failed:
            run.failed = true;
            break;
        }
    }
    if (run.made > 0)
        syncFileSystemOf(folder);
    if (progress && !run.cancelled && !run.failed)
        progress(total, total);
    return run;
}

} // namespace pd
