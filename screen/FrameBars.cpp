/*
 * Lets the operator resize the prize picture by dragging the four one-pixel bars around it. A left
 * press records the bar, the pointer's global coordinate along the bar's axis and the bar's
 * starting place. Each later move shifts that bar by the pointer's travel. The left release
 * applies the total travel to the picture's matching edge, then sets all four bars around the
 * picture again. Every press, move and release on a bar is consumed.
 */
#include "screen/FrameBars.h"

#include "screen/MainScreen.h"
#include "screen/PictureBox.h"

#include <QMouseEvent>

namespace pd {

FrameBars::FrameBars(MainScreen& screen, QObject* parent) : QObject(parent), m_screen(screen)
{
    for (QWidget* bar :
         {m_screen.分隔条_左, m_screen.分隔条_右, m_screen.分隔条_上, m_screen.分隔条_下})
        bar->installEventFilter(this);
}

bool FrameBars::isVertical(const QWidget* bar) const
{
    return bar == m_screen.分隔条_左 || bar == m_screen.分隔条_右;
}

int FrameBars::placeOf(const QWidget* bar) const
{
    return isVertical(bar) ? bar->x() : bar->y();
}

bool FrameBars::eventFilter(QObject* watched, QEvent* event)
{
    auto* bar = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (!bar || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                 type != QEvent::MouseButtonRelease))
        return QObject::eventFilter(watched, event);

    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    // Left and right bars travel along x, top and bottom along y; global coordinates stay steady
    // while the bar moves under the pointer.
    const int along = isVertical(bar) ? global.x() : global.y();
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton)
            return true;
        m_bar = bar;
        m_pressAlong = along;
        m_oldPlace = placeOf(bar);
        return true;
    }
    // Moves and releases count only on the bar last pressed with the left button.
    if (m_bar != bar)
        return true;
    // Example: a bar at x=712 pressed at global x=900, with the pointer now at 930, goes to 742.
    const int place = m_oldPlace + along - m_pressAlong;
    if (isVertical(bar))
        bar->move(place, bar->y());
    else
        bar->move(bar->x(), place);
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        m_bar = nullptr;
        barDragged(bar, m_oldPlace, place);
    }
    return true;
}

void FrameBars::barDragged(QWidget* bar, int oldPlace, int newPlace)
{
    QWidget* picture = m_screen.图片框_奖品;
    const int d = newPlace - oldPlace;
    const QRect g = picture->geometry();
    // A bar dragged past the opposite one gives a size below zero, which Qt holds as zero.
    int left = g.x();
    int top = g.y();
    int width = g.width();
    int height = g.height();
    // Top and left bars move the picture's near edge, shifting its origin by d as its size shrinks
    // by d.
    if (bar == m_screen.分隔条_上) {
        height -= d;
        top += d;
    } else if (bar == m_screen.分隔条_下) {
        height += d;
    } else if (bar == m_screen.分隔条_左) {
        width -= d;
        left += d;
    } else if (bar == m_screen.分隔条_右) {
        width += d;
    } else {
        return;
    }
    picture->setGeometry(left, top, width, height);
    reframe();
}

void FrameBars::reframe()
{
    const QRect p = m_screen.图片框_奖品->geometry();
    const int l = p.x();
    const int t = p.y();
    const int w = p.width();
    const int h = p.height();
    // Each bar sits one pixel outside the picture's edge, along its full width or height.
    m_screen.分隔条_左->setGeometry(l - 1, t, 1, h);
    m_screen.分隔条_右->setGeometry(l + w, t, 1, h);
    m_screen.分隔条_上->setGeometry(l, t - 1, w, 1);
    m_screen.分隔条_下->setGeometry(l, t + h, w, 1);
}

} // namespace pd
