// Tiers that draw several winners a press: what each press draws, the rules of one draw for
// every winner of a batch, the grid the room sees, and taking one winner of a batch back.
#include "draw/ui/Abandon.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/ResultsNotices.h"
#include "draw/ui/TierChooser.h"

#include "data/Text.h"
#include "draw/ResultsLog.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {

QStringList people(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(u8("员工%1").arg(i, 3, 10, QChar(u'0')));
    return names;
}

QStringList lines(const QByteArray& bytes)
{
    return fromLocal8(bytes).split(u8("\r\n"), Qt::SkipEmptyParts);
}

// An event of tier "A" (count, winners per press) and "B" (two winners, one a press) over
// these photos, started up with "A" chosen.
struct BatchEvent
{
    BatchEvent(const QString& count, const QString& perPress, const QStringList& photos,
               Keys extra = {})
    {
        event.addPhotos(photos);
        Keys keys = extra;
        keys << std::pair{u8("特等奖"), u8("A")} << std::pair{u8("特等奖人数"), count}
             << std::pair{u8("一等奖"), u8("B")} << std::pair{u8("一等奖人数"), u8("2")};
        if (!perPress.isEmpty())
            keys << std::pair{u8("特等奖每次人数"), perPress};
        for (int n = 3; n <= 8; ++n)
            keys << std::pair{tierDesignName(n), u8("未用%1").arg(n)};
        event.writeSettings({{u8("zbt"), keys}});
        shell.start();
        choose(u8("A"));
    }

    void choose(const QString& tier)
    {
        shell.screen().组合框1->setEditText(tier);
        shell.tierChooser().chooseTier(true);
    }

    // One press: Start, a few ticks, Stop, the cool-down over.
    void press(int ticks = 3)
    {
        DrawCycle& cycle = shell.drawCycle();
        cycle.startStop();
        QCOMPARE(cycle.phase(), DrawCycle::Phase::Rolling);
        for (int i = 0; i < ticks; ++i)
            cycle.pickerTick();
        cycle.startStop();
        QCOMPARE(cycle.phase(), DrawCycle::Phase::Cooling);
        cycle.reenableTick();
    }

    QStringList results() const { return lines(event.readFile(u8("抽奖结果.txt"))); }
    QStringList winnersOf(const QString& tier) const
    {
        QStringList names;
        for (const Announcement& a : shell.session().results.standing())
            if (a.tier == tier)
                names.append(a.name);
        return names;
    }
    BatchGrid* grid() { return shell.screen().批量网格; }

    TestEvent event;
    Shell& shell = event.shell();
};

} // namespace

