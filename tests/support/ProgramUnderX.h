// The real program run in the X server of the test command, and the tools that drive it.
#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pd::test {

// Runs a command and returns its trimmed standard output; empty on a time-out.
QString runTool(const QString& program, const QStringList& args, int timeoutMs = 10000);
QString xdotool(const QStringList& args);
// Whether a window of the screen's width stands above everything, out of the window manager's
// hands: the fireworks overlay.
bool fireworksOverlayShown(int screenWidth = 1366);
// What xwininfo tells of that window (its depth among it: 32 when it is see-through); empty
// when none shows.
QString fireworksOverlayInfo(int screenWidth = 1366);
// The id of the first visible window of that process whose name holds the text; empty after
// the time-out. A program run by wine is the process wine was started as.
QString waitForWindowOf(const QProcess& process, const QString& name, int timeoutMs = 15000);
// A visible window of this title, whoever shows it (the Windows process behind wine has no pid
// that X knows); empty after the time-out.
QString windowNamed(const QString& title, int timeoutMs);
// Copies the built program into a folder, which makes it an event folder.
bool copyProgramInto(const QString& folder);

// The rows "no compositor" and "compositor" of a bool column "compositor", for a _data()
// slot whose test runs once with a Compositor and once without.
void addCompositorRows();

// A compositing manager (xcompmgr) running while this lives, when asked for one.
class Compositor
{
public:
    explicit Compositor(bool wanted);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    // Whether it runs (false when not wanted, or when xcompmgr could not start).
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// An X server of its own with a window manager, at a screen size that test.sh's is not:
// DISPLAY names it while this lives (the programs and tools started meanwhile use it), and
// names the one before again afterwards.
class ScreenOfItsOwn
{
public:
    explicit ScreenOfItsOwn(QSize size);
    ~ScreenOfItsOwn();
    ScreenOfItsOwn(const ScreenOfItsOwn&) = delete;
    ScreenOfItsOwn& operator=(const ScreenOfItsOwn&) = delete;
    // Whether the server runs with the size asked for, under the window manager.
    bool isValid() const { return m_valid; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_previous;
    bool m_valid = false;
};

// The program started in an event folder (its working folder), killed when this goes.
class ProgramUnderX
{
public:
    // extra: variables added to the program's environment.
    explicit ProgramUnderX(const QString& folder, const QProcessEnvironment& extra = {});
    ~ProgramUnderX();
    ProgramUnderX(const ProgramUnderX&) = delete;
    ProgramUnderX& operator=(const ProgramUnderX&) = delete;

    // The id of the first visible window of this program whose name holds the text; empty
    // after the time-out.
    QString waitForWindow(const QString& name, int timeoutMs = 15000) const;

    QProcess process;
};

} // namespace pd::test
