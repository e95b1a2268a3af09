// The real program in a real X server: a draw, then a roster imported through the context
// menu, the file dialog and the confirmation, two more draws that only name cards can win
// (repeats are off), an abandon through the menu; then the results text and its workbook read
// back. And a roster of a million people whose reading is cancelled in its progress dialog,
// an import, and "撤销上次导入" after the program was started again.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/WorkbookReader.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;
using namespace pd::test;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Types a roster's path into the open-file dialog that the import opens, and presses Return
// until the program answers with a window of this name.
QString openRoster(const ProgramUnderX& program, const QString& window, const QString& path,
                   const QString& answer)
{
    QDeadlineTimer deadline(5000);
    for (QString active; !deadline.hasExpired(); QTest::qWait(200)) {
        active = xdotool({u"getactivewindow"_s});
        if (!active.isEmpty() && active != window)
            break;
    }
    QTest::qWait(500);
    xdotool({u"type"_s, u"--delay"_s, u"20"_s, path});
    // The dialog's completer may take the first Return to close its list.
    QString box;
    for (int attempt = 0; attempt < 3 && box.isEmpty(); ++attempt) {
        xdotool({u"key"_s, u"Return"_s});
        box = program.waitForWindow(answer, 4000);
    }
    return box;
}

QStringList photoFiles(const QString& eventFolder)
{
    return QDir(eventFolder + u"/photo"_s).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestE2eRoster : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void importedNameCardsWinAndTheWorkbookFollows()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhoto(u"赵一"_s, 3);
        event.writeSettings({{tierDesignName(1), u"A"_s},
                             {tierDesignName(1) + u"人数"_s, u"3"_s},
                             {u"禁用特效"_s, u"真"_s}});
        // The roster lies outside the event folder, under a plain path the dialog is typed.
        QTemporaryDir outside;
        const QString roster = outside.filePath(u"roster.csv"_s);
        writeBytes(roster,
                   u"姓名,部门\r\n赵一,销售部\r\n钱二,研发部\r\n孙三,研发部\r\n"_s.toUtf8());

        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        const QString window = program.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseTier(window, u"A"_s);
        QVERIFY(drawUntil(event, 1));
        QCOMPARE(winnerOf(event.resultLines()[0]), u"赵一"_s);

        // Right-click, "导入名单…", the roster's path typed into the dialog, then OK in the
        // confirmation "将生成 2 张名片：钱二、孙三…".
        chooseMenuEntry(window, u"导入名单…"_s);
        QVERIFY(!openRoster(program, window, roster, u"导入名单"_s).isEmpty());
        QTest::qWait(300);
        QVERIFY(!QFile::exists(event.filePath(u"photo/孙三.jpg"_s)));
        xdotool({u"key"_s, u"Return"_s});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(event.filePath(u"photo/孙三.jpg"_s)), 5000);
        QVERIFY(QFile::exists(event.filePath(u"photo/钱二.jpg"_s)));
        QVERIFY(!program.waitForWindow(u"导入名单"_s, 5000).isEmpty());
        QTest::qWait(300);
        xdotool({u"key"_s, u"Return"_s}); // "已生成 2 张名片，已有照片 1 人，跳过 0 行"
        QTest::qWait(300);
        xdotool({u"windowactivate"_s, u"--sync"_s, window});
        xdotool({u"mousemove"_s, u"683"_s, u"600"_s}); // off the menu's way
        QTest::qWait(300);

        // Repeats are off: the earlier winner stays out and both draws go to name cards.
        QVERIFY(drawUntil(event, 2));
        QVERIFY(drawUntil(event, 3));
        const QStringList drawn = event.resultLines();
        QStringList cards = {winnerOf(drawn[1]), winnerOf(drawn[2])};
        cards.sort();
        QCOMPARE(cards, (QStringList{u"孙三"_s, u"钱二"_s}));

        // Abandon the last winner, then OK in the confirmation.
        chooseMenuEntry(window, u"放弃当前中奖人"_s);
        QVERIFY(!program.waitForWindow(u"确定放弃当前奖项"_s, 5000).isEmpty());
        xdotool({u"key"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(event.resultLines().size(), 4, 5000);

        // The workbook beside the text: the header and one row per line of the results.
        const QString workbook = event.filePath(u"抽奖结果.xlsx"_s);
        QList<QStringList> rows;
        QTRY_COMPARE_WITH_TIMEOUT((rows = workbookRows(workbook)).size(), 5, 5000);
        // After an import the workbook names the roster's department of each winner too.
        QCOMPARE(rows[0], (QStringList{u"序号"_s, u"姓名"_s, u"奖项"_s, u"状态"_s, u"时间"_s,
                                       u"工号"_s, u"部门"_s}));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i + 1].value(0), QString::number(i + 1));
            QCOMPARE(rows[i + 1].value(1), winnerOf(drawn[i]));
            QCOMPARE(rows[i + 1].value(2), u"A"_s);
            // The last winner gave the prize up, on the own row.
            QCOMPARE(rows[i + 1].value(3), i == 2 ? u"放弃"_s : u"中奖"_s);
            QVERIFY(dateOfSerial(rows[i + 1].value(4).toDouble()).isValid());
            const QHash<QString, QString> departments{
                {u"赵一"_s, u"销售部"_s}, {u"钱二"_s, u"研发部"_s}, {u"孙三"_s, u"研发部"_s}};
            QCOMPARE(rows[i + 1].value(6), departments.value(winnerOf(drawn[i])));
        }
        QCOMPARE(rows[4].value(0), QString());
        QCOMPARE(rows[4].value(1), u"(上一个中奖人放弃)"_s);
        QVERIFY(event.resultLines()[3].endsWith(u"(上一个中奖人放弃)"_s));
        QVERIFY(program.process.state() == QProcess::Running);
    }

    // A million people take seconds to read: the progress dialog is there at once and its
    // Cancel (Escape) stops the reading, nothing made. An import, then the program is closed
    // and started again, and "撤销上次导入" removes the cards it made.
    void readingIsCancelledAndAnImportUndoneAfterARestart()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhoto(u"赵一"_s, 3);
        QTemporaryDir outside;
        const QString million = outside.filePath(u"million.csv"_s);
        QByteArray lines = "name\n";
        for (int i = 0; i < 1'000'000; ++i)
            lines += "P" + QByteArray::number(i) + "\n";
        writeBytes(million, lines);
        const QString roster = outside.filePath(u"roster.csv"_s);
        writeBytes(roster, u"姓名\r\n赵一\r\n钱二\r\n孙三\r\n"_s.toUtf8());

        {
            ProgramUnderX program(event.path());
            QVERIFY(program.process.waitForStarted());
            const QString window = program.waitForWindow(u"现场抽奖"_s);
            QVERIFY(!window.isEmpty());
            chooseMenuEntry(window, u"导入名单…"_s);
            const QString reading = openRoster(program, window, million, u"读取名单"_s);
            QVERIFY(!reading.isEmpty());
            xdotool({u"windowactivate"_s, u"--sync"_s, reading});
            xdotool({u"key"_s, u"Escape"_s});
            // Neither the question nor a card comes: the reading stopped.
            QTest::qWait(6000);
            QVERIFY(program.waitForWindow(u"读取名单"_s, 500).isEmpty());
            QVERIFY(program.waitForWindow(u"导入名单"_s, 500).isEmpty());
            QCOMPARE(photoFiles(event.path()), QStringList{u"赵一.jpg"_s});

            chooseMenuEntry(window, u"导入名单…"_s);
            QVERIFY(!openRoster(program, window, roster, u"导入名单"_s).isEmpty());
            QTest::qWait(300);
            xdotool({u"key"_s, u"Return"_s}); // OK: make the two cards
            QTRY_COMPARE_WITH_TIMEOUT(photoFiles(event.path()).size(), 3, 5000);
            QVERIFY(!program.waitForWindow(u"导入名单"_s, 5000).isEmpty());
        }

        ProgramUnderX again(event.path());
        QVERIFY(again.process.waitForStarted());
        const QString window = again.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        QTest::qWait(300);
        chooseMenuEntry(window, u"撤销上次导入"_s);
        QVERIFY(!again.waitForWindow(u"撤销上次导入"_s, 5000).isEmpty());
        QCOMPARE(photoFiles(event.path()), QStringList{u"赵一.jpg"_s});
        xdotool({u"key"_s, u"Return"_s});
        QVERIFY(again.process.state() == QProcess::Running);
    }

    // Photos copied from a Mac (decomposed names) and an HR export with a title row above its
    // header, imported through the menu: nobody who has a photo gets a card (王　芳 with a
    // full-width space is 王芳; the namesakes 张伟 beside a plain 张伟.jpg are told, not given a
    // second entry), and with repeats off every person wins once.
    void photosFromAMacAndAnHrExport()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        // Zoë and 한 with their letters decomposed, as a Mac names files.
        event.addPhotos({QFile::decodeName("Zoe\xCC\x88"),
                         QFile::decodeName("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"), u"王芳"_s,
                         u"张伟"_s},
                        QSize(120, 150));
        event.writeSettings({{tierDesignName(1), u"A"_s},
                             {tierDesignName(1) + u"人数"_s, u"9"_s},
                             {u"是否允许重复"_s, u"假"_s},
                             {u"禁用特效"_s, u"真"_s}});
        event.writeFile(
            u"hr.csv"_s,
            u"2026年度年会参会人员名单,,,\r\n序号,工号,姓名,部门\r\n1,1001,Zo\u00EB,销售部\r\n"
            "2,1002,\uD55C,研发部\r\n3,1003,王\u3000芳,财务部\r\n4,1004,张伟,销售部\r\n"
            "5,1005,张伟,研发部\r\n6,1006,李娜,市场部\r\n"_s.toUtf8());

        ProgramUnderX program(event.path());
        const QString window = program.waitForWindow(u"现场抽奖"_s);
        QVERIFY(!window.isEmpty());
        chooseMenuEntry(window, u"导入名单…"_s);
        QVERIFY(!openRoster(program, window, event.filePath(u"hr.csv"_s), u"导入名单"_s).isEmpty());
        QTest::qWait(300);
        xdotool({u"key"_s, u"Return"_s}); // OK: make the one card
        QTRY_COMPARE_WITH_TIMEOUT(photoFiles(event.path()).size(), 5, 5000);
        QVERIFY(photoFiles(event.path()).contains(u"李娜.jpg"_s));
        QVERIFY(!program.waitForWindow(u"导入名单"_s, 5000).isEmpty());
        xdotool({u"key"_s, u"Return"_s}); // the summary
        QTest::qWait(300);

        chooseTier(window, u"A"_s);
        for (int n = 1; n <= 5; ++n)
            QVERIFY(drawUntil(event, n));
        // Nobody is left: the next Start says every photo has been drawn.
        xdotool({u"key"_s, u"Return"_s});
        QVERIFY(!program.waitForWindow(u"提示"_s, 5000).isEmpty());
        QStringList drawn;
        for (const QString& line : event.resultLines())
            drawn << winnerOf(line);
        drawn.sort();
        QStringList everyone{u"Zo\u00EB"_s, u"\uD55C"_s, u"王芳"_s, u"张伟"_s, u"李娜"_s};
        everyone.sort();
        QCOMPARE(drawn, everyone);
        xdotool({u"key"_s, u"Return"_s});
    }
};

QTEST_MAIN(TestE2eRoster)
#include "test_e2e_roster.moc"
