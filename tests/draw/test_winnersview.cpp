// The winners view "中奖名单" over the shell on Qt's offscreen platform: its pages hold every
// standing winner once, in draw order, in tiles that fit the screen with names readable from
// the back of the hall; the all-tiers pages group every winner under their tier; tiles without
// a photo show a name card; and its keys and commands never reach the draw.
#include "draw/ui/WinnersView.h"

#include "data/Text.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/ContextMenu.h"
#include "screen/MainScreen.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
// 300 winners of 一等奖 drawn between 12 of 二等奖 (and one who gave the prize up) and 5 of
// 特等奖 (the panel lists 特等奖 first), and one of a tier that only an earlier run's file
// knows.
struct BigEvent
{
    explicit BigEvent(QSize screen)
    {
        event.desktop.screen = screen;
        event.writeSettings({{u8("zbt"),
                              {{u8("特等奖"), u8("特等奖")},
                               {u8("特等奖人数"), u8("5")},
                               {u8("一等奖"), u8("一等奖")},
                               {u8("一等奖人数"), u8("300")},
                               {u8("二等奖"), u8("二等奖")},
                               {u8("二等奖人数"), u8("12")}}}});
        QString results;
        auto add = [&](const QString& name, const QString& tier) {
            results += name + u8("  ------  ") + tier + u8("\r\n");
            drawn.append({name, tier});
        };
        for (int i = 1; i <= 13; ++i)
            add(u8("二等%1").arg(i), u8("二等奖"));
        // The last of them gave the prize up: not a winner any more.
        results += QString(24, u' ') + u8("(上一个中奖人放弃)\r\n");
        drawn.removeLast();
        for (int i = 1; i <= 300; ++i)
            add(u8("员工%1").arg(i), u8("一等奖"));
        add(u8("欧阳明月"), u8("纪念奖"));
        for (int i = 1; i <= 5; ++i)
            add(u8("特等%1").arg(i), u8("特等奖"));
        event.writeFile(u8("抽奖结果.txt"), toLocal8(results));
        shell.start();
        shell.session().results.continuePreviousRun();
    }

    void chooseTier(const QString& tier)
    {
        shell.screen().组合框1->setEditText(tier);
        QCOMPARE(shell.screen().chooserText(), tier);
    }

    QStringList namesOf(const QString& tier) const
    {
        QStringList names;
        for (const Announcement& winner : drawn) {
            if (winner.tier == tier)
                names << winner.name;
        }
        return names;
    }

    TestEvent event;
    Shell& shell = event.shell();
    WinnersView& view = shell.winnersView();
    QList<Announcement> drawn;
};

void addScreenRows()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("LED wall 5760x1080") << QSize(5760, 1080);
    QTest::newRow("portrait 1080x1920") << QSize(1080, 1920);
}
} // namespace

