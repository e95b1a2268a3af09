#include "draw/ui/DrawCycle.h"

#include "app/EnterKey.h"
#include "app/StartUp.h"
#include "data/Text.h"
#include "draw/WinnerSelection.h"
#include "draw/ui/Abandon.h"
#include "draw/ui/TierChooser.h"
#include "media/Celebration.h"
#include "media/PictureDecoder.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "settings/ui/SettingsPanel.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

using namespace pd;
using namespace pd::test;

namespace {
const QString kClosed = u8("没有本奖项或本奖项已经抽取完毕！");
const QString kNoTier = u8("您没有选择任何奖项，请选择！");
const QString kTierDone = u8("本奖项抽取完毕");
const QString kEmptyPool = u8("信息提示：\r\n\r\n1、可能是提供的照片数量已经抽完\r\n\r\n"
                              "2、可能是PHOTO文件夹下没有照片");

class CountingCelebration final : public Celebration
{
public:
    void OpenOverlay() override
    {
        ++opened;
        open = true;
        if (opening)
            opening();
    }
    void CloseOverlay() override
    {
        if (open)
            ++closed;
        open = false;
    }
    bool IsOverlayOpen() const override { return open; }
    void keepClear(const QRegion& screenArea) override { keptClear = screenArea; }
    QRegion keptClear;
    int opened = 0;
    int closed = 0;
    bool open = false;
    // Runs as the overlay opens (a slow machine, say).
    std::function<void()> opening;
};

QStringList lines(const QByteArray& bytes)
{
    return fromLocal8(bytes).split(u8("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

class TestDrawCycle : public QObject
{
    Q_OBJECT
private:
    // An event with the given tiers (name, count) in rows 1.., photos, started up.
    Shell& startEvent(TestEvent& event, const QList<std::pair<QString, QString>>& tiers,
                      const QStringList& photos, Keys extra = {})
    {
        event.addPhotos(photos);
        Keys keys = extra;
        for (int i = 0; i < tiers.size(); ++i) {
            keys << std::pair{tierDesignName(i + 1), tiers[i].first}
                 << std::pair{tierDesignName(i + 1) + u8("人数"), tiers[i].second};
        }
        // Fill the unused rows so that no empty tier name matches an empty chooser.
        for (int i = tiers.size(); i < 8; ++i)
            keys << std::pair{tierDesignName(i + 1), u8("未用%1").arg(i + 1)}
                 << std::pair{tierDesignName(i + 1) + u8("人数"), u8("1")};
        event.writeSettings({{u8("zbt"), keys}});
        Shell& shell = event.shell();
        shell.startUp().startUp();
        return shell;
    }

    // A key press carrying a Chinese character, as an input method delivers it.
    static void typeInto(QWidget* edit, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
    }

    void choose(Shell& shell, const QString& tier)
    {
        shell.screen().组合框1->setEditText(tier);
        shell.tierChooser().chooseTier(true);
    }

    // One Start and one Stop with a few ticks between.
    void drawOnce(Shell& shell, int ticks = 3)
    {
        shell.drawCycle().startStop();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Rolling);
        for (int i = 0; i < ticks; ++i)
            shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Cooling);
        shell.drawCycle().reenableTick();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);
    }

private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    // A big photo does not hold the announcement: the Stop shows the winner's preview at once
    // and the photo itself once a worker has decoded it; a decode that comes back after the
    // frame has moved on (here an abandon's empty frame) is dropped.
    void bigPhotoShowsItsPreviewFirst_data()
    {
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("photo replaces the preview") << false;
        QTest::newRow("frame moved on: late photo dropped") << true;
    }
    void bigPhotoShowsItsPreviewFirst()
    {
        QFETCH(bool, movesOn);
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("1")}}, {});
        // 20 megapixels of one colour with a differently coloured embedded preview.
        QImage big(5000, 4000, QImage::Format_RGB32);
        big.fill(qRgb(30, 90, 200));
        QImage small(160, 128, QImage::Format_RGB32);
        small.fill(qRgb(220, 200, 40));
        event.writeFile(u8("photo/甲.jpg"),
                        withEmbeddedPreview(encodeJpeg(big, 40), encodeJpeg(small, 80)));
        shell.startUp().startUp();
        choose(shell, u8("一等奖"));
        PictureBox* frame = shell.screen().图片框_照片;

        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        QCOMPARE(shell.screen().透明标签_恭喜->text(), u8("恭喜您： 甲  一等奖"));
        QVERIFY(frame->hasPicture());
        QCOMPARE(frame->picture().size(), QSize(160, 128));
        if (movesOn)
            frame->clearPicture();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCoreApplication::processEvents();
        if (movesOn) {
            QVERIFY(!frame->hasPicture());
        } else {
            QCOMPARE(frame->picture().size(),
                     QSize(5000, 4000).scaled(frame->size(), Qt::KeepAspectRatio));
            QCOMPARE(QColor(frame->picture().pixel(10, 10)).blue() > 150, true);
        }
    }

    void checksInFrontOfADraw_data()
    {
        QTest::addColumn<bool>("emptyTierRow");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("style");
        QTest::newRow("no tier chosen")
            << false << true << QString() << kNoTier << u8("信息提示") << 0;
        QTest::newRow("empty tier row matches the empty chooser")
            << true << true << QString() << kClosed << u8("信息：") << 0;
        QTest::newRow("empty photo folder")
            << false << false << u8("一等奖") << kEmptyPool << u8("提示") << 16;
        QTest::newRow("count of zero is closed")
            << false << true << u8("零") << kClosed << u8("信息：") << 0;
    }
    void checksInFrontOfADraw()
    {
        QFETCH(bool, emptyTierRow);
        QFETCH(bool, photos);
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, style);
        TestEvent event;
        Keys extra;
        if (emptyTierRow)
            extra << std::pair{tierDesignName(8), QString()}
                  << std::pair{tierDesignName(8) + u8("人数"), QString()};
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("2")}, {u8("零"), u8("0")}},
                                  photos ? QStringList{u8("甲"), u8("乙")} : QStringList{}, extra);
        if (emptyTierRow) {
            shell.session().store.setName(8, QString());
            shell.session().store.setWinnerCount(8, QString());
        }
        choose(shell, chosen);
        event.dialogs.messages.clear();
        shell.drawCycle().startStop();
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, text);
        QCOMPARE(event.dialogs.messages[0].caption, caption);
        QCOMPARE(int(event.dialogs.messages[0].style), style);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);
        QVERIFY(event.readFile(u8("抽奖结果.txt")).isEmpty());
    }

    // A tier of 3: three winners, then "本奖项抽取完毕" closes it, then it reports closed.
    void tierOfThreeRunsToItsEnd()
    {
        TestEvent event;
        event.writeFile(u8("zj.txt"), QByteArray());
        const QStringList people{u8("甲"), u8("乙"), u8("丙"), u8("丁"), u8("戊")};
        Shell& shell = startEvent(event, {{u8("二等奖"), u8("3")}}, people);
        choose(shell, u8("二等奖"));
        for (int i = 0; i < 3; ++i)
            drawOnce(shell);

        const QStringList results = lines(event.readFile(u8("抽奖结果.txt")));
        QCOMPARE(results.size(), 3);
        QSet<QString> winners;
        for (const QString& line : results) {
            QVERIFY(line.endsWith(u8("  ------  二等奖")));
            winners.insert(line.section(u8("  ------  "), 0, 0));
        }
        QCOMPARE(winners.size(), 3);
        QVERIFY(QSet<QString>(people.begin(), people.end()).contains(winners));
        // The pick file gets the random picks; nobody is left twice in the pool.
        QStringList picks = results;
        picks.replaceInStrings(u8("  ------  二等奖"), QString());
        QCOMPARE(lines(event.readFile(u8("zj.txt"))), picks);
        QCOMPARE(shell.session().poolText.count(u8("\r\n")), 2);
        MainScreen& s = shell.screen();
        QCOMPARE(s.透明标签_抽取进度->text(), u8("二等奖 已抽取3名"));
        QCOMPARE(s.透明标签_抽取进度->width(), 176);
        QVERIFY(s.透明标签_恭喜->text().startsWith(u8("恭喜您： ")));
        QVERIFY(s.透明标签_恭喜->text().endsWith(u8("  二等奖")));
        QVERIFY(s.图片框_照片->hasPicture());
        QCOMPARE(event.sound.calls.count(u8("once:") + QString::number(285184 + 44)), 3);

        event.dialogs.messages.clear();
        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        QCOMPARE(event.dialogs.messages.size(), 2);
        QCOMPARE(event.dialogs.messages[0].text, kTierDone);
        QCOMPARE(event.dialogs.messages[1].text, kClosed);
        QCOMPARE(shell.session().state.completedCount[0], 3);
    }

    // Designated winners take the last draws of their tier; the pick file keeps the random
    // picks, and the designated names never come up at random.
    void designatedWinnersTakeTheLastDraws()
    {
        TestEvent event;
        event.writeFile(u8("zj.txt"), QByteArray("old content that is longer than the picks"));
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("2")}},
                                  {u8("甲"), u8("乙"), u8("丙"), u8("丁"), u8("戊")});
        TierStore& store = shell.session().store;
        store.setDesignated(1, 1, u8("丁"));
        store.setDesignated(1, 2, u8("丙"));
        store.setDesignated(1, 3, u8("甲")); // a tier of 2 never reaches slot 3
        choose(shell, u8("一等奖"));
        drawOnce(shell);
        drawOnce(shell);

        // Slot 2 takes the second-last draw and slot 1 the last, byte for byte in the file.
        QCOMPARE(event.readFile(u8("抽奖结果.txt")),
                 toLocal8(u8("丙  ------  一等奖\r\n丁  ------  一等奖\r\n")));
        // 甲, 丙 and 丁 left the pool at Start, so only 乙 and 戊 rolled: the pick file holds
        // the two picks and nothing of its older, longer content. A pick that a designated
        // winner replaced was not announced: she goes on being drawn.
        const QStringList picks = lines(event.readFile(u8("zj.txt")));
        QCOMPARE(picks.size(), 2);
        for (const QString& pick : picks)
            QVERIFY(pick == u8("乙") || pick == u8("戊"));
        QCOMPARE(event.readFile(u8("zj.txt")).size(), 8);
        QCOMPARE(splitPool(shell.session().poolText), QStringList({u8("乙"), u8("戊")}));
    }

    // Save in the middle of an event rebuilds the name pool from the photo folder: with
    // repeats off this run's winners stay out of it, so nobody wins twice.
    void saveMidEventKeepsWinnersOut_data()
    {
        QTest::addColumn<QString>("repeats");
        QTest::newRow("repeats off") << u8("假");
        QTest::newRow("repeats on") << u8("真");
    }
    void saveMidEventKeepsWinnersOut()
    {
        QFETCH(QString, repeats);
        TestEvent event;
        const QStringList people{u8("甲"), u8("乙"), u8("丙"), u8("丁")};
        Shell& shell =
            startEvent(event, {{u8("一等奖"), u8("4")}}, people, {{u8("是否允许重复"), repeats}});
        choose(shell, u8("一等奖"));
        drawOnce(shell);
        drawOnce(shell);
        const QStringList before = lines(event.readFile(u8("抽奖结果.txt")));

        shell.settingsPanel().save();
        choose(shell, u8("一等奖"));
        QStringList pool = shell.session().poolText.split(u8("\r\n"), Qt::SkipEmptyParts);
        if (repeats == u8("真")) {
            QCOMPARE(pool.size(), 4);
            return;
        }
        QCOMPARE(pool.size(), 2);
        for (const QString& line : before)
            QVERIFY(!pool.contains(line.section(u8("  ------  "), 0, 0)));
        drawOnce(shell);
        drawOnce(shell);
        QStringList winners;
        for (const QString& line : lines(event.readFile(u8("抽奖结果.txt"))))
            winners << line.section(u8("  ------  "), 0, 0);
        winners.sort();
        QStringList everyone = people;
        everyone.sort();
        QCOMPARE(winners, everyone);
    }

    // Re-choosing a tier restarts its ordinals, so its designated draw comes round again:
    // with repeats off a designated winner who stands announced is not announced twice (the
    // random pick is); a designated winner who gave the prize up is not there, and her place
    // is drawn at random.
    void designatedWinnerAnnouncedOnce_data()
    {
        QTest::addColumn<QString>("repeats");
        QTest::addColumn<bool>("abandonFirst");
        QTest::addColumn<bool>("designatedAgain");
        QTest::newRow("repeats off") << u8("假") << false << false;
        QTest::newRow("repeats off, given up in between") << u8("假") << true << false;
        QTest::newRow("repeats on, given up in between") << u8("真") << true << false;
        QTest::newRow("repeats on") << u8("真") << false << true;
    }
    void designatedWinnerAnnouncedOnce()
    {
        QFETCH(QString, repeats);
        QFETCH(bool, abandonFirst);
        QFETCH(bool, designatedAgain);
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("特等奖"), u8("1")}}, {u8("甲"), u8("乙"), u8("丙")},
                                  {{u8("是否允许重复"), repeats}});
        shell.session().store.setDesignated(1, 1, u8("甲"));
        choose(shell, u8("特等奖"));
        drawOnce(shell);
        if (abandonFirst)
            abandonWinner(shell.screen(), shell.session(), shell.drawCycle());
        choose(shell, u8("特等奖"));
        drawOnce(shell);

        const QStringList results = lines(event.readFile(u8("抽奖结果.txt")));
        QCOMPARE(results.first(), u8("甲  ------  特等奖"));
        const QString second = results.last().section(u8("  ------  "), 0, 0);
        if (designatedAgain) {
            QCOMPARE(second, u8("甲"));
        } else {
            // The random pick is announced; with repeats on the pick may be anyone, 甲 too.
            QCOMPARE(second, shell.drawCycle().lastPick());
            if (repeats == u8("假"))
                QVERIFY(second != u8("甲"));
        }
        QCOMPARE(shell.screen().透明标签_恭喜->text(), u8("恭喜您： ") + second + u8("  特等奖"));
    }

    void stopBeforeTheFirstTickPicksFromThisRoll()
    {
        TestEvent event;
        const QStringList people{u8("甲"), u8("乙"), u8("丙")};
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("1")}}, people);
        choose(shell, u8("一等奖"));
        shell.session().state.pickIndex = 99; // left over from an earlier, larger roll
        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        QVERIFY(people.contains(shell.drawCycle().lastPick()));
        QCOMPARE(lines(event.readFile(u8("抽奖结果.txt"))).size(), 1);
    }

    void designatedNamesEmptyingThePoolKeepTheButtonReady()
    {
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("1")}}, {u8("甲")});
        shell.session().store.setDesignated(1, 1, u8("甲"));
        shell.screen().setMusicSwitch(true);
        choose(shell, u8("一等奖"));
        shell.drawCycle().startStop();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, kEmptyPool);
        QCOMPARE(event.sound.calls.last(), u8("stop"));
        QVERIFY(!shell.drawCycle().时钟_取随机->isActive());
    }

    void musicPlaysOnlyWhenSwitchedOn_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void musicPlaysOnlyWhenSwitchedOn()
    {
        QFETCH(bool, on);
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("1")}}, {u8("甲"), u8("乙")});
        shell.screen().setMusicSwitch(on);
        choose(shell, u8("一等奖"));
        shell.drawCycle().startStop();
        const QString loop = u8("loop:") + event.dir() + u8("/wav/bjyy.mp3");
        QCOMPARE(event.sound.calls.contains(loop), on);
        QCOMPARE(shell.drawCycle().时钟_取随机->interval(), 30);
        shell.drawCycle().startStop();
        QVERIFY(event.sound.calls.contains(u8("stop")));
    }

    // With effects on, the overlay opens after the winner and closes four seconds later; the
    // Stop returns at once. A press closes it sooner, and the next Stop's overlay gets its
    // own four seconds.
    void celebrationOpensAndCloses()
    {
        TestEvent event;
        Shell& shell =
            startEvent(event, {{u8("一等奖"), u8("3")}}, {u8("甲"), u8("乙"), u8("丙"), u8("丁")});
        CountingCelebration fireworks;
        shell.setCelebration(&fireworks);
        DrawCycle& cycle = shell.drawCycle();
        choose(shell, u8("一等奖"));
        drawOnce(shell);
        QCOMPARE(fireworks.opened, 1);
        QVERIFY(fireworks.open);
        QVERIFY(event.desktop.waits.isEmpty());
        QVERIFY(cycle.celebrationTimer->isActive());
        QCOMPARE(cycle.celebrationTimer->interval(), 4000);
        cycle.celebrationTimer->setInterval(20); // restarts it, shorter
        QTRY_COMPARE(fireworks.closed, 1);
        cycle.celebrationTimer->setInterval(4000);

        // The next Start closes the second overlay at once; the third Stop opens its own.
        drawOnce(shell);
        QCOMPARE(fireworks.opened, 2);
        cycle.startStop();
        QCOMPARE(fireworks.closed, 2);
        cycle.startStop();
        QCOMPARE(fireworks.opened, 3);
        QVERIFY(fireworks.open);
        QVERIFY(cycle.celebrationTimer->remainingTime() > 3000);
        QCOMPARE(lines(event.readFile(u8("抽奖结果.txt"))).size(), 3);

        cycle.reenableTick();
        shell.session().store.setDisableEffects(true);
        choose(shell, u8("一等奖"));
        drawOnce(shell);
        QCOMPARE(fireworks.opened, 3);
    }

    // The fireworks keep clear of who won: the announcement's text and the winner's photo
    // frame, in screen coordinates, and only there, so the rest of the screen has stars.
    void celebrationKeepsTheWinnerClear()
    {
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("3")}}, {u8("甲"), u8("乙"), u8("丙")});
        shell.screen().move(40, 30);
        CountingCelebration fireworks;
        shell.setCelebration(&fireworks);
        choose(shell, u8("一等奖"));
        drawOnce(shell);
        QCOMPARE(fireworks.opened, 1);
        const MainScreen& s = shell.screen();
        const auto onScreen = [](const QWidget* widget, int margin) {
            return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())
                .adjusted(-margin, -margin, margin, margin);
        };
        QVERIFY(s.图片框_照片->isVisibleTo(&s));
        const QRegion photo = onScreen(s.图片框_照片, 0);
        QVERIFY((photo - fireworks.keptClear).isEmpty());
        // The rest is the announcement's text: on its line, a few pixels round it (the
        // text of a large font may stand out of the line a little).
        const QRegion text = fireworks.keptClear - onScreen(s.图片框_照片, 8);
        const QRect line = onScreen(s.透明标签_恭喜, 0);
        QVERIFY(text.intersects(line));
        QVERIFY((text - line.adjusted(-12, -line.height(), 12, line.height())).isEmpty());
    }

    // Opening the fireworks can take longer than the cool-down on a busy machine: the
    // cool-down still runs when the program takes input again, so a press that waited
    // behind the Stop (a Space tapped just after the click) cannot start the next roll.
    void coolDownCountsFromTheOpenFireworks()
    {
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("3")}}, {u8("甲"), u8("乙"), u8("丙")});
        CountingCelebration fireworks;
        std::optional<DrawCycle::Phase> phaseOfTheFirstPress;
        fireworks.opening = [&] {
            QTest::qSleep(300);
            QTimer::singleShot(50, &shell.screen(),
                               [&] { phaseOfTheFirstPress = shell.drawCycle().phase(); });
        };
        shell.setCelebration(&fireworks);
        choose(shell, u8("一等奖"));
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        QTRY_VERIFY(phaseOfTheFirstPress.has_value());
        QCOMPARE(phaseOfTheFirstPress, std::optional(DrawCycle::Phase::Cooling));
        QTRY_COMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);
    }

    void choosingATierShowsItsPrizeAndRestartsOrdinals()
    {
        TestEvent event;
        Shell& shell = startEvent(event, {{u8("一等奖"), u8("3")}, {u8("二等奖"), u8("2")}},
                                  {u8("甲"), u8("乙")});
        shell.session().state.nextOrdinal = 3;
        QLineEdit* edit = shell.screen().组合框1->lineEdit();
        edit->setFocus();
        // Typed character by character: only the whole name chooses the tier.
        typeInto(edit, u8("一"));
        typeInto(edit, u8("等"));
        QCOMPARE(shell.session().state.nextOrdinal, 1);
        QCOMPARE(shell.screen().透明标签_奖品名称->text(), u8("一等"));
        QCOMPARE(shell.session().state.tierLimit, 0);
        typeInto(edit, u8("奖"));
        QCOMPARE(shell.session().state.tierLimit, 4);
        QCOMPARE(shell.screen().透明标签_奖品名称->text(), u8("一等奖"));

        // Re-choosing a closed tier warns once and still takes effect.
        shell.session().state.completedCount[1] = 2;
        event.dialogs.messages.clear();
        shell.screen().组合框1->setCurrentIndex(1);
        emit shell.screen().组合框1->activated(1);
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, kClosed);
        QCOMPARE(shell.session().state.tierLimit, 3);
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestDrawCycle)
#include "test_drawcycle.moc"
