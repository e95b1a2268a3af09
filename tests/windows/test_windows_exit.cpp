// Leaving the Windows package through the exit box, over and over: prizedraw.exe started under
// wine in the test command's X server, a draw on every other start (the exit then comes while
// the fireworks play), Esc and OK. Every exit must end the process within two seconds. A
// process that stays behind keeps its full-screen window frozen on the screen while its lock
// file is already gone, so that the next start runs beside it. test.sh runs this after the
// Windows build, naming the package in PRIZEDRAW_WINDOWS_ZIP.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace pd;
using namespace pd::test;

namespace {
constexpr int kExits = 50;
constexpr int kExitMs = 2000;
} // namespace

class TestWindowsExit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_unpacked;
    std::unique_ptr<EventFolder> m_event;

private slots:
    void initTestCase()
    {
        const QString zip = qEnvironmentVariable("PRIZEDRAW_WINDOWS_ZIP");
        if (zip.isEmpty())
            QSKIP("the Windows package is tried by test.sh after the Windows build");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
        QVERIFY2(QFileInfo::exists(zip), qPrintable(zip));
        QVERIFY(m_unpacked.isValid());
        QVERIFY(
            !runTool(u8("sh"),
                     {u8("-c"), u8("unzip -q \"$0\" -d \"$1\" && echo ok"), zip, m_unpacked.path()},
                     60000)
                 .isEmpty());
        m_event =
            std::make_unique<EventFolder>(m_unpacked.filePath(QFileInfo(zip).completeBaseName()));
        QFile::remove(m_event->filePath(u8("prizedraw"))); // the Linux program is not wanted
        m_event->addPhotos(staffNames(12));
        m_event->writeSettings({{tierDesignName(1), u8("A")},
                                {tierDesignName(1) + u8("人数"), u8("1000")},
                                {u8("是否允许重复"), u8("真")}});
    }

    void everyExitEndsTheProcess()
    {
        QElapsedTimer whole;
        whole.start();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u8("WINEDEBUG"), u8("-all"));
        env.insert(u8("WINEDLLOVERRIDES"), u8("mscoree=;mshtml=")); // no installer dialogs
        QStringList stayed;
        QList<qint64> times;
        for (int start = 1; start <= kExits; ++start) {
            const bool draw = start % 2 == 0;
            const QString what =
                u8("start %1%2").arg(start).arg(draw ? u8(", after a draw") : u8(""));
            // Each run starts its results afresh; the check below waits for this run's line.
            QFile::remove(m_event->filePath(u8("抽奖结果.txt")));
            QProcess program;
            program.setProcessEnvironment(env);
            program.setWorkingDirectory(QDir::tempPath());
            program.start(u8("wine"), {m_event->filePath(u8("prizedraw.exe"))});
            QVERIFY(program.waitForStarted());
            const QString window = waitForWindowOf(program, u8("现场抽奖"), 90000);
            QVERIFY2(!window.isEmpty(), qPrintable(what + u8(": no window")));
            if (draw) {
                // Chosen with the mouse, the tier starts on the very next Enter.
                QVERIFY2(chooseTierWithTheMouse(program, window, 1, 1),
                         qPrintable(what + u8(": no list")));
                if (!drawUntil(*m_event, 1, 300)) {
                    // A third Enter that stops a roll shows that the first one was lost.
                    xdotool({u8("key"), u8("Return")});
                    QTest::qWait(3000);
                    QFAIL(qPrintable(what +
                                     (m_event->resultLines().isEmpty()
                                          ? u8(": Enter, Enter after the choice drew nobody")
                                          : u8(": the first Enter after the choice was lost"))));
                }
            }
            const QString box = openExitBox(program, window);
            QVERIFY2(!box.isEmpty(), qPrintable(what + u8(": Esc asked nothing")));

            xdotool({u8("windowactivate"), u8("--sync"), box});
            QElapsedTimer exiting;
            exiting.start();
            confirmExitBox(box);
            if (!program.waitForFinished(kExitMs) || exiting.elapsed() > kExitMs) {
                qWarning("%s: still running %lld ms after OK", qPrintable(what), exiting.elapsed());
                stayed.append(what);
                program.kill();
                program.waitForFinished();
                continue;
            }
            times.append(exiting.elapsed());
            QVERIFY2(!QFile::exists(m_event->filePath(u8(".prizedraw.lock"))), qPrintable(what));
        }
        std::sort(times.begin(), times.end());
        qInfo("%d exits, half of them after a draw: %lld still running after %d ms; the others "
              "took %lld ms at the median, %lld ms at most; %lld s in all",
              kExits, qint64(stayed.size()), kExitMs,
              times.isEmpty() ? -1 : times[times.size() / 2], times.isEmpty() ? -1 : times.last(),
              whole.elapsed() / 1000);
        QVERIFY2(stayed.isEmpty(), qPrintable(stayed.join(u8("; "))));
    }

    void cleanupTestCase()
    {
        // A Windows process that a failed case left behind, and wine's own.
        runTool(u8("wineserver"), {u8("-k")}, 10000);
    }
};

QTEST_MAIN(TestWindowsExit)
#include "test_windows_exit.moc"
