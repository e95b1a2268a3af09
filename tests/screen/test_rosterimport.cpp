// The import command over the scripted platform: what the box says, what lands in the photo
// folder, the pool built again with this run's winners kept out, a bad roster changing
// nothing, the warning past 32,768 people, and a roster dropped on the window.
#include "screen/RosterImport.h"

#include "app/MainScreen.h"
#include "data/Text.h"
#include "draw/DrawCycle.h"
#include "draw/TierChooser.h"
#include "tests/support/TestEvent.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace pd;
using namespace pd::test;

namespace {

QStringList photoFiles(const TestEvent& event)
{
    QStringList files = QDir(event.path(u"photo"_s)).entryList(QDir::Files | QDir::Hidden);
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

    // A draw, then the import: the winner stays out of the pool built again, the cards are
    // in it, and the operator reads what was made.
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
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, u"已生成 2 张名片，已有照片 2 人，跳过 1 行"_s);
        QCOMPARE(photoFiles(event),
                 (QStringList{u"孙三.jpg"_s, u"李四.jpg"_s, u"赵一.jpg"_s, u"钱二.jpg"_s}));
        QStringList expected = {u"孙三"_s, u"李四"_s, u"赵一"_s, u"钱二"_s};
        expected.removeOne(winner);
        QCOMPARE(poolOf(shell), expected);
        // The participant list follows the folder.
        QCOMPARE(
            fromLocal8(event.readFile(u"title.txt"_s)).split(u"\r\n"_s, Qt::SkipEmptyParts).size(),
            4);

        // Importing it again makes nothing and changes nothing.
        event.dialogs.fileAnswers.push_back(event.path(u"名单.csv"_s));
        shell.rosterImport().chooseAndImport();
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

    // More people than the draw can reach: the operator is asked first (Cancel is the
    // default) and Cancel makes nothing; OK makes the cards, with progress to the end.
    void warnsBeyondTheDrawsReach()
    {
        TestEvent event;
        startEvent(event);
        Shell& shell = event.shell();
        QByteArray roster = "name\n";
        for (int i = 0; i < 32767; ++i)
            roster += "P" + QByteArray::number(i) + "\n";
        event.writeFile(u"big.csv"_s, roster);
        event.dialogs.messages.clear();
        event.dialogs.messageAnswers.push_back(MessageAnswer::Cancel);
        shell.rosterImport().import(event.path(u"big.csv"_s));
        QCOMPARE(event.dialogs.messages.size(), 1);
        QVERIFY(event.dialogs.messages[0].text.contains(u"32769"_s));
        QVERIFY(event.dialogs.messages[0].text.contains(u"32768"_s));
        QCOMPARE(event.dialogs.messages[0].style, MessageStyle::OkCancel);
        QCOMPARE(event.dialogs.messages[0].defaultButton, DefaultButton::Cancel);
        QCOMPARE(photoFiles(event).size(), 2);

        // OK: cards are made until the operator cancels after three.
        int reports = 0;
        shell.rosterImport().progress = [&reports](int done, int total) {
            ++reports;
            return !(done == 3 && total == 32767);
        };
        event.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
        shell.rosterImport().import(event.path(u"big.csv"_s));
        QCOMPARE(reports, 4);
        QCOMPARE(photoFiles(event).size(), 5);
        QVERIFY(event.dialogs.messages.last().text.startsWith(u"已取消"_s));
        QVERIFY(event.dialogs.messages.last().text.contains(u"已生成 3 张名片"_s));
        QCOMPARE(poolOf(shell).size(), 5);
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
        QTRY_COMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].text, u"已生成 1 张名片，已有照片 0 人，跳过 0 行"_s);
        QVERIFY(poolOf(shell).contains(u"孙三"_s));
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestRosterImport)
#include "test_rosterimport.moc"
