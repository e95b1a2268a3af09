// The show on the room's screen, on an X server with two monitors side by side as at an event:
// the laptop's 1366 × 768 at the left (primary) and a projector's 1920 × 1080 at its right.
// Xvfb shows one monitor only, so the test runs its own Xorg server with the dummy video
// driver, whose RandR monitors xrandr sets, takes away and gives back as a cable is unplugged
// and plugged in again. Needs root, as CI has; skipped otherwise.
#include "data/Text.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

using namespace pd::test;

namespace {
const QRect kLaptop(0, 0, 1366, 768);
const QRect kProjector(1366, 0, 1920, 1080);

const char kXorgConfig[] = R"(Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3286 1080
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
)";

// The client area of a window in root coordinates.
QRect clientArea(const QString& window)
{
    const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto field = [&info](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        const QRegularExpressionMatch m = re.match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -9999;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

bool waitForArea(const QString& window, const QRect& wanted, int timeoutMs = 8000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (clientArea(window) != wanted) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(200);
    }
    return true;
}

QString xrandr(const QStringList& args)
{
    return runTool(QStringLiteral("xrandr"), args);
}

void plugInProjector()
{
    xrandr({QStringLiteral("--setmonitor"), QStringLiteral("PROJECTOR"),
            QStringLiteral("1920/508x1080/286+1366+0"), QStringLiteral("none")});
}

// The share of a screen's part of a screenshot that shows the program's red background rather
// than an empty desktop (black, or weston's grey).
double shareShown(const QImage& shot, const QRect& part)
{
    qint64 shown = 0;
    for (int y = part.top(); y <= part.bottom(); y += 8)
        for (int x = part.left(); x <= part.right(); x += 8)
            if (const QRgb p = shot.pixel(x, y); qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90)
                ++shown;
    return double(shown) / ((part.width() / 8 + 1) * (part.height() / 8 + 1));
}
} // namespace

