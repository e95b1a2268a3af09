// Leaving the program through the exit box ends the process at once, whatever its other
// threads are doing: ten starts in one event folder, a draw on every other one (the exit then
// comes while the fireworks play and previews are made), Esc and OK, each exit over within two
// seconds with the lock file gone. test_windows_exit does the same with the Windows package.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
constexpr int kExits = 10;
constexpr int kExitMs = 2000;
} // namespace

class TestE2eExit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void everyExitEndsTheProcess()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(12));
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("1000")},
                             {u8("是否允许重复"), u8("真")}});
        qint64 slowest = 0;
        for (int start = 1; start <= kExits; ++start) {
            const bool draw = start % 2 == 0;
            const QString what =
                u8("start %1%2").arg(start).arg(draw ? u8(", after a draw") : u8(""));
            QFile::remove(event.filePath(u8("抽奖结果.txt")));
            ProgramUnderX program(event.path());
            const QString window = program.waitForWindow(u8("现场抽奖"));
            QVERIFY2(!window.isEmpty(), qPrintable(what + u8(": no window")));
            if (draw) {
                chooseTier(window, u8("A"));
                QVERIFY2(drawUntil(event, 1, 300), qPrintable(what + u8(": no winner")));
            }
            const QString box = openExitBox(program.process, window);
            QVERIFY2(!box.isEmpty(), qPrintable(what + u8(": Esc asked nothing")));

            xdotool({u8("windowactivate"), u8("--sync"), box});
            QElapsedTimer exiting;
            exiting.start();
            confirmExitBox(box);
            QVERIFY2(program.process.waitForFinished(kExitMs), qPrintable(what));
            QVERIFY2(exiting.elapsed() <= kExitMs, qPrintable(what));
            slowest = qMax(slowest, exiting.elapsed());
            QVERIFY2(!QFile::exists(event.filePath(u8(".prizedraw.lock"))), qPrintable(what));
        }
        qInfo("%d exits, half of them after a draw; the slowest took %lld ms", kExits, slowest);
    }
};

QTEST_MAIN(TestE2eExit)
#include "test_e2e_exit.moc"
