// The real program killed with SIGKILL in the middle of an event and started again: it asks
// whether to go on with the draw, and each answer does what it says to the files the event
// leaves behind, the draw's audit included. Driven with xdotool in a real X server.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace pd;
using namespace pd::test;

class TestE2eResume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void killedAndStartedAgain_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on with the draw") << true;
        QTest::newRow("start afresh") << false;
    }
    void killedAndStartedAgain()
    {
        QFETCH(bool, goOn);
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos({u8("张伟"), u8("王芳"), u8("李娜"), u8("刘洋")}, QSize(150, 190), 5);
        // Tier A: two winners; tier B: two winners. Repeats off, no fireworks.
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("2")},
                             {tierDesignName(2), u8("B")},
                             {tierDesignName(2) + u8("人数"), u8("2")},
                             {u8("禁用特效"), u8("真")}});
        event.writeFile(u8("zj.txt"), {});
        const QString results = u8("抽奖结果.txt");

        QByteArray earlier;
        {
            ProgramUnderX first(event.path());
            QVERIFY(first.process.waitForStarted());
            const QString window = first.waitForWindow(u8("现场抽奖"));
            QVERIFY(!window.isEmpty());
            chooseTier(window, u8("A"));
            QVERIFY(drawUntil(event, 1));
            QVERIFY(drawUntil(event, 2));
            earlier = event.readFile(results);
            first.process.kill(); // SIGKILL: nothing runs after it
            QVERIFY(first.process.waitForFinished());
        }
        const QStringList earlierWinners{winnerOf(resultLines(earlier)[0]),
                                         winnerOf(resultLines(earlier)[1])};

        ProgramUnderX second(event.path());
        QVERIFY(second.process.waitForStarted());
        QVERIFY2(answerBoxes(second, u8("信息"), goOn ? u8("Return") : u8("Escape")),
                 "no question about the earlier draw");
        const QString window = second.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());

        if (goOn) {
            // Tier A was drawn in full before the crash: it starts closed, which choosing it
            // says at once.
            chooseTier(window, u8("A"));
            QVERIFY2(answerBoxes(second, u8("信息"), u8("Return")), "tier A was not closed");
        }
        chooseTier(window, u8("B"));
        QVERIFY(drawUntil(event, goOn ? 3 : 1));

        const QStringList now = event.resultLines();
        const QStringList picks = resultLines(event.readFile(u8("zj.txt")));
        const QStringList kept = QDir(event.path()).entryList({u8("抽奖结果-*.txt")}, QDir::Files);
        if (goOn) {
            // Both files kept the earlier lines and grew; the new winner is someone else.
            QVERIFY(event.readFile(results).startsWith(earlier));
            QVERIFY(!earlierWinners.contains(winnerOf(now[2])));
            QCOMPARE(picks.size(), 3);
            QCOMPARE(picks.mid(0, 2), earlierWinners);
            QVERIFY(kept.isEmpty());
        } else {
            QCOMPARE(now.size(), 1);
            QVERIFY(now[0].endsWith(u8("  ------  B")));
            QCOMPARE(picks.size(), 1);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(event.readFile(kept[0]), earlier);
        }
        QVERIFY(second.process.state() == QProcess::Running);

        // The kill lost nothing of the verifiable draw: a resumed run went on with the killed
        // run's seed and pick count; a fresh one revealed it and drew from a new seed. Once the
        // exit reveals the last seed, every winner replays, and the results files (the one kept
        // for the killed run included) are as the audit left them.
        const QString box = openExitBox(second.process, window);
        QVERIFY(!box.isEmpty());
        confirmExitBox(box);
        QVERIFY(second.process.waitForFinished(5000));
        const std::optional<QString> verified =
            verifiedReport(QStringLiteral(PRIZEDRAW_EXE), event.path());
        QVERIFY(verified);
        const QString& report = *verified;
        QVERIFY2(
            report.contains(u8("3 drawn by the seed, 0 designated by the operator, all match")),
            qPrintable(report));
        QVERIFY2(report.contains(u8("抽奖结果.txt: as the audit's last record left it")),
                 qPrintable(report));
        QCOMPARE(report.count(u8("round 2 ")), goOn ? 0 : 1);
    }
};

QTEST_MAIN(TestE2eResume)
#include "test_e2e_resume.moc"