class TestWinnersView : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    void chosenTierPagesHoldEveryWinnerOnce_data() { addScreenRows(); }
    void chosenTierPagesHoldEveryWinnerOnce()
    {
        QFETCH(QSize, screen);
        BigEvent e(screen);
        e.chooseTier(u8("一等奖"));
        e.view.open();
        QVERIFY(e.view.isOpen());
        QCOMPARE(e.view.rect(), e.shell.screen().rect());
        QCOMPARE(e.view.size(), screen);
        QCOMPARE(e.view.style(), WinnersView::Style::ChosenTier);
        QVERIFY(e.view.pageCount() > 1);

        // Names stay readable from the back of the hall and are never cut.
        const QFont font = e.view.nameFont();
        QVERIFY2(font.pixelSize() >= 24, qPrintable(QString::number(font.pixelSize())));
        const QFontMetrics metrics(font);

        QStringList seen;
        for (int page = 0; page < e.view.pageCount(); ++page) {
            QCOMPARE(e.view.currentPage(), page);
            QVERIFY(
                e.view.caption().contains(u8("第 %1/%2 页").arg(page + 1).arg(e.view.pageCount())));
            QVERIFY(e.view.caption().contains(u8("一等奖")));
            QVERIFY(e.view.caption().contains(u8("300")));
            const QStringList names = e.view.pageNames(page);
            const QList<QRect> tiles = e.view.tileRects(page);
            QCOMPARE(tiles.size(), names.size());
            QVERIFY(!names.isEmpty());
            for (int i = 0; i < tiles.size(); ++i) {
                QVERIFY2(e.view.rect().contains(tiles[i]), qPrintable(names[i]));
                QVERIFY(metrics.horizontalAdvance(names[i]) <= tiles[i].width());
                for (int j = i + 1; j < tiles.size(); ++j)
                    QVERIFY2(!tiles[i].intersects(tiles[j]), qPrintable(names[i] + names[j]));
            }
            seen += names;
            QTest::keyClick(&e.view, Qt::Key_PageDown);
        }
        QCOMPARE(seen, e.namesOf(u8("一等奖")));
        // Past the last page the view stays there.
        QCOMPARE(e.view.currentPage(), e.view.pageCount() - 1);
        QTest::keyClick(&e.view, Qt::Key_PageUp);
        QCOMPARE(e.view.currentPage(), e.view.pageCount() - 2);
    }

    void keysTurnPages_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("turn");
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 1;
        QTest::newRow("Right") << int(Qt::Key_Right) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 1;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << -1;
        QTest::newRow("Left") << int(Qt::Key_Left) << -1;
    }
    void keysTurnPages()
    {
        QFETCH(int, key);
        QFETCH(int, turn);
        BigEvent e(QSize(1920, 1080));
        e.chooseTier(u8("一等奖"));
        e.view.open();
        e.view.turnPage(1);
        QTest::keyClick(&e.view, Qt::Key(key));
        QCOMPARE(e.view.currentPage(), 1 + turn);
    }

    void allTiersPagesGroupEveryWinnerUnderTheirTier_data() { addScreenRows(); }
    void allTiersPagesGroupEveryWinnerUnderTheirTier()
    {
        QFETCH(QSize, screen);
        BigEvent e(screen);
        e.chooseTier(u8("一等奖"));
        e.view.open();
        QTest::keyClick(&e.view, Qt::Key_Tab);
        QCOMPARE(e.view.style(), WinnersView::Style::AllTiers);
        QCOMPARE(e.view.currentPage(), 0);
        QVERIFY(e.view.caption().contains(u8("318")));

        QStringList seen;
        QStringList headings;
        for (int page = 0; page < e.view.pageCount(); ++page) {
            seen += e.view.pageNames(page);
            headings += e.view.pageHeadings(page);
        }
        // The panel's order, then the tier only the file knows.
        QStringList expected;
        for (const QString& tier : {u8("特等奖"), u8("一等奖"), u8("二等奖"), u8("纪念奖")})
            expected += e.namesOf(tier);
        QCOMPARE(seen, expected);
        QCOMPARE(headings.first(), u8("特等奖（5名）"));
        for (const QString& heading :
             {u8("一等奖（300名）"), u8("二等奖（12名）"), u8("纪念奖（1名）")})
            QVERIFY2(headings.contains(heading), qPrintable(heading));
        // A tier that runs over a page boundary is named again at the next page's top.
        if (e.view.pageCount() > 1)
            QVERIFY(!e.view.pageHeadings(1).isEmpty());

        QTest::keyClick(&e.view, Qt::Key_Tab);
        QCOMPARE(e.view.style(), WinnersView::Style::ChosenTier);
    }

    void tilesWithoutPhotoShowNameCards_data()
    {
        QTest::addColumn<QByteArray>("photo"); // "none": no file
        QTest::addColumn<WinnersView::TilePicture>("shown");
        QTest::newRow("a photo") << QByteArray() << WinnersView::TilePicture::Photo;
        QTest::newRow("no photo") << QByteArray("none") << WinnersView::TilePicture::NameCard;
        QTest::newRow("no picture")
            << QByteArray("not a picture") << WinnersView::TilePicture::NameCard;
    }
    void tilesWithoutPhotoShowNameCards()
    {
        QFETCH(QByteArray, photo);
        QFETCH(WinnersView::TilePicture, shown);
        TestEvent event;
        event.writeSettings({{u8("zbt"), {{u8("特等奖"), u8("一等奖")}}}});
        const QString name = u8("张三");
        if (photo.isEmpty())
            event.addPhotos({name});
        else if (photo != "none")
            event.writeFile(u8("photo/张三.jpg"), photo);
        event.writeFile(u8("抽奖结果.txt"), toLocal8(name + u8("  ------  一等奖\r\n")));
        Shell& shell = event.shell();
        shell.start();
        shell.session().results.continuePreviousRun();
        shell.screen().组合框1->setEditText(u8("一等奖"));

        WinnersView& view = shell.winnersView();
        view.open();
        QCOMPARE(view.pageNames(0), QStringList{name});
        QTRY_COMPARE(view.tilePicture(name), shown);
    }

    void opensOnlyWhereItShould()
    {
        TestEvent event;
        event.writeSettings(
            {{u8("zbt"), {{u8("特等奖"), u8("一等奖")}, {u8("特等奖人数"), u8("3")}}}});
        event.addPhotos({u8("张三"), u8("李四"), u8("王五")});
        Shell& shell = event.shell();
        shell.start();
        WinnersView& view = shell.winnersView();

        // No winner yet: a line that says so, through the menu's entry.
        std::unique_ptr<QMenu> menu = shell.contextMenu().buildMenu();
        QAction* entry = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == u8("中奖名单"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(view.isOpen());
        QCOMPARE(view.style(), WinnersView::Style::AllTiers); // no tier chosen
        QCOMPARE(view.pageCount(), 0);
        QCOMPARE(view.emptyText(), u8("还没有中奖人"));
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.isOpen());
        QVERIFY(event.dialogs.messages.isEmpty()); // Escape did not ask to quit

        // Not while the photos roll: a box says why.
        shell.screen().组合框1->setCurrentIndex(0);
        shell.tierChooser().chooseTier(true);
        shell.drawCycle().startStop();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Rolling);
        entry->trigger();
        QVERIFY(!view.isOpen());
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].caption, u8("中奖名单"));
        QCOMPARE(event.dialogs.messages[0].text, u8("正在抽奖。请先停止抽奖，再查看中奖名单。"));
        shell.drawCycle().startStop();
        shell.drawCycle().reenableTick();

        // The winner shows; Enter returns to the draw without starting one, and nothing under
        // the view takes a click meanwhile.
        const QString results = shell.session().results.results();
        entry->trigger();
        QCOMPARE(view.style(), WinnersView::Style::ChosenTier);
        QCOMPARE(view.pageNames(0), QStringList{shell.drawCycle().lastPick()});
        QCOMPARE(shell.screen().childAt(shell.screen().超级按钮->geometry().center()), &view);
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(!view.isOpen());
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);
        QCOMPARE(shell.session().results.results(), results);
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestWinnersView)
#include "test_winnersview.moc"
