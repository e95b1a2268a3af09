/*
 * Starts the processes an end-to-end test runs under X (a compositing manager, an Xvfb server with
 * openbox, the program itself) and finds their windows through xdotool and xwininfo. Each process
 * belongs to an object whose destructor kills it and waits for it, so none outlives its test.
 * ScreenOfItsOwn replaces the process-wide DISPLAY while it lives, so the tools and programs
 * started meanwhile reach its server, and restores the earlier value when it goes. The window
 * searches poll until a deadline and give the first id found, or an empty string.
 */
#include "tests/support/ProgramUnderX.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

namespace pd::test {

QString runTool(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    // On a time-out the tool is killed and reaped before returning, so an empty result stands both
    // for a hung tool and for one that printed nothing.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& args)
{
    return runTool(QStringLiteral("xdotool"), args);
}

bool copyProgramInto(const QString& folder)
{
    // QFile::copy does not overwrite, so this fails when the folder already holds a prizedraw.
    return QFile::copy(QStringLiteral(PRIZEDRAW_EXE), folder + QStringLiteral("/prizedraw"));
}

void addCompositorRows()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositor") << false;
    QTest::newRow("compositor") << true;
}

Compositor::Compositor(bool wanted)
{
    if (!wanted)
        return;
    // When xcompmgr cannot start there is no wait, and isRunning then reports false.
    m_process.start(QStringLiteral("xcompmgr"), {});
    if (m_process.waitForStarted())
        QTest::qWait(500); // it takes over the screen's drawing
}

Compositor::~Compositor()
{
    m_process.kill();
    m_process.waitForFinished();
}

// DISPLAY is captured before anything replaces it, so the destructor restores it even when
// construction stopped early.
ScreenOfItsOwn::ScreenOfItsOwn(QSize size) : m_previous(qgetenv("DISPLAY"))
{
    // On a free display that the server names on its standard output.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted())
        return;
    QDeadlineTimer deadline(20000);
    // With -displayfd 1 the server writes its display number as one line; this polls for it in 200
    // ms steps for up to 20 s.
    while (!m_server.canReadLine() && !deadline.hasExpired())
        m_server.waitForReadyRead(200);
    const QByteArray number = m_server.readLine().trimmed();
    // No number means no display was announced: DISPLAY stays as it was and m_valid stays false.
    if (number.isEmpty())
        return;
    qputenv("DISPLAY", ":" + number);
    m_windowManager.start(QStringLiteral("openbox"), {});
    if (!m_windowManager.waitForStarted())
        return;
    QTest::qWait(1000);
    // xdotool now talks to the new server; for QSize(1366, 768) it must print exactly "1366 768".
    m_valid = xdotool({QStringLiteral("getdisplaygeometry")}) ==
              QStringLiteral("%1 %2").arg(size.width()).arg(size.height());
}

ScreenOfItsOwn::~ScreenOfItsOwn()
{
    for (QProcess* p : {&m_windowManager, &m_server}) {
        p->kill();
        p->waitForFinished();
    }
    qputenv("DISPLAY", m_previous);
}

ProgramUnderX::ProgramUnderX(const QString& folder, const QProcessEnvironment& extra)
{
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    // Inserted last, the extra variables replace any of the same name set above.
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.start(folder + QStringLiteral("/prizedraw"), {});
}

ProgramUnderX::~ProgramUnderX()
{
    process.kill();
    process.waitForFinished();
}

QString ProgramUnderX::waitForWindow(const QString& name, int timeoutMs) const
{
    return waitForWindowOf(process, name, timeoutMs);
}

namespace {
QString waitForWindowFound(const QStringList& search, int timeoutMs, int pollMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString found = xdotool(search);
        // The search may list several ids, one per line; only the first is given.
        if (!found.isEmpty())
            return found.section(QLatin1Char('\n'), 0, 0);
        QTest::qWait(pollMs);
    }
    return {};
}
} // namespace

QString waitForWindowOf(const QProcess& process, const QString& name, int timeoutMs)
{
    // --all makes xdotool require both the pid and the name to match.
    return waitForWindowFound({QStringLiteral("search"), QStringLiteral("--all"),
                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(process.processId()), QStringLiteral("--name"),
                               name},
                              timeoutMs, 200);
}

QString windowNamed(const QString& title, int timeoutMs)
{
    return waitForWindowFound({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), title},
                              timeoutMs, 250);
}

bool fireworksOverlayShown(int screenWidth)
{
    return !fireworksOverlayInfo(screenWidth).isEmpty();
}

QString fireworksOverlayInfo(int screenWidth)
{
    const QString tree =
        runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QString& line : tree.split(u'\n')) {
        // In the -children listing, only the lines of child windows begin with a hex id; the
        // header lines are skipped.
        const QString id = line.trimmed().section(u' ', 0, 0);
        if (!id.startsWith(QStringLiteral("0x")))
            continue;
        // One xwininfo call per top-level window, until one has all three properties.
        const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        if (info.contains(QStringLiteral("Override Redirect State: yes")) &&
            info.contains(QStringLiteral("Map State: IsViewable")) &&
            info.contains(QStringLiteral("Width: %1").arg(screenWidth)))
            return info;
    }
    return {};
}

} // namespace pd::test
