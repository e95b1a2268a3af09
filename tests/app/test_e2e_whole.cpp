// A draw that stays whole, through the real program in a real X server: killed in the middle
// of a tier and started again, ended through the exit box and started again, started twice in
// one folder, started twice on the same photos, saved on a full disk, asked for its results on
// a desktop without a text editor, and interrupted by a box during the fireworks.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "platform/Random.h"
#include "settings/TextScrambler.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;
using namespace pd::test;

namespace {

// A tier "A" of count winners, repeats off, no fireworks unless asked.
Keys tierA(int count, bool fireworks = false)
{
    Keys keys{{tierDesignName(1), u"A"_s},
              {tierDesignName(1) + u"人数"_s, QString::number(count)},
              {u"是否允许重复"_s, u"假"_s}};
    if (!fireworks)
        keys.append({u"禁用特效"_s, u"真"_s});
    return keys;
}

QStringList winners(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines)
        names << winnerOf(line);
    return names;
}

} // namespace

class TestE2eWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    // A tier of ten killed after four draws: going on, choosing the tier continues at the
    // fifth place, six more draws close it and its designated last place comes tenth.
    void killedInTheMiddleOfATier()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        const QStringList everyone = staffNames(16);
        event.addPhotos(everyone);
        Random rng;
        Keys keys = tierA(10);
        keys.append(
            {u"a"_s, QString::fromLatin1(scramble(toLocal8(everyone[15]), rng, [] { return 7; }))});
        event.writeSettings(keys);
        {
            ProgramUnderX first(event.path());
            const QString window = first.waitForWindow(u"现场抽奖"_s);
            QVERIFY(!window.isEmpty());
            chooseTier(window, u"A"_s);
            for (int n = 1; n <= 4; ++n)
                QVERIFY(drawUntil(event, n));
            first.process.kill(); // SIGKILL: nothing runs after it
            QVERIFY(first.process.waitForFinished());
        }

        ProgramUnderX second(event.path());
        QVERIFY2(answerBoxes(second, u"信息"_s, u"Return"_s), "no question after the crash");
        const QString window = second.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"A"_s);
        for (int n = 5; n <= 10; ++n)
            QVERIFY2(drawUntil(event, n), qPrintable(u"draw %1"_s.arg(n)));
        xdotool({u"key"_s, u"Return"_s});
        QVERIFY2(answerBoxes(second, u"信息提示"_s, u"Return"_s), "the tier did not close");
        QTest::qWait(500);

        const QStringList lines = event.resultLines();
        QCOMPARE(lines.size(), 10);
        const QStringList names = winners(lines);
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 10);
        for (const QString& line : lines)
            QVERIFY(line.endsWith(u"  ------  A"_s));
        QCOMPARE(names.last(), everyone[15]);
        QVERIFY(second.process.state() == QProcess::Running);
    }

    // A photo named like a results line ("甲  ------  特等奖") cannot forge one: its line reads
    // 甲 ------ 特等奖 winning A, and going on after a crash keeps that person out of the draw.
    void aNameCannotForgeALine()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        const QString forged = u"甲  ------  特等奖"_s;
        event.addPhotos({forged, u"乙"_s});
        Keys keys = tierA(2);
        keys.append({tierDesignName(2), u"B"_s});
        keys.append({tierDesignName(2) + u"人数"_s, u"2"_s});
        event.writeSettings(keys);
        {
            ProgramUnderX first(event.path());
            const QString window = first.waitForWindow(u"现场抽奖"_s);
            QVERIFY(!window.isEmpty());
            chooseTier(window, u"A"_s);
            QVERIFY(drawUntil(event, 1));
            QVERIFY(drawUntil(event, 2));
            first.process.kill();
            QVERIFY(first.process.waitForFinished());
        }
        QVERIFY(event.resultLines().contains(u"甲 ------ 特等奖  ------  A"_s));
        event.addPhotos({u"丙"_s});

        ProgramUnderX second(event.path());
        QVERIFY(answerBoxes(second, u"信息"_s, u"Return"_s));
        const QString window = second.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"B"_s);
        QVERIFY(drawUntil(event, 3));
        QCOMPARE(winnerOf(event.resultLines().last()), u"丙"_s);
        // Nobody is left: the next Start says the photos are all drawn.
        xdotool({u"key"_s, u"Return"_s});
        QVERIFY2(answerBoxes(second, u"提示"_s, u"Return"_s), "someone was drawn twice");
        QCOMPARE(event.resultLines().size(), 3);
    }

    // The question comes only after a run that did not end through the exit box; the day
    // after a rehearsal that ended there, the new run starts afresh with the rehearsal's
    // results kept beside.
    void askedOnlyAfterACrash_data()
    {
        QTest::addColumn<bool>("exitBox");
        QTest::newRow("ended through the exit box") << true;
        QTest::newRow("killed") << false;
    }
    void askedOnlyAfterACrash()
    {
        QFETCH(bool, exitBox);
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(6));
        event.writeSettings(tierA(3));
        {
            ProgramUnderX rehearsal(event.path());
            const QString window = rehearsal.waitForWindow(u"现场抽奖"_s);
            QVERIFY(!window.isEmpty());
            chooseTier(window, u"A"_s);
            QVERIFY(drawUntil(event, 1));
            if (exitBox) {
                xdotool({u"key"_s, u"Escape"_s});
                const QString box = waitForBox(rehearsal, u"确定退出"_s);
                QVERIFY(!box.isEmpty());
                // Enter is Cancel here: OK is one button to the left.
                xdotool({u"windowactivate"_s, u"--sync"_s, box});
                xdotool({u"key"_s, u"shift+Tab"_s, u"space"_s});
                QVERIFY(rehearsal.process.waitForFinished(5000));
            } else {
                rehearsal.process.kill();
                QVERIFY(rehearsal.process.waitForFinished());
            }
        }
        const QStringList earlier = event.resultLines();

        ProgramUnderX night(event.path());
        // The question comes before the window shows.
        const bool asked = !waitForBox(night, u"信息"_s, 5000).isEmpty();
        QCOMPARE(asked, !exitBox);
        if (asked)
            QVERIFY(answerBoxes(night, u"信息"_s, u"Escape"_s)); // start afresh
        const QString window = night.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"A"_s);
        QVERIFY(drawUntil(event, 1));
        const QStringList kept = QDir(event.path()).entryList({u"抽奖结果-*.txt"_s}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(resultLines(event.readFile(kept[0])), earlier);
    }

    // Two copies started in one folder (a double double-click): the second says so, touches
    // nothing and ends; the first comes to the front, from the task bar if need be.
    void secondCopyInTheSameFolder()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(4));
        event.writeSettings(tierA(2));
        ProgramUnderX first(event.path());
        const QString window = first.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"A"_s);
        QVERIFY(drawUntil(event, 1));
        const QDateTime listed = QFileInfo(event.filePath(u"title.txt"_s)).lastModified();
        xdotool({u"windowminimize"_s, u"--sync"_s, window});

        ProgramUnderX second(event.path());
        const QString box = waitForBox(second, u"提示"_s);
        QVERIFY2(!box.isEmpty(), "the second copy said nothing");
        QVERIFY(second.waitForWindow(u"现场抽奖"_s, 500).isEmpty());
        xdotool({u"windowactivate"_s, u"--sync"_s, box});
        xdotool({u"key"_s, u"Return"_s});
        QVERIFY(second.process.waitForFinished(5000));
        QCOMPARE(second.process.exitCode(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getactivewindow"_s}), window, 5000);
        QCOMPARE(QFileInfo(event.filePath(u"title.txt"_s)).lastModified(), listed);
        QCOMPARE(event.resultLines().size(), 1);
        QVERIFY(first.process.state() == QProcess::Running);
        // The first copy draws on.
        QVERIFY(drawUntil(event, 2));
    }

    // Every start draws differently: the same quick Start and Stop on the same photos picks
    // other people (the design's generator started alike every time).
    void twoStartsDrawDifferently()
    {
        QList<QStringList> draws;
        for (int run = 0; run < 2; ++run) {
            EventFolder event;
            QVERIFY(event.isValid());
            event.addPhotos(staffNames(200), QSize(60, 80));
            event.writeSettings(tierA(3));
            ProgramUnderX program(event.path());
            const QString window = program.waitForWindow(u"现场抽奖"_s);
            QVERIFY(!window.isEmpty());
            chooseTier(window, u"A"_s);
            for (int n = 1; n <= 3; ++n)
                QVERIFY(drawUntil(event, n));
            draws << winners(event.resultLines());
        }
        QVERIFY2(draws[0] != draws[1], qPrintable(draws[0].join(u' ')));
    }

    // Save on a full disk says that nothing was stored, and the settings file keeps its bytes.
    void saveOnAFullDisk()
    {
        // The event folder holds a copy of the program (tens of megabytes with its debug
        // information, more with the sanitizers): the disk has room for it and a little more
        // until the test fills it.
        const SmallDisk disk(int(QFileInfo(QStringLiteral(PRIZEDRAW_EXE)).size() >> 20) + 16);
        if (!disk.mounted)
            QSKIP("needs to mount a tmpfs (root)");
        EventFolder event(disk.path());
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(3));
        event.writeSettings(tierA(3));
        ProgramUnderX program(event.path());
        const QString window = program.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        disk.fill();
        const QByteArray settings = event.readFile(u"peizhi.a"_s);

        QVERIFY2(saveFirstTierCount(window, 5), "no password window");
        QVERIFY2(!waitForBox(program, u"提示"_s).isEmpty(), "Save reported nothing");
        QVERIFY(waitForBox(program, u"信息"_s, 500).isEmpty()); // never "设置完毕"
        QCOMPARE(event.readFile(u"peizhi.a"_s), settings);
        QVERIFY(answerBoxes(program, u"提示"_s, u"Return"_s));
        QVERIFY(program.process.state() == QProcess::Running);
    }

    // "查看抽奖结果" on a desktop without a program for text files says so and offers the
    // folder, which cannot be opened either: said too.
    void resultsWithoutATextEditor()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(3));
        event.writeSettings(tierA(3));
        QDir().mkpath(event.filePath(u"empty"_s));
        QProcessEnvironment desktop;
        for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            desktop.insert(QString::fromLatin1(name), event.filePath(u"empty"_s));
        desktop.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
        ProgramUnderX program(event.path(), desktop);
        const QString window = program.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"A"_s);
        QVERIFY(drawUntil(event, 1));

        chooseMenuEntry(window, u"查看抽奖结果"_s);
        QString box = waitForBox(program, u"查看抽奖结果"_s, 15000);
        QVERIFY2(!box.isEmpty(), "nothing was said");
        xdotool({u"windowactivate"_s, u"--sync"_s, box});
        xdotool({u"key"_s, u"Return"_s}); // open the folder
        QTest::qWait(500);
        box = waitForBox(program, u"查看抽奖结果"_s, 15000);
        QVERIFY2(!box.isEmpty(), "the folder's failure was not said");
        QVERIFY(answerBoxes(program, u"查看抽奖结果"_s, u"Return"_s));
        QVERIFY(program.process.state() == QProcess::Running);
    }

    // A box opened during the fireworks (Esc: the exit box) is seen at once: the fireworks,
    // which stand above every managed window, close; with or without a compositor.
    void boxDuringTheFireworks_data() { addCompositorRows(); }
    void boxDuringTheFireworks()
    {
        QFETCH(bool, compositor);
        const Compositor composer(compositor);
        QCOMPARE(composer.isRunning(), compositor);
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(3));
        event.writeSettings(tierA(3, true));
        ProgramUnderX program(event.path());
        const QString window = program.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"A"_s);
        xdotool({u"key"_s, u"Return"_s});
        QTest::qWait(400);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_VERIFY_WITH_TIMEOUT(fireworksOverlayShown(), 3000);

        xdotool({u"key"_s, u"Escape"_s});
        QVERIFY(!waitForBox(program, u"确定退出"_s, 3000).isEmpty());
        QVERIFY(!fireworksOverlayShown());
        QVERIFY(answerBoxes(program, u"确定退出"_s, u"Return"_s)); // Cancel
        QVERIFY(drawUntil(event, 2));
        QVERIFY(program.process.state() == QProcess::Running);
    }
};

QTEST_MAIN(TestE2eWhole)
#include "test_e2e_whole.moc"
