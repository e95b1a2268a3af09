/*
 * Paints the skinned button by hand in layers, all sized from the widget's rect so the skin scales
 * with the layout. The layers are a gold rim, then a red face whose gradient follows the enabled
 * and pressed state, a translucent gloss, the caption with a shadow, and a dotted ring while
 * focused.
 */
#include "screen/SkinButton.h"

#include <QPainter>
#include <QPainterPath>

namespace pd {

void SkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2-pixel inset keeps the antialiased edge inside the widget. A radius of height/2.2 stays
    // just under half, so the ends are nearly round: 56 pixels high gives about 25.5.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = r.height() / 2.2;
    const bool down = isDown();
    const bool enabled = isEnabled();

    // A gold rim around a deep red face, lit from above: it reads as a button from the
    // back of a hall and keeps the caption legible on any background picture.
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, QColor(255, 236, 160));
    rim.setColorAt(0.5, QColor(214, 160, 40));
    rim.setColorAt(1, QColor(140, 90, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawRoundedRect(r, radius, radius);

    const QRectF face = r.adjusted(4, 4, -4, -4);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    if (!enabled) {
        fill.setColorAt(0, QColor(170, 120, 120));
        fill.setColorAt(1, QColor(110, 70, 70));
    } else if (down) {
        // When pressed, the gradient is reversed, darker at the top, so the face looks pushed in.
        fill.setColorAt(0, QColor(150, 10, 10));
        fill.setColorAt(1, QColor(210, 40, 30));
    } else {
        fill.setColorAt(0, QColor(235, 60, 45));
        fill.setColorAt(1, QColor(160, 10, 10));
    }
    p.setBrush(fill);
    const qreal inner = face.height() / 2.2;
    p.drawRoundedRect(face, inner, inner);

    // Gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(face.adjusted(6, 3, -6, -face.height() / 2), inner / 1.6, inner / 1.6);
    p.setBrush(QColor(255, 255, 255, enabled ? 60 : 30));
    p.drawPath(gloss);

    p.setFont(font());
    // While pressed, the caption moves down one pixel. The dark translucent copy, drawn 1.5 pixels
    // to the lower right, serves as a shadow under the light caption.
    const QRectF textRect = face.translated(0, down ? 1 : 0);
    p.setPen(QColor(90, 20, 0, 160));
    p.drawText(textRect.translated(1.5, 1.5), Qt::AlignCenter, text());
    p.setPen(enabled ? QColor(255, 240, 170) : QColor(230, 210, 190));
    p.drawText(textRect, Qt::AlignCenter, text());

    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(3, 3, -3, -3), inner, inner);
    }
}

} // namespace pd