class TestBatchDraw : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    // The last press of a tier draws what remains of it; every winner is written once, in draw
    // order, with the pick file beside; the progress line counts them all and the tier closes.
    void pressesDrawWhatRemains_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("perPress");
        QTest::addColumn<QList<int>>("presses");
        QTest::newRow("250 by 100") << u8("250") << u8("100") << QList<int>{100, 100, 50};
        QTest::newRow("7 by 3") << u8("7") << u8("3") << QList<int>{3, 3, 1};
        QTest::newRow("5 by 100") << u8("5") << u8("100") << QList<int>{5};
        QTest::newRow("over 100 reads as 100") << u8("150") << u8("500") << QList<int>{100, 50};
        QTest::newRow("no number reads as 1") << u8("2") << u8("abc") << QList<int>{1, 1};
    }
    void pressesDrawWhatRemains()
    {
        QFETCH(QString, count);
        QFETCH(QString, perPress);
        QFETCH(QList<int>, presses);
        BatchEvent e(count, perPress, people(300));
        e.event.writeFile(u8("zj.txt"), {});
        int drawn = 0;
        for (const int size : presses) {
            e.press();
            drawn += size;
            QCOMPARE(e.results().size(), drawn);
            QCOMPARE(lines(e.event.readFile(u8("zj.txt"))).size(), drawn);
            QCOMPARE(e.shell.screen().透明标签_抽取进度->text(), u8("A 已抽取%1名").arg(drawn));
            QCOMPARE(e.shell.screen().透明标签_恭喜->text(),
                     size == 1 ? announcementText(
                                     e.results().last().section(u8("  ------  "), 0, 0), u8("A"))
                               : u8("恭喜以下%1位获得A").arg(size));
            if (size > 1) {
                QCOMPARE(e.grid()->tileCount(), size);
                QVERIFY(e.grid()->isVisibleTo(&e.shell.screen()));
                QVERIFY(!e.shell.screen().图片框_照片->isVisibleTo(&e.shell.screen()));
                // The tiles show this press's winners, in the order the results hold them.
                for (int i = 0; i < size; ++i)
                    QCOMPARE(e.grid()->tileName(i) + u8("  ------  A"),
                             e.results().at(drawn - size + i));
            }
        }
        // The pick file holds the same people as the results, in the same order.
        QStringList names;
        for (const QString& line : e.results())
            names.append(line.section(u8("  ------  "), 0, 0));
        QCOMPARE(lines(e.event.readFile(u8("zj.txt"))), names);
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
        // The tier is drawn in full: the next press says so and draws nobody.
        e.shell.drawCycle().startStop();
        QCOMPARE(e.event.dialogs.messages.last().text, u8("本奖项抽取完毕"));
        QCOMPARE(e.results().size(), drawn);
    }

    // Earlier winners stay out of a batch with repeats off; with repeats on a batch still names
    // nobody twice.
    void batchesKeepTheRulesOfOneDraw_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::newRow("repeats off") << false;
        QTest::newRow("repeats on") << true;
    }
    void batchesKeepTheRulesOfOneDraw()
    {
        QFETCH(bool, repeats);
        BatchEvent e(u8("10"), u8("10"), people(12),
                     {{u8("是否允许重复"), repeats ? u8("真") : u8("假")}});
        e.choose(u8("B"));
        e.press();
        e.press();
        const QStringList earlier = e.winnersOf(u8("B"));
        QCOMPARE(earlier.size(), 2);
        e.choose(u8("A"));
        e.press();
        const QStringList batch = e.winnersOf(u8("A"));
        QCOMPARE(batch.size(), 10);
        QCOMPARE(QSet<QString>(batch.cbegin(), batch.cend()).size(), 10);
        if (!repeats) {
            for (const QString& name : earlier)
                QVERIFY2(!batch.contains(name), qPrintable(name));
        }
    }

    // A pool of fewer people than the batch: the press draws everyone left, and the grid holds
    // just them.
    void smallPoolDrawsEveryoneLeft()
    {
        BatchEvent e(u8("20"), u8("20"), people(6));
        e.press();
        QCOMPARE(e.results().size(), 6);
        QCOMPARE(e.grid()->tileCount(), 6);
        QCOMPARE(e.shell.screen().透明标签_恭喜->text(), u8("恭喜以下6位获得A"));
    }

    // Designated winners take the tiles of their ordinals: slot 3 the third-last, slot 1 the
    // last of the tier.
    void designatedWinnersFillTheirOrdinalsTiles()
    {
        BatchEvent e(u8("6"), u8("3"), people(20) << u8("指定甲") << u8("指定乙"));
        e.shell.session().store.setDesignated(1, 1, u8("指定甲"));
        e.shell.session().store.setDesignated(1, 3, u8("指定乙"));
        e.press();
        e.press();
        const QStringList winners = e.winnersOf(u8("A"));
        QCOMPARE(winners.size(), 6);
        QCOMPARE(winners.at(3), u8("指定乙"));
        QCOMPARE(winners.at(5), u8("指定甲"));
        QCOMPARE(e.grid()->tileName(0), u8("指定乙"));
        QCOMPARE(e.grid()->tileName(2), u8("指定甲"));
        QCOMPARE(winners.count(u8("指定甲")) + winners.count(u8("指定乙")), 2);
    }

    // The operator picks which winner of the batch gives up; the note names her, her tile
    // empties, and the next press fills that tile alone with someone who has not won.
    void abandonOneOfABatchRedrawsHerTile()
    {
        BatchEvent e(u8("4"), u8("4"), people(10));
        e.press();
        const QStringList batch = e.winnersOf(u8("A"));
        e.event.dialogs.itemAnswers.push_back(1);
        abandonWinner(e.shell.screen(), e.shell.session(), e.shell.drawCycle());
        QCOMPARE(e.event.dialogs.itemLists.size(), 1);
        QCOMPARE(e.event.dialogs.itemLists.first().size(), 4);
        QCOMPARE(e.event.dialogs.itemLists.first().at(1), u8("2. ") + batch.at(1));
        QCOMPARE(e.results().last(), QString(24, u' ') + u8("(中奖人放弃：%1)").arg(batch.at(1)));
        QCOMPARE(e.shell.screen().透明标签_抽取进度->text(), u8("A 已抽取3名"));
        QCOMPARE(e.grid()->tileName(1), QString());
        QCOMPARE(e.winnersOf(u8("A")).size(), 3);

        e.press();
        const QString redraw = e.grid()->tileName(1);
        QVERIFY(!redraw.isEmpty());
        QVERIFY2(!batch.contains(redraw), qPrintable(redraw));
        for (int tile : {0, 2, 3})
            QCOMPARE(e.grid()->tileName(tile), batch.at(tile));
        QCOMPARE(e.results().last(), redraw + u8("  ------  A"));
        QCOMPARE(e.shell.screen().透明标签_抽取进度->text(), u8("A 已抽取4名"));
        QCOMPARE(e.winnersOf(u8("A")).size(), 4);
        // The workbook's rows: the one who gave up is marked so, the others stand.
        const QList<ResultRow> rows = resultRowsOf(e.shell.session().results.results(), {});
        QCOMPARE(rows.at(1).status, ResultRow::Status::GaveUp);
        QCOMPARE(rows.at(0).status, ResultRow::Status::Won);
        QCOMPARE(rows.last().status, ResultRow::Status::Won);

        // Cancelling the list changes nothing.
        const QStringList before = e.results();
        abandonWinner(e.shell.screen(), e.shell.session(), e.shell.drawCycle());
        QCOMPARE(e.results(), before);
        e.shell.drawCycle().startStop();
        QCOMPARE(e.event.dialogs.messages.last().text, u8("本奖项抽取完毕"));
    }

    // A tier of one at a time after a batch: the design's frame comes back with the prize.
    void oneAtATimeAfterABatchShowsTheFrame()
    {
        BatchEvent e(u8("3"), u8("3"), people(10));
        e.event.writeFile(u8("prize.jpg"), makePhoto(u8("奖品"), 7, PhotoOptions{}));
        e.shell.session().store.setPicturePath(2, e.event.path(u8("prize.jpg")));
        e.press();
        // Choosing the next tier while the batch is on the screen keeps its prize hidden.
        e.choose(u8("B"));
        QVERIFY(e.shell.screen().图片框_奖品->hasPicture());
        QVERIFY(!e.shell.screen().图片框_奖品->isVisibleTo(&e.shell.screen()));
        e.press();
        QVERIFY(e.grid()->isHidden());
        QVERIFY(e.shell.screen().图片框_照片->isVisibleTo(&e.shell.screen()));
        QVERIFY(e.shell.screen().图片框_奖品->isVisibleTo(&e.shell.screen()));
        QCOMPARE(e.shell.screen().透明标签_恭喜->text(),
                 announcementText(e.winnersOf(u8("B")).first(), u8("B")));
    }

    // Another tier started after a batch rolls on a clear screen: the batch's count leaves the
    // progress line, and neither its grid nor its winners' tiles stand beside the new roll
    // (repeats are off: a winner of A is nobody the new roll can name).
    void anotherTierRollsOnAClearScreen_data()
    {
        QTest::addColumn<QString>("tier");
        QTest::newRow("one at a time after a batch") << u8("B");
        QTest::newRow("a batch after a batch") << u8("C");
    }
    void anotherTierRollsOnAClearScreen()
    {
        QFETCH(QString, tier);
        BatchEvent e(u8("100"), u8("100"), people(300),
                     {{u8("二等奖"), u8("C")},
                      {u8("二等奖人数"), u8("100")},
                      {u8("二等奖每次人数"), u8("100")},
                      {u8("是否允许重复"), u8("假")}});
        e.press();
        QCOMPARE(e.shell.screen().透明标签_抽取进度->text(), u8("A 已抽取100名"));
        const QStringList earlier = e.winnersOf(u8("A"));
        QCOMPARE(earlier.size(), 100);

        e.choose(tier);
        DrawCycle& cycle = e.shell.drawCycle();
        cycle.startStop();
        QCOMPARE(cycle.phase(), DrawCycle::Phase::Rolling);
        QCOMPARE(e.shell.screen().透明标签_抽取进度->text(), QString());
        if (tier == u8("B")) {
            QVERIFY(e.grid()->isHidden());
        } else {
            for (int tick = 0; tick < 20; ++tick) {
                cycle.pickerTick();
                for (int i = 0; i < e.grid()->tileCount(); ++i)
                    QVERIFY2(!earlier.contains(e.grid()->tileName(i)),
                             qPrintable(e.grid()->tileName(i)));
            }
        }
        cycle.startStop();
        QCOMPARE(e.shell.screen().透明标签_抽取进度->text(),
                 u8("%1 已抽取%2名").arg(tier).arg(tier == u8("B") ? 1 : 100));
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestBatchDraw)
#include "test_batchdraw.moc"
