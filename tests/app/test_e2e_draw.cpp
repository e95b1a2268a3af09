// The real program in a real X server, driven by xdotool the way an operator drives it: the
// tier typed into the chooser, Enter to start and to stop, twice over, and Enter again on a
// finished tier. The files the program writes are read back.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "platform/Random.h"
#include "settings/TextScrambler.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QProcess>
#include <QTest>

using namespace pd;
using namespace pd::test;

class TestE2eDraw : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    // The program copied alone into an empty folder makes it an event folder: it opens at the
    // screen's size and stores its display mode there.
    void startsInAnEmptyFolder()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            xdotool({u8("getwindowgeometry"), window}).contains(u8("Geometry: 1366x768")), 5000);
        QCOMPARE(event.readFile(u8("peizhi.a")),
                 QByteArray("[zbt]\r\n") + toLocal8(u8("界面大小=全屏\r\n")));
        QCOMPARE(event.readFile(u8("title.txt")), QByteArray());
    }

    // The operator's way to change a tier: right-click, "奖项设置", the password window,
    // the panel, a new winner count, Save, then the draw follows the new count.
    void settingsChangedThroughTheMenu()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        for (const QString& name : {u8("赵一"), u8("钱二"), u8("孙三"), u8("李四")})
            event.addPhoto(name, 11);
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("1")},
                             {u8("禁用特效"), u8("真")}});

        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());

        QVERIFY2(saveFirstTierCount(window, 2), "no password window");
        QTRY_VERIFY_WITH_TIMEOUT(
            fromLocal8(event.readFile(u8("peizhi.a"))).contains(tierDesignName(1) + u8("人数=2")),
            5000);
        QTest::qWait(500);
        xdotool({u8("key"), u8("Return")}); // "设置完毕！…"
        QTest::qWait(300);

        chooseTier(window, u8("A"));
        for (int draw = 1; draw <= 2; ++draw)
            QVERIFY(drawUntil(event, draw));
    }

    void enterDrawsATierToItsEnd()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        const QStringList people = {u8("张伟"), u8("王芳"), u8("李娜"), u8("刘洋"), u8("陈静")};
        event.addPhotos(people, QSize(150, 190), 7);
        // A tier "A" of two winners whose last draw goes to a designated winner.
        Random rng;
        qint64 clock = 1000;
        const QByteArray designated =
            scramble(toLocal8(people[4]), rng, [&clock] { return clock++; });
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("2")},
                             {u8("a"), QString::fromLatin1(designated)}});
        event.writeFile(u8("zj.txt"), {});

        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        chooseTier(window, u8("A"));
        // Each Start closes the last fireworks too.
        for (int draw = 1; draw <= 2; ++draw)
            QVERIFY(drawUntil(event, draw));

        // The tier is done: the next Enter is answered by a message box.
        xdotool({u8("key"), u8("Return")});
        QVERIFY(!program.waitForWindow(u8("信息提示"), 5000).isEmpty());
        xdotool({u8("key"), u8("Return")});

        const QStringList results = event.resultLines();
        const QStringList picks = resultLines(event.readFile(u8("zj.txt")));
        QCOMPARE(results.size(), 2);
        QCOMPARE(picks.size(), 2);
        // The last draw of the tier announces the designated winner, byte for byte.
        QVERIFY(event.readFile(u8("抽奖结果.txt"))
                    .endsWith(toLocal8(people[4] + u8("  ------  A\r\n"))));
        QVERIFY(results[0].endsWith(u8("  ------  A")));
        const QString first = winnerOf(results[0]);
        QVERIFY(people.mid(0, 4).contains(first));
        // The pick file holds the random picks: two different people, never the designated one.
        QCOMPARE(picks[0], first);
        QVERIFY(picks[1] != picks[0]);
        QVERIFY(people.mid(0, 4).contains(picks[1]));
        QVERIFY(program.process.state() == QProcess::Running);
    }
};

QTEST_MAIN(TestE2eDraw)
#include "test_e2e_draw.moc"
