// The import command over the scripted platform: what the boxes say and ask, what lands in
// the photo folder, one chance per person whatever the spelling of their photo's name, files
// that hold no photo yet made again, the pool built again with this run's winners kept out,
// a bad roster changing nothing, the reading done while the window keeps handling events,
// "撤销上次导入" through the menu, and a roster dropped on the window.
#include "screen/RosterImport.h"

#include "app/StartUp.h"
#include "data/FileIo.h"
#include "data/Roster.h"
#include "data/Text.h"
#include "data/XlsxReader.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "media/NameCard.h"
#include "media/PictureDecoder.h"
#include "screen/ContextMenu.h"
#include "screen/MainScreen.h"
#include "tests/support/TestEvent.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace pd;
using namespace pd::test;

Q_DECLARE_METATYPE(pd::Problem)

namespace {

QStringList photoFiles(const TestEvent& event)
{
    QStringList files = QDir(event.path(u"photo"_s)).entryList(QDir::Files);
    files.sort();
    return files;
}

QStringList poolOf(Shell& shell)
{
    QStringList pool = shell.session().poolText.split(u"\r\n"_s, Qt::SkipEmptyParts);
    pool.sort();
    return pool;
}

// An event of one tier "一等奖" of five winners, repeats off, photos of 赵一 and 钱二.
void startEvent(TestEvent& event)
{
    event.writeSettings({{u"zbt"_s, {{u"特等奖"_s, u"一等奖"_s}, {u"特等奖人数"_s, u"5"_s}}}});
    event.addPhotos({u"赵一"_s, u"钱二"_s});
    Shell& shell = event.shell();
    shell.start();
    shell.screen().组合框1->setCurrentIndex(0);
    shell.tierChooser().chooseTier(true);
}

// Imports a roster of these lines (UTF-8) and answers the confirmation, if one comes.
void importLines(TestEvent& event, const QString& lines, MessageAnswer answer = MessageAnswer::Ok)
{
    event.writeFile(u"roster.txt"_s, lines.toUtf8());
    event.dialogs.messageAnswers.push_back(answer);
    event.shell().rosterImport().import(event.path(u"roster.txt"_s));
    event.dialogs.messageAnswers.clear();
}

// Runs the menu item of this text, as the operator chooses it.
void chooseMenuItem(Shell& shell, const QString& text)
{
    const std::unique_ptr<QMenu> menu = shell.contextMenu().buildMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            action->trigger();
    }
}

} // namespace

