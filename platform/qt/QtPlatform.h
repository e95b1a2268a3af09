// The real platform: Qt's message boxes and dialogs, the screens, the desktop shell.
#pragma once

#include "platform/Platform.h"

#include <QPointer>

class QFileDialog;
class QScreen;
#include <QWidget>

namespace pd {

class QtDialogs final : public Dialogs
{
public:
    // Boxes are modal to this window (the main screen) once it exists.
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    MessageAnswer message(const QString& text, const QString& caption, MessageStyle style,
                          DefaultButton defaultButton) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    std::optional<QString> openFile(const QString& filter) override;
    std::optional<int> chooseItem(const QString& caption, const QString& prompt,
                                  const QStringList& items) override;
    std::optional<FontChoice> chooseFont(const FontChoice& current) override;

    // "label|pattern" into a Qt name filter that shows the pattern once.
    static QString qtFilterOf(const QString& filter);
    // The open-file dialog as openFile shows it: the filter matches in any letter case.
    static void prepareOpenDialog(QFileDialog& dialog, const QString& filter);

private:
    QPointer<QWidget> m_parent;
    std::optional<FontChoice> m_lastFont;
};

// Puts Qt's own Simplified Chinese texts into the standard boxes and dialogs; false when
// they could not be loaded (the boxes then read English).
bool installChineseTranslations();

class QtDesktop final : public Desktop
{
public:
    QtDesktop();
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;
    QSize screenSize() const override;
    QRect screenGeometry() const override;
    QString screenName() const override;
    bool chooseScreen(const QString& name) override;
    void setScreenChanged(std::function<void()> changed) override;
    double dotsPerInch() const override;
    void openPath(const QString& path, std::function<void()> failed = {}) override;
    QString programFolder() const override;
    QString workFolder() const override;
    QStringList temporaryFolders() const override;
    qint64 clockMs() const override;
    void waitProcessingEvents(int ms) override;
    [[noreturn]] void exitProcess(int code) override;

private:
    // The chosen screen, or the primary one while none is chosen or after it went away.
    QScreen* showScreen() const;
    void follow(QScreen* screen);
    void screenRemoved(QScreen* screen);

    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_geometryWatch;
    QMetaObject::Connection m_removedWatch;
    std::function<void()> m_changed;
};

} // namespace pd
