// The workbook beside the results file, read back as another program reads it (its XML,
// unpacked with unzip), and what becomes of the results text when the workbook fails.
#include "draw/ResultsLog.h"

#include "data/Text.h"
#include "platform/FakePlatform.h"
#include "tests/support/WorkbookReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;
using namespace pd::test;

namespace {
const QString kAbandonNote = u"(上一个中奖人放弃)"_s;
} // namespace

class TestResultsWorkbook : public QObject
{
    Q_OBJECT
private slots:
    // Three announcements and an abandon: one row each under the header, numbered as the
    // lines of the text, the abandon note a row of its own, each with its time.
    void workbookFollowsEveryRewrite()
    {
        QTemporaryDir dir;
        FakeDialogs dialogs;
        ResultsLog log(dir.path(), dir.filePath(u"work"_s), &dialogs);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        log.appendResultLine(u"张三"_s, u"一等奖"_s);
        log.appendResultLine(u"Zoë <&> \"O'Neil\""_s, u"二等奖"_s);
        log.appendAbandonLine();
        log.appendResultLine(u"李四"_s, u"幸运 奖"_s);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const QList<QStringList> rows = workbookRows(log.workbookPath());
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], (QStringList{u"序号"_s, u"姓名"_s, u"奖项"_s, u"时间"_s}));
        const QList<QStringList> expected = {{u"1"_s, u"张三"_s, u"一等奖"_s},
                                             {u"2"_s, u"Zoë <&> \"O'Neil\""_s, u"二等奖"_s},
                                             {u"3"_s, kAbandonNote, QString()},
                                             {u"4"_s, u"李四"_s, u"幸运 奖"_s}};
        for (int i = 0; i < expected.size(); ++i) {
            const QStringList& row = rows[i + 1];
            QCOMPARE(row.size(), 4);
            QCOMPARE(row.first(3), expected[i]);
            const QDateTime when = dateOfSerial(row[3].toDouble());
            QVERIFY2(when >= before && when <= after, qPrintable(row[3]));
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
        ResultsLog log(dir.path(), dir.filePath(u"work"_s), &dialogs);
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

    // Going on with an earlier run: its lines are rows too, without a time of their own.
    void earlierRunsLinesHaveNoTime()
    {
        QTemporaryDir dir;
        QFile earlier(dir.filePath(u"抽奖结果.txt"_s));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(toLocal8(u"王五  ------  特等奖\r\n"_s));
        earlier.close();
        ResultsLog log(dir.path(), dir.filePath(u"work"_s));
        log.continuePreviousRun();
        log.appendResultLine(u"赵六"_s, u"特等奖"_s);

        const QList<QStringList> rows = workbookRows(log.workbookPath());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1], (QStringList{u"1"_s, u"王五"_s, u"特等奖"_s}));
        QCOMPARE(rows[2].first(3), (QStringList{u"2"_s, u"赵六"_s, u"特等奖"_s}));
        QVERIFY(dateOfSerial(rows[2][3].toDouble()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestResultsWorkbook)
#include "test_resultsworkbook.moc"
