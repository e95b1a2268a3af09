/*
 * Checks the settings panel as it lives inside a Shell built by TestEvent. The panel must match
 * the designed geometry, and its boxes must edit the session's TierStore as each key is typed.
 * Save must write the settings file in a fixed key order and run start-up again, while the
 * eligibility dialog, the disable-effects box, the browse buttons and dragging have their own
 * cases. Before each test, init makes a fresh temporary directory the working directory. Message
 * boxes and file dialogs are recorded in event.dialogs rather than shown, so the tests can inspect
 * them.
 */
#include "settings/ui/EligibilityDialog.h"
#include "settings/ui/SettingsPanel.h"

#include "app/StartUp.h"
#include "data/Text.h"
#include "media/Celebration.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace pd;
using namespace pd::test;

namespace {
// Stands in for the real overlay so a test can see whether disabling effects closes it and how
// many times.
class FakeCelebration final : public Celebration
{
public:
    void OpenOverlay() override { open = true; }
    void CloseOverlay() override
    {
        open = false;
        ++closes;
    }
    bool IsOverlayOpen() const override { return open; }
    bool open = false;
    int closes = 0;
};

// The lines of the settings file, decoded.
QStringList settingsLines(const TestEvent& event)
{
    // Empty parts are skipped, so the file's closing CR LF adds no blank entry.
    return fromLocal8(event.readFile(u8("peizhi.a"))).split(u8("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

class TestSettingsPanel : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test. Replacing m_cwd drops the previous directory, and files such as
    // cjini.txt, opened relative to the current directory, land in the new one.
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    // After start-up the panel is a child of the main screen, at its designed place and still
    // hidden. 标签8 is the panel's close mark.
    void panelStandsWhereDesignedAndHidden()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        QCOMPARE(p.parentWidget(), &shell.screen());
        QCOMPARE(p.geometry(), QRect(328, 176, 280, 376));
        QVERIFY(p.isHidden());
        QCOMPARE(p.标签8->geometry(), QRect(252, 2, 24, 18));
        QCOMPARE(p.标签8->text(), u8("メ"));
        QCOMPARE(p.分组框1->geometry(), QRect(2, 22, 276, 353));
        QCOMPARE(p.分组框1->title(), u8("设置"));
        QCOMPARE(p.编辑框_照片图片宽->geometry(), QRect(155, 240, 27, 20));
        QCOMPARE(p.编辑框_照片图片高->geometry(), QRect(197, 240, 27, 20));
        QCOMPARE(p.编辑框_滚动速度->geometry(), QRect(186, 260, 47, 23));
        QCOMPARE(p.选择框_是否允许重复抽奖->geometry(), QRect(9, 284, 227, 21));
        QCOMPARE(p.选择框_禁用特效->geometry(), QRect(9, 305, 254, 16));
        QCOMPARE(p.按钮_保存->geometry(), QRect(73, 326, 107, 24));
        QCOMPARE(p.按钮_保存->text(), u8("保存"));
    }

    // The row tops are not evenly spaced, so each tier's y comes from this table.
    void tierRowsStandOnTheirLines_data()
    {
        QTest::addColumn<int>("tier");
        QTest::addColumn<int>("y");
        const int tops[] = {34, 62, 88, 114, 141, 167, 191, 217};
        for (int n = 1; n <= 8; ++n)
            QTest::newRow(qPrintable(QString::number(n))) << n << tops[n - 1];
    }

    // The shell is never started here, so the boxes show what the panel builds before start-up.
    void tierRowsStandOnTheirLines()
    {
        QFETCH(int, tier);
        QFETCH(int, y);
        TestEvent event;
        Shell& shell = event.shell();
        SettingsPanel& p = shell.settingsPanel();
        const size_t i = size_t(tier - 1);
        const QString n = QString::number(tier);
        const auto box = [&p](const QString& name) { return p.findChild<QLineEdit*>(name); };

        QCOMPARE(box(u8("编辑框_奖项") + n)->geometry(), QRect(10, y, 60, 20));
        // The count shares its column with the winners per press.
        QCOMPARE(box(u8("编辑框_奖项人数") + n)->geometry(), QRect(79, y, 31, 20));
        QCOMPARE(box(u8("编辑框_每次人数") + n)->geometry(), QRect(111, y, 30, 20));
        QCOMPARE(box(u8("编辑框_减速秒数") + n)->geometry(), QRect(143, y, 27, 20));
        QCOMPARE(box(u8("编辑框_奖项%1图片").arg(n))->geometry(), QRect(177, y, 60, 20));
        // Tier 7's browse button sits one pixel further right than the others.
        QCOMPARE(p.browseButtons[i]->geometry(), QRect(tier == 7 ? 241 : 240, y, 25, 20));
        QCOMPARE(p.browseButtons[i]->text(), u8("《"));
        // The designated-winner boxes exist beyond the group's visible width.
        QCOMPARE(box(u8("编辑框_中奖人") + n)->geometry(), QRect(284, y, 60, 20));
        QCOMPARE(box(u8("编辑框_中奖人") + n + n)->geometry(), QRect(350, y, 60, 20));
        QCOMPARE(box(u8("编辑框_中奖人") + n + n + n)->geometry(), QRect(414, y, 60, 20));
        // The first designated box starts at or past the group's width, so it lies outside the
        // visible part of the group.
        QVERIFY(box(u8("编辑框_中奖人") + n)->x() >= p.分组框1->width());
        // Before start-up the name and picture boxes hold the design names.
        QCOMPARE(p.tierNameBoxes[i]->text(), tierDesignName(tier));
        QCOMPARE(p.pictureBoxes[i]->text(), tierDesignName(tier));
        QVERIFY(p.winnerCountBoxes[i]->text().isEmpty());
        // Tab stops: name, count, winners per press and the landing only.
        QVERIFY(p.tierNameBoxes[i]->focusPolicy() & Qt::TabFocus);
        QVERIFY(p.winnerCountBoxes[i]->focusPolicy() & Qt::TabFocus);
        QVERIFY(p.perPressBoxes[i]->focusPolicy() & Qt::TabFocus);
        QVERIFY(p.landingBoxes[i]->focusPolicy() & Qt::TabFocus);
        QVERIFY(!(p.pictureBoxes[i]->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(p.browseButtons[i]->focusPolicy() & Qt::TabFocus));
    }

    // The file sets four values, and start-up must carry each of them through the store into its
    // box.
    void boxesAreTheTierStore()
    {
        TestEvent event;
        event.writeSettings({{u8("zbt"),
                              {{u8("特等奖"), u8("头奖")},
                               {u8("一等奖人数"), u8("5")},
                               {u8("照片图片宽"), u8("320")},
                               {u8("是否允许重复"), u8("真")}}}});
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        TierStore& store = shell.session().store;
        // Start-up fills the store, and the boxes show it.
        QCOMPARE(p.tierNameBoxes[0]->text(), u8("头奖"));
        QCOMPARE(p.winnerCountBoxes[1]->text(), u8("5"));
        QCOMPARE(p.编辑框_照片图片宽->text(), u8("320"));
        QVERIFY(p.选择框_是否允许重复抽奖->isChecked());

        // Each keystroke acts on the draw at once, before any Save.
        p.show();
        p.winnerCountBoxes[0]->setFocus();
        QTest::keyClicks(p.winnerCountBoxes[0], "12");
        QCOMPARE(store.winnerCount(1), u8("12"));
        QTest::keyClicks(p.编辑框_滚动速度, "5");
        // After start-up the speed box holds "30" with the cursor at its end, so typing "5" gives
        // "305", and the store takes that at once.
        QCOMPARE(store.rollSpeed(), u8("305"));
        QTest::mouseClick(p.选择框_是否允许重复抽奖, Qt::LeftButton);
        QVERIFY(!store.allowRepeats());

        // The close mark hides the panel and keeps the typing; nothing is written.
        const QByteArray file = event.readFile(u8("peizhi.a"));
        QTest::mousePress(p.标签8, Qt::LeftButton);
        QVERIFY(p.isHidden());
        // The file bytes are captured before the close mark is pressed, and comparing them
        // afterwards shows the hide wrote nothing.
        QCOMPARE(event.readFile(u8("peizhi.a")), file);
        QCOMPARE(p.winnerCountBoxes[0]->text(), u8("12"));
    }

    // The per-tier numbers beyond the design's (winners per press, the landing's seconds):
    // read into the boxes, bounded as typed, and written after the design's keys only for a
    // tier that uses them or whose key the file holds already.
    void perTierNumbersAreReadAndWritten_data()
    {
        // most and least are the bounds the box allows, as text, so they can be typed and compared
        // with the saved lines.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("most");
        QTest::addColumn<QString>("least");
        QTest::newRow("winners per press") << u8("每次人数") << u8("100") << u8("1");
        QTest::newRow("landing seconds") << u8("减速秒数") << u8("10") << u8("0");
    }
    void perTierNumbersAreReadAndWritten()
    {
        QFETCH(QString, key);
        QFETCH(QString, most);
        QFETCH(QString, least);
        TestEvent event;
        event.writeSettings(
            {{u8("zbt"), {{u8("特等奖") + key, u8("5")}, {u8("一等奖人数"), u8("300")}}}});
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        // Both columns share one test body: the key name picks which box array is under test.
        const auto& boxes = key == u8("每次人数") ? p.perPressBoxes : p.landingBoxes;
        QCOMPARE(boxes[0]->text(), u8("5"));
        QVERIFY(boxes[1]->text().isEmpty());
        p.show();
        boxes[1]->setFocus();
        QTest::keyClicks(boxes[1], most);
        const TierStore& store = shell.session().store;
        QCOMPARE(key == u8("每次人数") ? store.batchSize(2) : store.landingSeconds(2),
                 most.toInt());
        // The box takes no number above the most.
        QTest::keyClicks(boxes[1], "0");
        // Typing "0" after "100" (or "10") would exceed the most, so the box keeps its text.
        QCOMPARE(boxes[1]->text(), most);
        boxes[0]->selectAll();
        QTest::keyClicks(boxes[0], least);
        QTest::mouseClick(p.按钮_保存, Qt::LeftButton);
        const QStringList lines = settingsLines(event);
        QVERIFY(lines.contains(u8("特等奖") + key + u8("=") + least));
        QVERIFY(lines.contains(u8("一等奖") + key + u8("=") + most));
        QCOMPARE(lines.filter(key).size(), 2);
        // The tier-2 key must come after "照片图片高=400", the last of the design's keys.
        QVERIFY(lines.indexOf(u8("一等奖") + key + u8("=") + most) >
                lines.indexOf(u8("照片图片高=400")));
    }

    // "抽奖范围…": the dialog lists the roster's groups of the chosen column; OK puts the rules
    // into the panel's fields, Save writes them only for the tier that uses them, and the
    // participants' groups follow the chosen column at once.
    void eligibilityIsSetAndSaved()
    {
        // Only the first tier has a name and a count, so only tier 1 uses the eligibility rules.
        TestEvent event;
        event.writeSettings({{u8("zbt"), {{u8("特等奖"), u8("A")}, {u8("特等奖人数"), u8("3")}}}});
        // The roster is UTF-8 with a byte-order mark. Its second column, 部门, has 研发部 twice and 销售部
        // once.
        event.writeFile(u8("参加者名单.csv"),
                        "\xEF\xBB\xBF" + u8("姓名,部门,职级\r\n张三,销售部,P5\r\n李四,研发部,P6\r\n"
                                            "王五,研发部,P6\r\n")
                                             .toUtf8());
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        p.show();
        QString listed;
        // The dialog runs modally, so the mouse click below does not return until it closes. The
        // zero-time timer queues this code to run inside the dialog's event loop. The groups label
        // is read before the column changes, so it still lists the 部门 groups.
        QTimer::singleShot(0, &p, [&listed] {
            auto* dialog = qobject_cast<EligibilityDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            listed = dialog->groupsLabel->text();
            dialog->columnBox->setCurrentText(u8("职级"));
            dialog->onlyBoxes[0]->setText(u8("P6"));
            // The except box holds only a blank. The saved file later has no "排除" line, so a blank
            // rule counts as no rule.
            dialog->exceptBoxes[0]->setText(u8(" "));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QTest::mouseClick(p.按钮_抽奖范围, Qt::LeftButton);
        QCOMPARE(listed, u8("分组：研发部（2人）、销售部（1人）"));
        const TierStore& store = shell.session().store;
        QCOMPARE(store.only(1), u8("P6"));
        QCOMPARE(store.groupColumn(), u8("职级"));
        // The participants' groups are rebuilt from the 职级 column as soon as OK is pressed, before
        // Save.
        QCOMPARE(shell.session().state.groups.value(nameKey(u8("李四"))).group, u8("P6"));
        QTest::mouseClick(p.按钮_保存, Qt::LeftButton);
        const QStringList lines = settingsLines(event);
        QVERIFY(lines.contains(u8("特等奖限定=P6")));
        QVERIFY(lines.contains(u8("分组依据=职级")));
        QCOMPARE(lines.filter(u8("排除")).size(), 0);
        QCOMPARE(lines.filter(u8("限定")).size(), 1);
    }

    // The file holds only the designated key "a". Everything else in the expected list comes from
    // the store as it stands when Save is pressed.
    void saveWritesTheKeysInOrderAndRebuilds()
    {
        TestEvent event;
        event.writeSettings({{u8("zbt"), {{u8("a"), u8("Qm4Z")}}}});
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        TierStore& store = shell.session().store;
        // Tiers 1 and 3 get names and tier 2 only a picture, so the chooser after the rebuild must
        // list just the two named tiers.
        store.setName(1, u8("头奖"));
        store.setWinnerCount(1, u8("1"));
        store.setName(3, u8("三等"));
        store.setPicturePath(2, u8("/no/such/picture.jpg"));
        store.setRollSpeed(u8("45.9"));
        // Setting the ordinal to 4 lets the test see start-up reset it to 1.
        shell.session().state.nextOrdinal = 4;
        p.show();

        QTest::mouseClick(p.按钮_保存, Qt::LeftButton);

        // The designated winner "a" is never rewritten; "界面大小" keeps its place.
        QStringList expected{u8("[zbt]"), u8("a=Qm4Z"), u8("界面大小=全屏")};
        for (int n = 1; n <= 8; ++n)
            expected << tierDesignName(n) + u8("人数=") + store.winnerCount(n);
        expected << u8("滚动速度=45.9");
        for (int n = 1; n <= 8; ++n)
            expected << tierDesignName(n) + u8("=") + store.name(n);
        for (int n = 1; n <= 8; ++n)
            expected << u8("奖项%1图片=").arg(n) + store.picturePath(n);
        expected << u8("是否允许重复=假") << u8("照片图片宽=500") << u8("照片图片高=400");
        const QStringList lines = settingsLines(event);
        // QCOMPARE on the whole list checks every key and its exact order, not just that each key
        // is present.
        QCOMPARE(lines, expected);
        // Written as the boxes hold them, empty ones included.
        for (const char* line :
             {"特等奖人数=1", "一等奖=", "一等奖人数=", "奖项2图片=/no/such/picture.jpg"})
            QVERIFY2(lines.contains(u8(line)), line);

        QVERIFY(p.isHidden());
        MainScreen& s = shell.screen();
        QCOMPARE(s.组合框1->count(), 2);
        QCOMPARE(s.组合框1->itemText(0), u8("头奖"));
        QCOMPARE(s.组合框1->itemText(1), u8("三等"));
        QCOMPARE(s.chooserText(), QString());
        // Start-up ran again: ordinals restart and the rolling speed is taken up.
        QCOMPARE(shell.session().state.nextOrdinal, 1);
        // A speed of "45.9" becomes a 45 ms roll period: the fraction is cut.
        QCOMPARE(shell.session().state.rollPeriodMs, 45);
        // Exactly one message is expected, the report that saving is done.
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages.last().text,
                 u8("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
        QCOMPARE(event.dialogs.messages.last().caption, u8("信息："));
    }

    void saveReportsAfterTheCompanyTitleMessage()
    {
        // An empty cjini.txt in the working directory makes start-up show the company-title
        // message. Save runs start-up again, so that message comes before Save's own report.
        QFile title(QDir::current().filePath(u8("cjini.txt")));
        QVERIFY(title.open(QIODevice::WriteOnly));
        title.close();
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        // The start-up messages are cleared first, so the two counted afterwards come from save()
        // alone.
        event.dialogs.messages.clear();

        shell.settingsPanel().save();

        QCOMPARE(event.dialogs.messages.size(), 2);
        QCOMPARE(event.dialogs.messages.at(0).text, u8("请写入公司名称"));
        QCOMPARE(event.dialogs.messages.at(1).text,
                 u8("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
    }

    // The checkbox is written to the file at once, without Save, and the overlay is closed only if
    // it is open.
    void disableEffectsIsStoredAtOnceAndClosesTheOverlay()
    {
        TestEvent event;
        Shell& shell = event.shell();
        FakeCelebration celebration;
        shell.setCelebration(&celebration);
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        p.show();
        // The overlay is marked open by hand, as if a celebration were showing when the box is
        // ticked.
        celebration.open = true;

        QTest::mouseClick(p.选择框_禁用特效, Qt::LeftButton);
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"禁用特效"), u8("真"));
        QVERIFY(shell.session().store.disableEffects());
        QCOMPARE(celebration.closes, 1);

        QTest::mouseClick(p.选择框_禁用特效, Qt::LeftButton);
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"禁用特效"), u8("假"));
        // Not open any more: nothing to close.
        QCOMPARE(celebration.closes, 1);
    }

    void browseSetsThePicturePath()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        p.show();
        // The file dialog gives answers in queue order: a path for the first click, then a cancel
        // for the second. The cancel leaves the first path in place.
        event.dialogs.fileAnswers.push_back(u8("/event/奖品/电视.jpg"));
        event.dialogs.fileAnswers.push_back(std::nullopt);

        // browseButtons[6] is tier 7, so the path shows in pictureBoxes[6] and in the store as
        // picturePath(7).
        QTest::mouseClick(p.browseButtons[6], Qt::LeftButton);
        QTest::mouseClick(p.browseButtons[6], Qt::LeftButton);

        QCOMPARE(event.dialogs.fileFilters,
                 (QStringList{u8("图形文件(*.jpg)|*.jpg"), u8("图形文件(*.jpg)|*.jpg")}));
        QCOMPARE(p.pictureBoxes[6]->text(), u8("/event/奖品/电视.jpg"));
        QCOMPARE(shell.session().store.picturePath(7), u8("/event/奖品/电视.jpg"));
        // Browsing updates only the box and the store, and the file gets the path only on Save.
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"奖项7图片"), QString());
    }

    // A press inside the group belongs to its controls and does not move the panel. A press on the
    // panel's own strip above the group, at y 10 when the group starts at y 22, drags the panel by
    // the mouse's movement: from (100, 10) to (160, 50) moves it by (60, 40).
    void panelIsDraggedByItsOwnSurfaceOnly()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        SettingsPanel& p = shell.settingsPanel();
        p.show();
        const QPoint origin = p.pos();

        // Inside the group: its controls' business.
        QTest::mousePress(p.分组框1, Qt::LeftButton, {}, {100, 200});
        QTest::mouseMove(p.分组框1, {150, 260});
        QTest::mouseRelease(p.分组框1, Qt::LeftButton, {}, {150, 260});
        QCOMPARE(p.pos(), origin);

        QTest::mousePress(&p, Qt::LeftButton, {}, {100, 10});
        QTest::mouseMove(&p, {160, 50});
        QTest::mouseRelease(&p, Qt::LeftButton, {}, {160, 50});
        QCOMPARE(p.pos(), origin + QPoint(60, 40));
        // Never stored.
        QVERIFY(shell.session().settings.readKey(u"zweizhi", u"外形框1左边").isEmpty());
    }

private:
    // init replaces this before every test.
    std::unique_ptr<QTemporaryDir> m_cwd;
};

// The panel tests create widgets, so they need the full application rather than the GUI-less main.
QTEST_MAIN(TestSettingsPanel)
#include "test_settingspanel.moc"
