#include "app/EnterKey.h"

#include <QApplication>
#include <QKeyEvent>

namespace pd {

EnterKey::EnterKey(QWidget* mainWindow, std::function<void()> press, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_press(std::move(press))
{
    qApp->installEventFilter(this);
}

EnterKey::~EnterKey()
{
    qApp->removeEventFilter(this);
}

void EnterKey::registerEnterHotKey()
{
    m_hotKeyId = m_nextId++;
}

void EnterKey::releaseEnterHotKey()
{
    m_hotKeyId = 0;
}

EnterKey::KeyKind EnterKey::kindOf(int key) const
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyKind::Enter;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        return KeyKind::Remote;
    case Qt::Key_Space:
        return KeyKind::Space;
    default:
        return KeyKind::None;
    }
}

bool EnterKey::noteAndCheckRepeat(const QKeyEvent& key, bool press)
{
    // A release can be lost (a box closed by the press moves the keyboard between windows), so
    // a press is judged by the release just before it, never by a key thought to be down.
    quint64& lastRelease = m_lastRelease[key.key()];
    const quint64 now = key.timestamp();
    if (!press) {
        lastRelease = now;
        return false;
    }
    // Synthetic events may all carry timestamp 0: only a real time can match a release.
    return key.isAutoRepeat() || (now != 0 && now == lastRelease);
}

bool EnterKey::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyKind kind = kindOf(key->key());
    if (kind == KeyKind::None)
        return QObject::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target)
        return QObject::eventFilter(watched, event);
    // A filter of the application sees a key again for each parent that it travels on to:
    // only its first delivery counts.
    const Delivery delivery{event, event->type(), key->key(), key->timestamp()};
    if (delivery == m_lastDelivery)
        return QObject::eventFilter(watched, event);
    m_lastDelivery = delivery;

    const bool repeat = noteAndCheckRepeat(*key, press);
    // A held Enter never acts twice anywhere: not on a message box that its first press
    // opened, not on the main window once that box is gone.
    if (kind == KeyKind::Enter && repeat)
        return true;

    if (m_hotKeyId == 0 || !m_mainWindow || !m_mainWindow->isActiveWindow() ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QObject::eventFilter(watched, event);
    if (target->window() != m_mainWindow || (m_ownKeys && m_ownKeys(target)))
        return QObject::eventFilter(watched, event);
    if (kind == KeyKind::Space && target != m_button)
        return QObject::eventFilter(watched, event);

    // The button would click on Space's release, once per repeated pair: the press acts here
    // and the button never sees the key.
    if (press && !repeat && m_press)
        m_press();
    return true;
}

} // namespace pd
