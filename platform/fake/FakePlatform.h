// A scripted platform for tests: modal boxes are answered from queues instead of waiting
// for a person, the screen size is whatever the test sets, and every call is recorded.
#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <deque>

namespace pd {

struct ShownMessage
{
    QString text;
    QString caption;
    MessageStyle style;
    DefaultButton defaultButton = DefaultButton::Ok;
};

class FakeDialogs final : public Dialogs
{
public:
    MessageAnswer message(const QString& text, const QString& caption, MessageStyle style,
                          DefaultButton defaultButton) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    std::optional<QString> openFile(const QString& filter) override;
    std::optional<int> chooseItem(const QString& caption, const QString& prompt,
                                  const QStringList& items) override;
    std::optional<FontChoice> chooseFont(const FontChoice& current) override;

    // Answers given in order; when a queue is empty, message boxes answer OK and the
    // other dialogs are cancelled.
    std::deque<MessageAnswer> messageAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<int>> itemAnswers;

    QList<ShownMessage> messages;
    QStringList inputCaptions;
    QStringList inputInitials;
    QStringList fileFilters;
    // The items each list offered.
    QList<QStringList> itemLists;
    int fontDialogsShown = 0;
    // What each font dialog was offered as the label's current font.
    QList<FontChoice> fontCurrents;
};

class FakeDesktop final : public Desktop
{
public:
    QSize screenSize() const override { return screen; }
    QRect screenGeometry() const override { return QRect(screenCorner, screen); }
    QString screenName() const override { return shownOn; }
    // A screen of `otherScreens` becomes the show's.
    bool chooseScreen(const QString& name) override
    {
        if (!otherScreens.contains(name))
            return false;
        if (!shownOn.isEmpty())
            otherScreens.insert(shownOn, screenGeometry());
        shownOn = name;
        screenCorner = otherScreens.value(name).topLeft();
        screen = otherScreens.take(name).size();
        return true;
    }
    void setScreenChanged(std::function<void()> changed) override { screenChanged = changed; }
    double dotsPerInch() const override { return dpi; }
    void openPath(const QString& path, std::function<void()> failed = {}) override
    {
        opened.append(path);
        if (opensToFail > 0 && failed) {
            --opensToFail;
            failed();
        }
    }
    QString programFolder() const override { return runDir; }
    QString workFolder() const override { return work; }
    QStringList temporaryFolders() const override { return temporaries; }
    qint64 clockMs() const override { return clock; }
    void waitProcessingEvents(int ms) override;
    void exitProcess(int code) override { exitCode = code; }

    QSize screen{1366, 768};
    QPoint screenCorner;
    QString shownOn;
    // The screens other than the show's, by name.
    QMap<QString, QRect> otherScreens;
    std::function<void()> screenChanged;
    double dpi = 96.0;
    QString runDir;
    QString work;
    QStringList temporaries;
    qint64 clock = 0;
    QStringList opened;
    // The next opens that fail, as on a desktop without a program for the file.
    int opensToFail = 0;
    QList<int> waits;
    int exitCode = -1;
    // When set, waits process events for this long instead of the requested time.
    int waitOverrideMs = -1;
};

class FakeSound final : public Sound
{
public:
    void playLooped(const QString& path) override { calls.append("loop:" + path); }
    void stopAll() override { calls.append("stop"); }
    void playOnce(const QByteArray& wav) override
    {
        calls.append("once:" + QString::number(wav.size()));
    }
    QStringList calls;
};

} // namespace pd
