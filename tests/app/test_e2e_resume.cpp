// The real program killed with SIGKILL in the middle of an event and started again: it asks
// whether to go on with the draw, and each answer does what it says to the files the event
// leaves behind. Driven with xdotool in a real X server.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList lines(const QByteArray& bytes)
{
    return fromLocal8(bytes).split(u8("\r\n"), Qt::SkipEmptyParts);
}

QString winnerOf(const QString& line)
{
    return line.section(u8("  ------  "), 0, 0);
}

// Types a tier into the chooser at the lower left of a 1366 x 768 screen.
void chooseTier(const QString& window, const QString& tier)
{
    xdotool({u8("windowactivate"), u8("--sync"), window});
    xdotool({u8("mousemove"), u8("220"), u8("709"), u8("click"), u8("1")});
    // Typed over the selected text: an emptied chooser would name the empty tiers.
    xdotool({u8("key"), u8("ctrl+a")});
    xdotool({u8("type"), u8("--delay"), u8("50"), tier});
    QTest::qWait(300);
}

// Enter to start, Enter to stop, until the results file holds `count` lines.
void drawUntil(const QString& resultsPath, int count)
{
    xdotool({u8("key"), u8("Return")});
    QTest::qWait(400);
    xdotool({u8("key"), u8("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(lines(fileBytes(resultsPath)).size(), count, 5000);
    QTest::qWait(400); // past the cool-down
}
// Answers the program's message boxes with a key until none is left; whether there was one.
bool answerBoxes(const ProgramUnderX& program, const QString& key)
{
    if (program.waitForWindow(u8("信息"), 8000).isEmpty())
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QString shown =
            xdotool({u8("search"), u8("--all"), u8("--onlyvisible"), u8("--pid"),
                     QString::number(program.process.processId()), u8("--name"), u8("信息")});
        if (shown.isEmpty())
            return true;
        xdotool({u8("windowactivate"), u8("--sync"), shown.section(u'\n', -1)});
        xdotool({u8("key"), key});
        QTest::qWait(300);
    }
    return false;
}
} // namespace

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
        QTemporaryDir event;
        QVERIFY(copyProgramInto(event.path()));
        QDir().mkpath(event.filePath(u8("photo")));
        PhotoOptions options;
        options.size = QSize(150, 190);
        const QStringList people = {u8("张伟"), u8("王芳"), u8("李娜"), u8("刘洋")};
        quint32 seed = 5;
        for (const QString& name : people)
            writeFile(event.filePath(u8("photo/") + name + u8(".jpg")),
                      makePhoto(name, seed++, options));
        // Tier A: two winners; tier B: two winners. Repeats off, no fireworks.
        writeFile(event.filePath(u8("peizhi.a")),
                  "[zbt]\r\n" + toLocal8(tierDesignName(1)) + "=A\r\n" +
                      toLocal8(tierDesignName(1) + u8("人数")) + "=2\r\n" +
                      toLocal8(tierDesignName(2)) + "=B\r\n" +
                      toLocal8(tierDesignName(2) + u8("人数")) + "=2\r\n" +
                      toLocal8(u8("禁用特效=真\r\n")));
        writeFile(event.filePath(u8("zj.txt")), {});
        const QString results = event.filePath(u8("抽奖结果.txt"));

        QByteArray earlier;
        {
            ProgramUnderX first(event.path());
            QVERIFY(first.process.waitForStarted());
            const QString window = first.waitForWindow(u8("现场抽奖"));
            QVERIFY(!window.isEmpty());
            chooseTier(window, u8("A"));
            drawUntil(results, 1);
            drawUntil(results, 2);
            if (QTest::currentTestFailed())
                return;
            earlier = fileBytes(results);
            first.process.kill(); // SIGKILL: nothing runs after it
            QVERIFY(first.process.waitForFinished());
        }
        const QStringList earlierWinners{winnerOf(lines(earlier)[0]), winnerOf(lines(earlier)[1])};

        ProgramUnderX second(event.path());
        QVERIFY(second.process.waitForStarted());
        QVERIFY2(answerBoxes(second, goOn ? u8("Return") : u8("Escape")),
                 "no question about the earlier draw");
        const QString window = second.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());

        if (goOn) {
            // Tier A was drawn in full before the crash: it starts closed, which choosing it
            // says at once.
            chooseTier(window, u8("A"));
            QVERIFY2(answerBoxes(second, u8("Return")), "tier A was not closed");
        }
        chooseTier(window, u8("B"));
        drawUntil(results, goOn ? 3 : 1);
        if (QTest::currentTestFailed())
            return;

        const QStringList now = lines(fileBytes(results));
        const QStringList picks = lines(fileBytes(event.filePath(u8("zj.txt"))));
        const QStringList kept = QDir(event.path()).entryList({u8("抽奖结果-*.txt")}, QDir::Files);
        if (goOn) {
            // Both files kept the earlier lines and grew; the new winner is someone else.
            QVERIFY(fileBytes(results).startsWith(earlier));
            QVERIFY(!earlierWinners.contains(winnerOf(now[2])));
            QCOMPARE(picks.size(), 3);
            QCOMPARE(picks.mid(0, 2), earlierWinners);
            QVERIFY(kept.isEmpty());
        } else {
            QCOMPARE(now.size(), 1);
            QVERIFY(now[0].endsWith(u8("  ------  B")));
            QCOMPARE(picks.size(), 1);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(fileBytes(event.filePath(kept[0])), earlier);
        }
        QVERIFY(second.process.state() == QProcess::Running);
    }
};

QTEST_MAIN(TestE2eResume)
#include "test_e2e_resume.moc"