class TestE2eScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("the Xorg server with two monitors needs root (CI runs as root)");
        QVERIFY(m_work.isValid());
        QFile config(m_work.filePath(QStringLiteral("xorg.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(kXorgConfig);
        config.close();
        int number = 150;
        while (number < 200 && (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
                                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))))
            ++number;
        const QString display = QStringLiteral(":%1").arg(number);
        m_xorg.start(QStringLiteral("Xorg"),
                     {display, QStringLiteral("-config"), config.fileName(),
                      QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-keeptty"),
                      QStringLiteral("-novtswitch"), QStringLiteral("-sharevts"),
                      QStringLiteral("-logfile"), m_work.filePath(QStringLiteral("xorg.log"))});
        QVERIFY2(m_xorg.waitForStarted(), "Xorg (xserver-xorg-core) did not start");
        // Every tool and the program from here on use this server.
        qputenv("DISPLAY", display.toLatin1());
        QDeadlineTimer deadline(15000);
        while (runTool(QStringLiteral("xdpyinfo"), {}).isEmpty() && !deadline.hasExpired())
            QTest::qWait(100);
        QVERIFY2(!deadline.hasExpired(), "the Xorg server did not answer");
        // One output spans both monitors: the server keeps the pointer on outputs, and the
        // mouse must reach the projector.
        xrandr({QStringLiteral("--newmode"), QStringLiteral("3286x1080"), QStringLiteral("300"),
                QStringLiteral("3286"), QStringLiteral("3300"), QStringLiteral("3400"),
                QStringLiteral("3500"), QStringLiteral("1080"), QStringLiteral("1083"),
                QStringLiteral("1090"), QStringLiteral("1100")});
        xrandr(
            {QStringLiteral("--addmode"), QStringLiteral("DUMMY0"), QStringLiteral("3286x1080")});
        xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"),
                QStringLiteral("3286x1080")});
        xrandr({QStringLiteral("--setmonitor"), QStringLiteral("LAPTOP"),
                QStringLiteral("1366/361x768/203+0+0"), QStringLiteral("DUMMY0")});
        plugInProjector();
        const QString monitors = xrandr({QStringLiteral("--listmonitors")});
        QVERIFY2(monitors.contains(QStringLiteral("Monitors: 2")), qPrintable(monitors));
        m_windowManager.start(QStringLiteral("openbox"), {});
        QVERIFY(m_windowManager.waitForStarted());
        QTest::qWait(500);

        m_event = std::make_unique<EventFolder>();
        QVERIFY(m_event->isValid());
        m_event->addPhotos(staffNames(12));
        // A tier name that xdotool types reliably.
        m_event->writeSettings(
            {{u8("界面大小"), u8("窗口")}, {u8("特等奖"), u8("A")}, {u8("特等奖人数"), u8("6")}});
    }

    void cleanupTestCase()
    {
        m_program.reset();
        m_windowManager.kill();
        m_windowManager.waitForFinished();
        m_xorg.terminate();
        if (!m_xorg.waitForFinished(5000))
            m_xorg.kill();
    }

    // The first start opens on the laptop. The window moved to the projector and 全屏 chosen
    // there: the show covers the projector, and the settings file remembers it.
    void fullScreenWhereTheWindowIs()
    {
        startProgram();
        QVERIFY(QRect(kLaptop).contains(clientArea(m_window)));
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), m_window,
                                            QStringLiteral("1500"), QStringLiteral("60")});
        QTest::qWait(800);
        chooseMenuEntry(m_window, u8("界面大小"), 2, QPoint(1700, 400));
        QVERIFY2(waitForArea(m_window, kProjector), qPrintable(rectText(clientArea(m_window))));
        QTest::qWait(1000);
        const QString settings = pd::fromLocal8(m_event->readFile(u8("peizhi.a")));
        QVERIFY2(settings.contains(u8("显示屏=PROJECTOR|1920x1080")), qPrintable(settings));
        QVERIFY(settings.contains(u8("界面大小=全屏")));
        const QImage shot = screenshot(u8("on-the-projector.png"));
        QVERIFY(shareShown(shot, kProjector) > 0.9);
        // The laptop shows no part of the show.
        QVERIFY(shareShown(shot, kLaptop) < 0.1);
        // A box opens over the show, on the projector: Enter with no tier chosen.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        const QString box = waitForBox(*m_program, u8("信息"));
        QVERIFY(!box.isEmpty());
        QVERIFY2(kProjector.contains(clientArea(box)), qPrintable(rectText(clientArea(box))));
        QVERIFY(answerBoxes(*m_program, u8("信息"), u8("Return")));
    }

    // The next start opens on the projector again, full screen, laid out for its size: the
    // tier chooser at its lower left, where a draw is started.
    void nextStartOpensOnTheProjector()
    {
        startProgram();
        QVERIFY2(waitForArea(m_window, kProjector), qPrintable(rectText(clientArea(m_window))));
        chooseTier(m_window, u8("A"), kProjector);
        QVERIFY(drawUntil(*m_event, 1));
    }

    // The projector unplugged in the middle of the tier: the show moves to the laptop, laid
    // out for it, and the tier goes on where it stood. Plugged in again, nothing moves until
    // the operator moves the window.
    void unpluggedInTheMiddleOfATier()
    {
        QVERIFY(!m_window.isEmpty());
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("PROJECTOR")});
        QVERIFY2(waitForArea(m_window, kLaptop), qPrintable(rectText(clientArea(m_window))));
        QTest::qWait(500);
        QVERIFY(drawUntil(*m_event, 2));
        const QImage shot = screenshot(u8("unplugged.png"));
        // The red background around the winner's photo and the fireworks.
        QVERIFY(shareShown(shot, kLaptop) > 0.5);
        plugInProjector();
        QTest::qWait(1500);
        QCOMPARE(clientArea(m_window), kLaptop);
        QVERIFY(drawUntil(*m_event, 3));
        const QStringList lines = m_event->resultLines();
        QCOMPARE(lines.size(), 3);
        QStringList winners;
        for (const QString& line : lines)
            winners << winnerOf(line);
        winners.removeDuplicates();
        QCOMPARE(winners.size(), 3);
        // Still the projector for the next start.
        const QString settings = pd::fromLocal8(m_event->readFile(u8("peizhi.a")));
        QVERIFY(settings.contains(u8("显示屏=PROJECTOR|1920x1080")));
    }

    // Under Wayland a client cannot place its windows: the full screen is asked of the
    // compositor on the remembered output. weston's X11 backend shows each of its two outputs
    // as a window of this server, where it is captured.
    void waylandFullScreenOnTheRememberedOutput()
    {
        m_program.reset();
        // Unmanaged, the outputs keep their size and stand where they are put.
        m_windowManager.kill();
        m_windowManager.waitForFinished();
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = QStringLiteral("prizedraw-screens");
        QProcess weston;
        QProcessEnvironment westonEnv = QProcessEnvironment::systemEnvironment();
        westonEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        weston.setProcessEnvironment(westonEnv);
        weston.setStandardOutputFile(QProcess::nullDevice());
        weston.setStandardErrorFile(QProcess::nullDevice());
        weston.start(QStringLiteral("weston"),
                     {QStringLiteral("--backend=x11-backend.so"),
                      QStringLiteral("--output-count=2"), QStringLiteral("--width=1366"),
                      QStringLiteral("--height=768"), QStringLiteral("--socket=") + socket,
                      QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        QVERIFY(weston.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(socket)), 10000);
        // The outputs' windows, by their titles ("Weston Compositor - screen0").
        QString outputs[2];
        const auto findOutputs = [&outputs] {
            const QString tree = runTool(QStringLiteral("xwininfo"),
                                         {QStringLiteral("-root"), QStringLiteral("-tree")});
            for (int i = 0; i < 2; ++i) {
                const QRegularExpression re(
                    QStringLiteral("(0x[0-9a-f]+) \"Weston Compositor - screen%1\"").arg(i));
                outputs[i] = re.match(tree).captured(1);
            }
            return !outputs[0].isEmpty() && !outputs[1].isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(findOutputs(), 10000);
        // Side by side on this server, so that each can be captured whole.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), outputs[0],
                                            QStringLiteral("0"), QStringLiteral("0")});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), outputs[1],
                                            QStringLiteral("1400"), QStringLiteral("0")});
        // The outputs' windows show before weston offers the outputs to clients: a program
        // started at once may see one output only.
        QTest::qWait(1500);

        EventFolder event;
        QVERIFY(event.isValid());
        // Someone takes part, so that no note on how to add people covers the red screen.
        event.addPhoto(u8("张三"), 1, QSize(300, 380));
        event.writeSettings({{u8("界面大小"), u8("全屏")}, {u8("显示屏"), u8("screen1|1366x768")}});
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // weston opens a window on the output under the pointer: the pointer stands on the
        // first output, the remembered one is the second.
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("683"), QStringLiteral("400")});
        ProgramUnderX program(event.path(), env);
        QVERIFY(program.process.waitForStarted());
        const auto shown = [&outputs, &event](int output) {
            const QString path = event.filePath(QStringLiteral("output%1.png").arg(output));
            runTool(QStringLiteral("import"), {QStringLiteral("-window"), outputs[output], path});
            const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
            return shot.isNull() ? -1.0 : shareShown(shot, shot.rect());
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(1) > 0.9, 15000);
        QVERIFY(shown(0) < 0.1);
        program.process.kill();
        program.process.waitForFinished();
        weston.terminate();
        if (!weston.waitForFinished(5000))
            weston.kill();
    }

private:
    void startProgram()
    {
        m_program.reset();
        m_program = std::make_unique<ProgramUnderX>(m_event->path());
        QVERIFY(m_program->process.waitForStarted());
        m_window = m_program->waitForWindow(u8("现场抽奖"));
        QVERIFY(!m_window.isEmpty());
        QTest::qWait(2000); // window mode fits the frame once the window manager has framed it
    }

    QImage screenshot(const QString& name) const
    {
        const QString path = m_event->filePath(name);
        runTool(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"), path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    static QString rectText(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    QTemporaryDir m_work;
    QProcess m_xorg;
    QProcess m_windowManager;
    std::unique_ptr<EventFolder> m_event;
    std::unique_ptr<ProgramUnderX> m_program;
    QString m_window;
};

QTEST_MAIN(TestE2eScreens)
#include "test_e2e_screens.moc"
