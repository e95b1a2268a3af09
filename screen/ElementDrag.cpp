#include "screen/ElementDrag.h"

#include "data/SettingsFile.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "screen/PrizeFrame.h"
#include "settings/SettingsKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

namespace pd {

ElementDrag::ElementDrag(MainScreen& screen, const SettingsFile& settings, QObject* parent)
    : QObject(parent), m_screen(screen), m_settings(settings)
{
    connect(&m_screen, &MainScreen::dragRequested, this, &ElementDrag::begin);
}

void ElementDrag::begin(QWidget* pressed, const QPoint& globalPos)
{
    if (!pressed)
        return;
    // A new press while a drag is open means its release never reached us: start afresh.
    qApp->removeEventFilter(this);
    m_element = pressed == m_screen.透明标签_移动按钮 ? m_screen.超级按钮 : pressed;
    m_pressGlobal = globalPos;
    m_origin = m_element->pos();
    m_moving = m_element != m_screen.组合框1;
    qApp->installEventFilter(this);
}

bool ElementDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (!isDragging())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!(move->buttons() & Qt::LeftButton))
            break;
        follow(move->globalPosition().toPoint());
        // Once the chooser moves, its text selection must not follow the mouse as well.
        return m_moving && m_element == m_screen.组合框1;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            finish();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ElementDrag::follow(const QPoint& globalPos)
{
    const QPoint delta = globalPos - m_pressGlobal;
    if (!m_moving) {
        // The chooser's own list is open: the press was a choice, not a drag.
        if (m_screen.组合框1->view()->isVisible())
            return;
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        m_moving = true;
    }
    m_element->move(m_origin + delta);
    if (auto* label = qobject_cast<ScreenLabel*>(m_element.data()))
        label->setCentredOnWindow(false);
    if (m_element == m_screen.超级按钮)
        m_screen.透明标签_移动按钮->move(m_element->x() + m_element->width(), m_element->y());
}

void ElementDrag::finish()
{
    qApp->removeEventFilter(this);
    QWidget* element = m_element;
    m_element = nullptr;
    MainScreen& s = m_screen;

    const keys::PlaceKeys place = keys::placeKeys(element->objectName());
    if (place.isEmpty())
        return;

    if (element == s.图片框_奖品) {
        // One empty pixel row between the name and the picture, as wide as the picture.
        const QRect p = element->geometry();
        s.透明标签_奖品名称->setGeometry(p.x(), p.y() - s.透明标签_奖品名称->height() - 1,
                                         p.width(), s.透明标签_奖品名称->height());
    }
    // Only a place the operator chose is stored (negative places as they are): a plain click
    // on the chooser stored the place start-up had computed for this screen, and a start at
    // another scale then showed the chooser far from its caption.
    if (element->pos() != m_origin) {
        keys::writeNumber(m_settings, place.left, element->x());
        keys::writeNumber(m_settings, place.top, element->y());
    }

    if (element == s.透明标签_主标题 || element == s.透明标签_副标题 ||
        element == s.透明标签_恭喜) {
        if (m_settingsGroup)
            m_settingsGroup->raise();
    } else if (element == s.超级按钮) {
        s.透明标签_移动按钮->move(s.超级按钮->x() + s.超级按钮->width(), s.超级按钮->y());
    } else if (element == s.图片框_奖品) {
        placeFrameBarsOnPicture(s);
    }
}

} // namespace pd
