// The winners view "中奖名单" in the real program under X, driven with xdotool as the operator
// and a presenter remote drive it: an event that goes on after a crash shows the earlier run's
// winners; F3 and the menu entry open the view; Page Down turns to the last page and Tab to
// the all-tiers pages; Escape and Enter return to the draw without starting one, and the next
// Enter draws again.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
// What the room sees now.
QImage screenShot(const QString& path)
{
    runTool(u8("import"), {u8("-window"), u8("root"), path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TestE2eWinners : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void winnersViewOverTheDraw()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        const QStringList staff = staffNames(100);
        event.addPhotos(staff);
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("100")},
                             {tierDesignName(2), u8("B")},
                             {tierDesignName(2) + u8("人数"), u8("5")},
                             {u8("禁用特效"), u8("真")}});
        // An earlier run drew 80 of A and 2 of B, then crashed: its lock file is left.
        QString results;
        for (int i = 0; i < 82; ++i)
            results += staff[i] + u8("  ------  ") + (i < 80 ? u8("A") : u8("B")) + u8("\r\n");
        event.writeFile(u8("抽奖结果.txt"), toLocal8(results));
        event.writeFile(u8(".prizedraw.lock"), {});
        // Screenshots stay where the one who runs the test can look at them.
        QTemporaryDir shotsTemp;
        const QString shots = qEnvironmentVariable("PRIZEDRAW_SHOTS", shotsTemp.path());
        QDir().mkpath(shots);
        auto shot = [&](const QString& name) {
            return screenShot(shots + u'/' + name + u8(".png"));
        };
        const QStringList size = xdotool({u8("getdisplaygeometry")}).split(u' ');
        QCOMPARE(size.size(), 2);
        const QRect screen(0, 0, size[0].toInt(), size[1].toInt());

        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        QVERIFY2(answerBoxes(program, u8("信息"), u8("Return")),
                 "no question about the earlier draw");
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        chooseTier(window, u8("A"), screen);
        QTest::qWait(500);
        const QImage draw = shot(u8("0-draw"));

        // F3: the first page of A's winners.
        xdotool({u8("key"), u8("F3")});
        QTest::qWait(800);
        QImage page = shot(u8("1-page-1"));
        QVERIFY(page != draw);

        // Page Down, as the remote sends it, until the picture stops changing: the last page.
        int turns = 0;
        for (; turns < 10; ++turns) {
            xdotool({u8("key"), u8("Next")});
            QTest::qWait(500);
            const QImage next = shot(u8("2-page-%1").arg(turns + 2));
            if (next == page)
                break;
            page = next;
        }
        QVERIFY2(turns >= 2 && turns < 10, qPrintable(QString::number(turns)));
        xdotool({u8("key"), u8("Prior")});
        QTest::qWait(500);
        QVERIFY(shot(u8("3-page-back")) != page);

        xdotool({u8("key"), u8("Tab")});
        QTest::qWait(500);
        const QImage allTiers = shot(u8("4-all-tiers"));
        QVERIFY(allTiers != page);

        // Escape: back to the draw, which stands still: no key started it.
        xdotool({u8("key"), u8("Escape")});
        QTest::qWait(500);
        const QImage back = shot(u8("5-back"));
        QVERIFY(back != allTiers);
        QTest::qWait(400);
        QVERIFY(shot(u8("6-still")) == back);
        QCOMPARE(event.resultLines().size(), 82);

        // The menu's entry opens it too; Enter closes it without drawing, even held down: X
        // repeats it, and no repeat reaches the draw once the view is gone.
        chooseMenuEntry(window, u8("中奖名单"));
        QTest::qWait(800);
        QVERIFY(shot(u8("7-from-menu")) != back);
        xdotool({u8("keydown"), u8("Return"), u8("sleep"), u8("1.5"), u8("keyup"), u8("Return")});
        QTest::qWait(500);
        const QImage closed = shot(u8("8-closed"));
        QTest::qWait(400);
        QVERIFY(shot(u8("9-still")) == closed);
        QCOMPARE(event.resultLines().size(), 82);

        // The next Enter draws; F3 while the photos roll only says to stop first.
        xdotool({u8("key"), u8("Return")});
        QTest::qWait(500);
        xdotool({u8("key"), u8("F3")});
        QVERIFY2(answerBoxes(program, u8("中奖名单"), u8("Return")), "no box while rolling");
        xdotool({u8("windowactivate"), u8("--sync"), window});
        xdotool({u8("key"), u8("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(event.resultLines().size(), 83, 5000);
        QVERIFY(event.resultLines().last().endsWith(u8("  ------  A")));
        QVERIFY(!staff.mid(0, 82).contains(winnerOf(event.resultLines().last())));
    }
};

QTEST_MAIN(TestE2eWinners)
#include "test_e2e_winners.moc"
