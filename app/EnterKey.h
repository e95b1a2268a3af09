// The draw keys: Enter as a second Start/Stop button, Page Down and Page Up for presenter
// remotes, and Space on the Start/Stop button. While the hot key is held (the main window is
// active) they run the draw and are swallowed. A modal box or a popup keeps its own keys, and
// so do the settings panel's fields.
//
// One physical press is one Start or one Stop. X repeats a held key as release + press pairs
// with equal timestamps and Qt flags only some of them as repeats, so a press is also taken
// for a repeat when it carries the timestamp of the key's last release.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace pd {

class EnterKey final : public QObject
{
    Q_OBJECT
public:
    EnterKey(QWidget* mainWindow, std::function<void()> press, QObject* parent = nullptr);
    ~EnterKey() override;

    void registerEnterHotKey();
    void releaseEnterHotKey();
    // Non-zero while the key is held.
    int hotKeyId() const { return m_hotKeyId; }

    // Space runs the draw only while this button has the keyboard.
    void setButton(QWidget* button) { m_button = button; }
    // Keys typed into a widget for which this answers true stay that widget's own.
    void setOwnKeys(std::function<bool(QWidget*)> ownKeys) { m_ownKeys = std::move(ownKeys); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class KeyKind { None, Enter, Remote, Space };
    KeyKind kindOf(int key) const;
    // Notes the press or release; answers whether a press repeats the one before it.
    bool noteAndCheckRepeat(const QKeyEvent& key, bool press);

    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_button;
    std::function<void()> m_press;
    std::function<bool(QWidget*)> m_ownKeys;
    int m_hotKeyId = 0;
    int m_nextId = 1;
    QHash<int, quint64> m_lastRelease;
    struct Delivery
    {
        const QEvent* event = nullptr;
        int type = 0;
        int key = 0;
        quint64 timestamp = 0;
        bool operator==(const Delivery&) const = default;
    };
    Delivery m_lastDelivery;
};

} // namespace pd
