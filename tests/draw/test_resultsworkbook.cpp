// The workbook beside the results file, read back as another program reads it (its XML,
// unpacked by a zip library of its own), and what becomes of the results text when the
// workbook fails.
#include "draw/ResultsLog.h"
#include "draw/ui/ResultsNotices.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/WorkbookReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;
using namespace pd;
using namespace pd::test;

namespace {
const QString kAbandonNote = u"(上一个中奖人放弃)"_s;

// Points the process's temporary folder elsewhere (the wide variables on Windows, which a
// name outside the code page needs), or back when path is empty.
void setTemporaryFolder(const QString& path)
{
#ifdef Q_OS_WIN
    const auto* value = path.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(path.utf16());
    SetEnvironmentVariableW(L"TMP", value);
    SetEnvironmentVariableW(L"TEMP", value);
#else
    if (path.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", QFile::encodeName(path));
#endif
}
} // namespace

class TestResultsWorkbook : public QObject
{
    Q_OBJECT
private slots:
    // Three announcements and an abandon: one row each under the header, the winners
    // numbered, the one who gave up marked so on the own row, the abandon note a row without
    // a number, each with its time.
    void workbookFollowsEveryRewrite()
    {
        QTemporaryDir dir;
        FakeDialogs dialogs;
        ResultsLog log(dir.path(), dir.filePath(u"work"_s));
        FakeDesktop desktop;
        ResultsNotices notices(log, dialogs, desktop);
        // Each line a minute after the one before, from the test's clock.
        const QDateTime start(QDate(2026, 12, 31), QTime(19, 30, 5));
        int minutes = 0;
        log.setClock([&] { return start.addSecs(60 * minutes++); });
        log.appendResultLine(u"张三"_s, u"一等奖"_s);
        log.appendResultLine(u"Zoë <&> \"O'Neil\""_s, u"二等奖"_s);
        log.appendAbandonLine();
        log.appendResultLine(u"李四"_s, u"幸运 奖"_s);

        const QList<QStringList> rows = workbookRows(log.workbookPath());
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], (QStringList{u"序号"_s, u"姓名"_s, u"奖项"_s, u"状态"_s, u"时间"_s}));
        const QList<QStringList> expected = {
            {u"1"_s, u"张三"_s, u"一等奖"_s, u"中奖"_s},
            {u"2"_s, u"Zoë <&> \"O'Neil\""_s, u"二等奖"_s, u"放弃"_s},
            {QString(), kAbandonNote, QString(), QString()},
            {u"3"_s, u"李四"_s, u"幸运 奖"_s, u"中奖"_s}};
        for (int i = 0; i < expected.size(); ++i) {
            const QStringList& row = rows[i + 1];
            QCOMPARE(row.size(), 5);
            QCOMPARE(row.first(4), expected[i]);
            QCOMPARE(dateOfSerial(row[4].toDouble()), start.addSecs(60 * i));
        }
        // The text file is exactly what it always was.
        QFile text(log.resultsPath());
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), toLocal8(log.results()));
        QVERIFY(dialogs.messages.isEmpty());
        // Only the two files: the workbook was made elsewhere and renamed into place.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"抽奖结果.txt"_s, u"抽奖结果.xlsx"_s}));
    }

    // A workbook that cannot be written (a folder in its place) leaves the text whole and
    // growing; the operator is told once where the complete results are.
    void failedWorkbookNeverHarmsTheText()
    {
        QTemporaryDir dir;
        FakeDialogs dialogs;
        ResultsLog log(dir.path(), dir.filePath(u"work"_s));
        FakeDesktop desktop;
        ResultsNotices notices(log, dialogs, desktop);
        QVERIFY(QDir(dir.path()).mkdir(u"抽奖结果.xlsx"_s));
        log.appendResultLine(u"张三"_s, u"一等奖"_s);
        log.appendResultLine(u"李四"_s, u"一等奖"_s);
        log.appendAbandonLine();

        QFile text(log.resultsPath());
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), toLocal8(u"张三  ------  一等奖\r\n李四  ------  一等奖\r\n"_s +
                                          QString(24, u' ') + kAbandonNote + u"\r\n"_s));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].text.contains(u"抽奖结果.txt"_s));
        QCOMPARE(dialogs.messages[0].style, MessageStyle::OkError);
        QVERIFY(QFileInfo(log.workbookPath()).isDir());
    }

    // Going on with an earlier run: its lines are rows too, with the times its workbook gave
    // them, also where the workbook holds other rows besides (the rows that match keep theirs);
    // without that workbook, without a time.
    void earlierRunsLinesKeepTheirTimes_data()
    {
        QTest::addColumn<QString>("workbook"); // what becomes of the earlier workbook
        QTest::addColumn<bool>("timed");
        QTest::newRow("kept") << u"kept"_s << true;
        QTest::newRow("gone") << u"gone"_s << false;
        QTest::newRow("of more lines than the text") << u"other"_s << true;
    }
    void earlierRunsLinesKeepTheirTimes()
    {
        QFETCH(QString, workbook);
        QFETCH(bool, timed);
        QTemporaryDir dir;
        QList<QStringList> earlierRows;
        {
            ResultsLog earlier(dir.path(), dir.filePath(u"work"_s));
            earlier.appendResultLine(u"王五"_s, u"特等奖"_s);
            earlier.appendResultLine(u"孙七"_s, u"特等奖"_s);
            earlier.appendAbandonLine();
            earlierRows = workbookRows(earlier.workbookPath());
            if (workbook == u"gone")
                QVERIFY(QFile::remove(earlier.workbookPath()));
            if (workbook == u"other")
                QVERIFY(
                    writeWholeFile(earlier.resultsPath(), toLocal8(u"王五  ------  特等奖\r\n"_s)));
        }
        QTest::qWait(1100); // a second later: the earlier times can be told from new ones
        ResultsLog log(dir.path(), dir.filePath(u"work"_s));
        log.continuePreviousRun();
        log.appendResultLine(u"赵六"_s, u"特等奖"_s);

        const QList<QStringList> rows = workbookRows(log.workbookPath());
        const qsizetype earlierCount = workbook == u"other" ? 1 : 3;
        QCOMPARE(rows.size(), earlierCount + 2);
        QCOMPARE(rows[1].first(4), (QStringList{u"1"_s, u"王五"_s, u"特等奖"_s, u"中奖"_s}));
        for (qsizetype i = 1; i <= earlierCount; ++i)
            QCOMPARE(rows[i].value(4), timed ? earlierRows[i].value(4) : QString());
        QCOMPARE(rows.last().first(4), (QStringList{QString::number(earlierCount == 1 ? 2 : 3),
                                                    u"赵六"_s, u"特等奖"_s, u"中奖"_s}));
        QVERIFY(dateOfSerial(rows.last()[4].toDouble()).isValid());
    }

    // Starting afresh, the earlier run's workbook (with its times) is kept beside it under the
    // name its text is kept under, before the first new winner replaces both.
    // A user named 张三 has C:\Users\张三\AppData\Local\Temp for a temporary folder, and
    // events are kept in folders named in Chinese: the workbook is made and put in place all
    // the same (on a Windows whose code page lacks the names too).
    void workbookInFoldersNamedInChinese()
    {
        QTemporaryDir top;
        const QString temporary = top.filePath(u"临时文件 𠮷"_s);
        const QString event = top.filePath(u"年会抽奖 𠮷"_s);
        QVERIFY(QDir().mkpath(temporary));
        QVERIFY(QDir().mkpath(event));
        setTemporaryFolder(temporary);
        QCOMPARE(QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(temporary));
        FakeDialogs dialogs;
        {
            ResultsLog log(event, top.filePath(u"work"_s));
            FakeDesktop desktop;
            ResultsNotices notices(log, dialogs, desktop);
            log.appendResultLine(u"张三"_s, u"一等奖"_s);
        }
        setTemporaryFolder({});
        QVERIFY(dialogs.messages.isEmpty());
        const QList<QStringList> rows = workbookRows(event + u"/抽奖结果.xlsx"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].mid(1, 2), (QStringList{u"张三"_s, u"一等奖"_s}));
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void earlierWorkbookIsKeptBeside()
    {
        QTemporaryDir dir;
        {
            ResultsLog earlier(dir.path(), dir.filePath(u"work"_s));
            earlier.appendResultLine(u"王五"_s, u"特等奖"_s);
            earlier.appendResultLine(u"赵六"_s, u"特等奖"_s);
        }
        const QByteArray earlierBook = readWholeFile(dir.filePath(u"抽奖结果.xlsx"_s));
        QVERIFY(!earlierBook.isEmpty());
        ResultsLog log(dir.path(), dir.filePath(u"work"_s));
        log.appendResultLine(u"孙七"_s, u"一等奖"_s);

        const QStringList kept = QDir(dir.path()).entryList({u"抽奖结果-*"_s}, QDir::Files);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(QFileInfo(kept[0]).completeBaseName(), QFileInfo(kept[1]).completeBaseName());
        const QString keptBook = kept[0].endsWith(u".xlsx"_s) ? kept[0] : kept[1];
        QCOMPARE(readWholeFile(dir.filePath(keptBook)), earlierBook);
        QCOMPARE(workbookRows(log.workbookPath()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestResultsWorkbook)
#include "test_resultsworkbook.moc"
