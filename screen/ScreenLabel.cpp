/*
 * A plain-text label whose centred text shrinks to fit the part of the label that lies inside its
 * parent. The text can optionally be centred on the parent's middle instead of the label's. Labels
 * that are not centred, or that are empty, are painted by QLabel. AnnouncementLine lets mouse
 * presses through while it shows no text.
 */
#include "screen/ScreenLabel.h"

#include <QPainter>

namespace pd {

ScreenLabel::ScreenLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ScreenLabel::setCentredOnWindow(bool onWindow)
{
    if (m_centredOnWindow == onWindow)
        return;
    m_centredOnWindow = onWindow;
    update();
}

QRect ScreenLabel::textArea() const
{
    const QWidget* window = parentWidget();
    if (!window)
        return rect();
    // The label's own rectangle clipped to the parent's bounds, in the label's coordinates.
    const QRect visible = rect().intersected(QRect(mapFromParent(QPoint(0, 0)), window->size()));
    if (visible.isEmpty() || !m_centredOnWindow)
        return visible.isEmpty() ? rect() : visible;
    // Centred on the window's middle, as wide as the label reaches on both sides of it.
    const int middle = mapFromParent(QPoint(window->width() / 2, 0)).x();
    // For example, with the label spanning 0..999 and the window's middle at 300, half is 300 and
    // the area is 0..599, so the text sits on the window's middle.
    const int half = qMin(middle - visible.left(), visible.right() + 1 - middle);
    if (half <= 0)
        return visible;
    return QRect(middle - half, visible.top(), 2 * half, visible.height());
}

QFont ScreenLabel::fittedFont() const
{
    QFont f = font();
    const int room = textArea().width();
    if (text().isEmpty() || room <= 0)
        return f;
    const bool pixels = f.pixelSize() > 0;
    qreal size = pixels ? f.pixelSize() : f.pointSizeF();
    for (int step = 0; step < 64; ++step) {
        const qreal wide = QFontMetricsF(f).size(0, text()).width();
        if (wide <= room || size <= 1)
            break;
        // The font is scaled by room over the measured width, 2% under. For example, 40 px text
        // measuring 1000 in a room of 500 gives 19.6, set as 19 px.
        size = qMax<qreal>(1, size * room / wide * 0.98);
        if (pixels)
            f.setPixelSize(qMax(1, int(size)));
        else
            f.setPointSizeF(size);
    }
    return f;
}

void ScreenLabel::paintEvent(QPaintEvent* event)
{
    if (!(alignment() & Qt::AlignHCenter) || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(textArea(), int(alignment()), text());
}

void AnnouncementLine::setText(const QString& text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, text.isEmpty());
    ScreenLabel::setText(text);
}

void AnnouncementLine::clear()
{
    setText(QString());
}

} // namespace pd