class TestRosterImport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    // After an import, the results workbook names each winner's staff number and department,
    // for people with a photo of their own and people with a card; namesakes are told apart
    // by them.
    void workbookGainsStaffNumbers()
    {
        TestEvent event;
        startEvent(event);
        importLines(event, u"工号,姓名,部门\r\n0101,赵一,销售部\r\n0102,张伟,研发部\r\n"
                           u"0103,张伟,财务部\r\n"_s);
        QCOMPARE(photoFiles(event), (QStringList{u"张伟(研发部).jpg"_s, u"张伟(财务部).jpg"_s,
                                                 u"赵一.jpg"_s, u"钱二.jpg"_s}));
        Shell& shell = event.shell();
        for (int i = 0; i < 4; ++i) {
            shell.drawCycle().startStop();
            shell.drawCycle().pickerTick();
            shell.drawCycle().startStop();
            shell.drawCycle().reenableTick();
        }
        const QByteArray workbook = event.readFile(u"抽奖结果.xlsx"_s);
        const std::optional<QStringList> names = workbookColumn(workbook, u"姓名");
        const std::optional<QStringList> numbers = workbookColumn(workbook, u"工号");
        const std::optional<QStringList> departments = workbookColumn(workbook, u"部门");
        QVERIFY(names && numbers && departments);
        QCOMPARE(names->size(), 4);
        const QHash<QString, std::pair<QString, QString>> expected{
            {u"赵一"_s, {u"0101"_s, u"销售部"_s}},
            {u"张伟(研发部)"_s, {u"0102"_s, u"研发部"_s}},
            {u"张伟(财务部)"_s, {u"0103"_s, u"财务部"_s}},
            {u"钱二"_s, {QString(), QString()}}};
        for (qsizetype i = 0; i < names->size(); ++i) {
            QVERIFY2(expected.contains(names->at(i)), qPrintable(names->at(i)));
            QCOMPARE(std::pair(numbers->at(i), departments->at(i)), expected.value(names->at(i)));
        }
    }

    // The roster's every column goes to the participants table beside the results (one that
    // Excel opens, a cell that looks like a formula kept as text); a tier limited to a
    // department draws only from it, 参与 = 否 keeps a person out, a photo without a roster
    // entry is in no group, and a tier whose rules leave nobody says which rule it is.
    void tiersDrawOnlyWhoMayWin()
    {
        TestEvent event;
        startEvent(event); // photos of 赵一 and 钱二, who has no roster entry
        importLines(event, u"工号,姓名,部门,职级,参与\r\n0101,赵一,销售部,=1+1,是\r\n"
                           u"0102,孙三,研发部,P5,\r\n0103,李四,研发部,P6,否\r\n"
                           u"0104,周五,销售部,P7,\r\n"_s);
        const QByteArray table = event.readFile(u"参加者名单.csv"_s);
        QVERIFY(table.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(table.sliced(3));
        QVERIFY2(text.startsWith(u"姓名,工号,部门,职级,参与\r\n"_s), qPrintable(text));
        QVERIFY2(text.contains(u"赵一,0101,销售部,'=1+1,是\r\n"_s), qPrintable(text));
        QVERIFY2(text.contains(u"李四,0103,研发部,P6,否\r\n"_s), qPrintable(text));

        Shell& shell = event.shell();
        TierStore& store = shell.session().store;
        store.setOnly(1, u"研发部"_s);
        // Of 研发部, 李四 said no: only 孙三 may win.
        QSet<QString> won;
        for (int i = 0; i < 3; ++i) {
            shell.drawCycle().startStop();
            shell.drawCycle().pickerTick();
            shell.drawCycle().startStop();
            shell.drawCycle().reenableTick();
        }
        for (const Announcement& a : shell.session().results.standing())
            won.insert(a.name);
        QCOMPARE(won, QSet<QString>{u"孙三"_s});
        QVERIFY2(event.dialogs.messages.last().text.contains(u"只在“研发部”中抽取"_s),
                 qPrintable(event.dialogs.messages.last().text));

        // Left out: 销售部. 钱二 (no roster entry) and nobody else may still win.
        store.setOnly(1, QString());
        store.setExcept(1, u"销售部、研发部"_s);
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        shell.drawCycle().reenableTick();
        QCOMPARE(shell.session().results.standing().last().name, u"钱二"_s);
        shell.drawCycle().startStop();
        QVERIFY2(event.dialogs.messages.last().text.contains(u"排除的“销售部、研发部”"_s),
                 qPrintable(event.dialogs.messages.last().text));
    }

    // The sentence holds what the operator acts on: the file, the limit, the row.
    void problemSentences_data()
    {
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QStringList>("said");
        using Code = Problem::Code;
        const QString path = u"C:/活动/名单.csv"_s;
        const QString shown = QDir::toNativeSeparators(path);
        QTest::newRow("missing") << problemOf(Code::FileMissing, path)
                                 << QStringList{u"找不到名单文件"_s, shown};
        QTest::newRow("too large") << problemOf(Code::FileTooLarge, path, kLargestRosterBytes)
                                   << QStringList{u"超过 64 MB"_s, shown};
        QTest::newRow("too many cells") << problemOf(Code::TooManyCells, QString(), 10'000'000, 334)
                                        << QStringList{u"第 334 行"_s, u"10000000 个单元格"_s};
        QTest::newRow("no names") << problemOf(Code::NoNames) << QStringList{u"“姓名”"_s};
    }
    void problemSentences()
    {
        QFETCH(Problem, problem);
        QFETCH(QStringList, said);
        const QString text = RosterImport::problemText(problem);
        for (const QString& part : said)
            QVERIFY2(text.contains(part), qPrintable(text));
    }

    // Photos added now count from the next start: the operator hears so before the folder opens.
    void openPhotoFolderReminds()
    {
        TestEvent event;
        startEvent(event);
        event.dialogs.messages.clear();
        event.shell().rosterImport().openPhotoFolder();
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, u"若增加新的抽奖照片，请将程序退出并重新运行！"_s);
        QCOMPARE(event.dialogs.messages[0].caption, u"请注意"_s);
        QCOMPARE(event.desktop.opened, QStringList{event.path(u"photo"_s)});
    }

    // A draw, then the import: the operator is asked first, the winner stays out of the pool
    // built again, the cards are in it, and the operator reads what was made.
    void importMakesCardsAndKeepsWinnersOut()
    {
        TestEvent event;
        startEvent(event);
        Shell& shell = event.shell();
        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        const QString winner = shell.drawCycle().lastPick();
        QVERIFY(winner == u"赵一" || winner == u"钱二");

        event.writeFile(u"名单.csv"_s, toLocal8(u"姓名,部门\r\n赵一,销售部\r\n钱二,研发部\r\n"
                                                u"孙三,研发部\r\n李四,\r\n,后勤部\r\n"_s));
        event.dialogs.messages.clear();
        event.dialogs.fileAnswers.push_back(event.path(u"名单.csv"_s));
        shell.rosterImport().chooseAndImport();

        QCOMPARE(event.dialogs.fileFilters.last(), u"名单文件|*.xlsx;*.csv;*.txt"_s);
        QCOMPARE(event.dialogs.messages.size(), 2);
        QCOMPARE(event.dialogs.messages[0].text,
                 u"将生成 2 张名片：孙三、李四\r\n已有照片 2 人，跳过 1 行。\r\n确定生成吗？"_s);
        QCOMPARE(event.dialogs.messages[0].style, MessageStyle::OkCancel);
        QCOMPARE(event.dialogs.messages[1].text, u"已生成 2 张名片，已有照片 2 人，跳过 1 行"_s);
        QCOMPARE(photoFiles(event),
                 (QStringList{u"孙三.jpg"_s, u"李四.jpg"_s, u"赵一.jpg"_s, u"钱二.jpg"_s}));
        QStringList expected = {u"孙三"_s, u"李四"_s, u"赵一"_s, u"钱二"_s};
        expected.removeOne(winner);
        QCOMPARE(poolOf(shell), expected);
        // The participant list follows the folder.
        QCOMPARE(
            fromLocal8(event.readFile(u"title.txt"_s)).split(u"\r\n"_s, Qt::SkipEmptyParts).size(),
            4);

        // Importing it again asks nothing, makes nothing and changes nothing.
        event.dialogs.fileAnswers.push_back(event.path(u"名单.csv"_s));
        shell.rosterImport().chooseAndImport();
        QCOMPARE(event.dialogs.messages.size(), 3);
        QCOMPARE(event.dialogs.messages.last().text,
                 u"已生成 0 张名片，已有照片 4 人，跳过 1 行"_s);
        QCOMPARE(poolOf(shell), expected);
    }

    // A file that is no roster: one clear box, the folder and the pool as they were.
    void badRosterChangesNothing()
    {
        TestEvent event;
        startEvent(event);
        Shell& shell = event.shell();
        const QStringList pool = poolOf(shell);
        event.writeFile(u"名单.csv"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        event.dialogs.messages.clear();
        shell.rosterImport().import(event.path(u"名单.csv"_s));
        QCOMPARE(event.dialogs.messages.size(), 1);
        QVERIFY(event.dialogs.messages[0].text.contains(u"不是文本名单"_s));
        QVERIFY(event.dialogs.messages[0].text.contains(u"照片文件夹没有改动"_s));
        QCOMPARE(event.dialogs.messages[0].style, MessageStyle::OkError);
        QCOMPARE(photoFiles(event), (QStringList{u"赵一.jpg"_s, u"钱二.jpg"_s}));
        QCOMPARE(poolOf(shell), pool);
    }

    // A roster larger than the old generator reached: no warning, only the question; Cancel
    // there makes nothing, OK makes cards until the operator cancels.
    void askedFirstAndCancelledAnyTime()
    {
        TestEvent event;
        startEvent(event);
        Shell& shell = event.shell();
        QString roster = u"name\n"_s;
        for (int i = 0; i < 40'000; ++i)
            roster += u"P%1\n"_s.arg(i);
        event.dialogs.messages.clear();
        importLines(event, roster, MessageAnswer::Cancel);
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(
            event.dialogs.messages[0].text,
            u"将生成 40000 张名片：P0、P1、P2……\r\n已有照片 0 人，跳过 0 行。\r\n确定生成吗？"_s);
        QCOMPARE(photoFiles(event).size(), 2);

        int reports = 0;
        shell.rosterImport().progress = [&reports](int done, int total) {
            ++reports;
            return !(done == 3 && total == 40'000);
        };
        importLines(event, roster);
        QCOMPARE(reports, 4);
        QCOMPARE(photoFiles(event).size(), 5);
        QVERIFY(event.dialogs.messages.last().text.startsWith(u"已取消"_s));
        QVERIFY(event.dialogs.messages.last().text.contains(u"已生成 3 张名片"_s));
        QCOMPARE(poolOf(shell).size(), 5);
    }

    // Whatever the spelling of a photo's name, its person gets no card; namesakes beside a
    // plain photo get none either and the box says why; .jpeg photos count, and pictures the
    // draw does not use are named.
    void onePersonOneChance()
    {
        TestEvent event;
        event.addPhotos({u"Zoe\u0308"_s, u"王芳"_s, u"张伟"_s, u"孙三"_s});
        QVERIFY(QFile::rename(event.path(u"photo/孙三.jpg"_s), event.path(u"photo/孙三.jpeg"_s)));
        event.writeFile(u"photo/合影.png"_s, "png");
        event.writeFile(u"photo/年会.HEIC"_s, "heic");
        startEvent(event);
        Shell& shell = event.shell();
        event.dialogs.messages.clear();
        importLines(event, u"姓名,部门\nZoë,\n王　芳,\n张伟,销售部\n张伟,研发部\n孙三,\n李四,\n"_s);
        QCOMPARE(event.dialogs.messages.size(), 2);
        QCOMPARE(event.dialogs.messages[0].text,
                 u"将生成 1 张名片：李四\r\n已有照片 3 人，跳过 0 行。\r\n"
                 u"同名的“张伟”有 2 人，照片文件夹里只有一张 张伟.jpg，没有为他们生成名片：请把这张"
                 u"照片改名以区分，例如 张伟(销售部).jpg，再导入一次。\r\n"
                 u"photo 文件夹里有 2 张图片不参加抽奖（只用 .jpg 和 .jpeg 照片）：合影.png、年会."
                 u"HEIC\r\n确定生成吗？"_s);
        QCOMPARE(poolOf(shell), (QStringList{u"Zoë"_s, u"孙三"_s, u"张伟"_s, u"李四"_s, u"王芳"_s,
                                             u"赵一"_s, u"钱二"_s}));
    }

    // An empty photo file and a card cut short by a power cut are made again; a camera photo
    // cut short is someone's photo and stays as it is.
    void filesWithoutAPhotoAreMadeAgain()
    {
        TestEvent event;
        event.addPhotos({u"赵六"_s});
        const QByteArray damaged = event.readFile(u"photo/赵六.jpg"_s).first(500);
        event.writeFile(u"photo/赵六.jpg"_s, damaged);
        event.writeFile(u"photo/李四.jpg"_s, {});
        const QByteArray card = NameCardMaker().jpeg(u"王五"_s, {});
        event.writeFile(u"photo/王五.jpg"_s, card.first(card.size() / 2));
        startEvent(event);
        event.dialogs.messages.clear();
        importLines(event, u"李四\n王五\n赵六\n"_s);
        QCOMPARE(event.dialogs.messages[0].text,
                 u"将生成 2 张名片：李四、王五\r\n已有照片 1 人，跳过 0 行。\r\n确定生成吗？"_s);
        QCOMPARE(event.dialogs.messages[1].text, u"已生成 2 张名片，已有照片 1 人，跳过 0 行"_s);
        for (const QString& name : {u"李四"_s, u"王五"_s})
            QCOMPARE(decodePicture(event.readFile(u"photo/"_s + name + u".jpg"_s)).size(),
                     QSize(600, 800));
        QCOMPARE(event.readFile(u"photo/赵六.jpg"_s), damaged);
    }

    // The roster is read while the window goes on handling its events, under a progress
    // dialog from the start.
    void readsWhileTheWindowGoesOn()
    {
        TestEvent event;
        startEvent(event);
        QString roster;
        for (int i = 0; i < 200'000; ++i)
            roster += u"P%1\n"_s.arg(i);
        bool importing = true;
        bool handledMeanwhile = false;
        QString shown;
        QTimer::singleShot(0, [&] {
            handledMeanwhile = importing;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->isVisible())
                    shown = dialog->labelText();
            }
        });
        event.dialogs.messages.clear();
        importLines(event, roster, MessageAnswer::Cancel);
        importing = false;
        QVERIFY(handledMeanwhile);
        QCOMPARE(shown, u"正在读取名单…"_s);
        QVERIFY(event.dialogs.messages[0].text.startsWith(u"将生成 200000 张名片"_s));
        QCOMPARE(photoFiles(event).size(), 2);
    }

    // "撤销上次导入" removes the cards of the last import that are as it made them, and
    // rebuilds the pool; refused while photos roll; nothing to undo is said.
    void undoRemovesWhatTheLastImportMade()
    {
        TestEvent event;
        startEvent(event);
        Shell& shell = event.shell();
        importLines(event, u"孙三\n李四\n"_s);
        importLines(event, u"王五\n周八\n吴九\n"_s);
        // The operator put a real photo in the place of one card since.
        QVERIFY(
            writeWholeFile(event.path(u"photo/周八.jpg"_s), event.readFile(u"photo/赵一.jpg"_s)));

        shell.drawCycle().startStop();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Rolling);
        event.dialogs.messages.clear();
        chooseMenuItem(shell, u"撤销上次导入"_s);
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, u"正在抽奖。请先停止抽奖，再撤销上次导入。"_s);
        QCOMPARE(photoFiles(event).size(), 7);
        shell.drawCycle().startStop();
        const QString winner = shell.drawCycle().lastPick();
        QTRY_VERIFY(shell.drawCycle().phase() == DrawCycle::Phase::Idle);

        chooseMenuItem(shell, u"撤销上次导入"_s);
        QCOMPARE(
            event.dialogs.messages.last().text,
            u"已撤销上次导入：删除了 2 张名片。\r\n1 张名片在导入后被改动或替换，没有删除。"_s);
        QCOMPARE(photoFiles(event), (QStringList{u"周八.jpg"_s, u"孙三.jpg"_s, u"李四.jpg"_s,
                                                 u"赵一.jpg"_s, u"钱二.jpg"_s}));
        QStringList expected = {u"周八"_s, u"孙三"_s, u"李四"_s, u"赵一"_s, u"钱二"_s};
        expected.removeOne(winner);
        QCOMPARE(poolOf(shell), expected);

        chooseMenuItem(shell, u"撤销上次导入"_s);
        QCOMPARE(event.dialogs.messages.last().text, u"没有可以撤销的导入。"_s);
        QCOMPARE(photoFiles(event).size(), 5);
    }

    // With nobody in the photo folder the screen says how to add people, in the band the
    // photo frame uses; an import takes the note away, and undoing the only import brings it
    // back. Once someone has won, an emptied pool is not "nobody".
    void noteOnHowToAddPeople()
    {
        TestEvent event;
        event.writeSettings({{u"zbt"_s, {{u"特等奖"_s, u"一等奖"_s}, {u"特等奖人数"_s, u"1"_s}}}});
        Shell& shell = event.shell();
        shell.start();
        MainScreen& screen = shell.screen();
        QVERIFY(screen.isPeopleHintShown());
        const auto* note = screen.findChild<QLabel*>(u"peopleHint"_s);
        QVERIFY(note);
        QVERIFY(note->text().contains(u"photo 文件夹"_s) && note->text().contains(u"导入名单…"_s));
        QVERIFY(note->y() >= screen.透明标签_副标题->geometry().bottom());
        QVERIFY(note->geometry().bottom() < screen.超级按钮->y());

        importLines(event, u"孙三\n"_s);
        QVERIFY(!screen.isPeopleHintShown());
        chooseMenuItem(shell, u"撤销上次导入"_s);
        QVERIFY(screen.isPeopleHintShown());

        importLines(event, u"孙三\n"_s);
        screen.组合框1->setCurrentIndex(0);
        shell.tierChooser().chooseTier(true);
        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        QTRY_VERIFY(shell.drawCycle().phase() == DrawCycle::Phase::Idle);
        QVERIFY(shell.session().poolText.isEmpty());
        shell.startUp().startUp();
        QVERIFY(!screen.isPeopleHintShown());
    }

    // A roster dropped on the main window is imported once the drop is over.
    void droppedRosterIsImported()
    {
        TestEvent event;
        startEvent(event);
        Shell& shell = event.shell();
        event.writeFile(u"list.txt"_s, u"孙三\n"_s.toUtf8());
        event.dialogs.messages.clear();
        MainScreen& screen = shell.screen();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(event.path(u"list.txt"_s))});
        const QPoint middle(screen.width() / 2, 20);
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&screen, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&screen, &drop);
        QVERIFY(event.dialogs.messages.isEmpty()); // not inside the drop
        QTRY_COMPARE(event.dialogs.messages.size(), 2);
        QCOMPARE(event.dialogs.messages[1].text, u"已生成 1 张名片，已有照片 0 人，跳过 0 行"_s);
        QVERIFY(poolOf(shell).contains(u"孙三"_s));
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestRosterImport)
#include "test_rosterimport.moc"
