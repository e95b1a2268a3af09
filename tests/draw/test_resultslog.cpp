#include "draw/ResultsLog.h"
#include "draw/ui/ResultsNotices.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "data/XlsxReader.h"
#include "draw/DrawState.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"
#include "platform/fake/FakePlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kAbandon = QString(24, u' ') + u"(上一个中奖人放弃)\r\n"_s;

void makeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setReadOnly(const QString& path, bool readOnly)
{
    const auto read = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly ? read : read | QFileDevice::WriteOwner));
}

} // namespace

class TestResultsLog : public QObject
{
    Q_OBJECT
private slots:
    void resultsFile_data()
    {
        // Each step is "name|tier" for an announcement or "-" for an abandon.
        QTest::addColumn<QByteArray>("olderFile");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two winners and an abandon")
            << QByteArray() << QStringList{u"张三|一等奖"_s, u"李四|一等奖"_s, u"-"_s}
            << u"张三  ------  一等奖\r\n李四  ------  一等奖\r\n"_s + kAbandon;
        // (the older run's lines are kept beside it, see earlierResultsAreKept)
        QTest::newRow("first announcement replaces an older run's file")
            << pd::toLocal8(u"旧名单  ------  特等奖\r\n赵六  ------  特等奖\r\n")
            << QStringList{u"王五|二等奖"_s} << u"王五  ------  二等奖\r\n"_s;
        QTest::newRow("free-typed tier text")
            << QByteArray() << QStringList{u"Zoe|幸运 奖!|x"_s} << u"Zoe  ------  幸运 奖!|x\r\n"_s;
        QTest::newRow("abandon first") << QByteArray() << QStringList{u"-"_s} << kAbandon;
        // A roster row "甲  ------  特等奖" drawn under tier A must not read as 甲 winning
        // 特等奖 (nor the tier as a line of its own).
        QTest::newRow("a name cannot forge a tier")
            << QByteArray() << QStringList{u"甲  ------  特等奖|A"_s}
            << u"甲 ------ 特等奖  ------  A\r\n"_s;
        QTest::newRow("a tier cannot forge one either")
            << QByteArray() << QStringList{u"甲|A  ------  B"_s} << u"甲  ------  A ------ B\r\n"_s;
    }
    void resultsFile()
    {
        QFETCH(QByteArray, olderFile);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QTemporaryDir run;
        const QString path = run.filePath(u"抽奖结果.txt"_s);
        if (!olderFile.isEmpty())
            makeFile(path, olderFile);
        pd::FakeDialogs dialogs;
        pd::FakeDesktop desktop;
        pd::ResultsLog log(run.path(), run.filePath(u"work"_s));
        pd::ResultsNotices notices(log, dialogs, desktop);
        for (const QString& step : steps) {
            if (step == u"-")
                log.appendAbandonLine();
            else
                log.appendResultLine(step.section(u'|', 0, 0), step.section(u'|', 1));
            // The file equals the buffer after every change.
            QCOMPARE(pd::readWholeFile(path), pd::toLocal8(log.results()));
        }
        QCOMPARE(log.results(), expected);
        QCOMPARE(pd::readWholeFile(path), pd::toLocal8(expected));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(!QFileInfo::exists(log.fallbackPath()));
    }

    // The first rewrite of a run keeps what an earlier run left, beside the file and named by
    // the earlier file's modification time, never over a copy kept before.
    void earlierResultsAreKept_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QStringList>("takenNames"); // copies that exist already
        QTest::addColumn<QString>("keptAs");         // empty: nothing is kept
        const QByteArray lines = pd::toLocal8(u"赵六  ------  特等奖\r\n"_s);
        QTest::newRow("earlier winners")
            << lines << QStringList() << u"抽奖结果-20261211-203005.txt"_s;
        QTest::newRow("an earlier copy of that time stays")
            << lines << QStringList{u"抽奖结果-20261211-203005.txt"_s}
            << u"抽奖结果-20261211-203005-2.txt"_s;
        // A new run whose first winner is the earlier run's one is still a run of its own.
        const QByteArray sameFirst = pd::toLocal8(u"王五  ------  二等奖\r\n"_s);
        QTest::newRow("the same first winner")
            << sameFirst << QStringList() << u"抽奖结果-20261211-203005.txt"_s;
        QTest::newRow("blank file") << QByteArray("\r\n  \r\n") << QStringList() << QString();
        QTest::newRow("no earlier file") << QByteArray() << QStringList() << QString();
    }
    void earlierResultsAreKept()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QStringList, takenNames);
        QFETCH(QString, keptAs);
        QTemporaryDir run;
        pd::ResultsLog log(run.path(), run.filePath(u"work"_s));
        const QDateTime modified(QDate(2026, 12, 11), QTime(20, 30, 5));
        if (!earlier.isEmpty()) {
            makeFile(log.resultsPath(), earlier);
            QFile file(log.resultsPath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        for (const QString& name : takenNames)
            makeFile(run.filePath(name), "an earlier copy");

        log.appendResultLine(u"王五"_s, u"二等奖"_s);
        log.appendResultLine(u"李四"_s, u"二等奖"_s);
        QCOMPARE(pd::readWholeFile(log.resultsPath()), pd::toLocal8(log.results()));
        for (const QString& name : takenNames)
            QCOMPARE(pd::readWholeFile(run.filePath(name)), QByteArray("an earlier copy"));
        const QStringList kept = QDir(run.path()).entryList({u"抽奖结果-*"_s}, QDir::Files);
        QCOMPARE(kept.size(), takenNames.size() + (keptAs.isEmpty() ? 0 : 1));
        if (!keptAs.isEmpty()) {
            QCOMPARE(pd::readWholeFile(run.filePath(keptAs)), earlier);
            QCOMPARE(QFileInfo(run.filePath(keptAs)).lastModified(), modified);
        }
    }

    // Going on with the earlier run: its lines stay at the head of both files, nothing is
    // kept beside them, and the winners still standing are known.
    void continuedRunGrowsTheFiles()
    {
        QTemporaryDir run;
        pd::ResultsLog log(run.path(), QString());
        const QString earlier = u"甲  ------  一等奖\r\n乙  ------  一等奖\r\n"_s + kAbandon;
        makeFile(log.resultsPath(), pd::toLocal8(earlier));
        makeFile(log.pickFilePath(), pd::toLocal8(u"甲\r\n丙\r\n"_s));
        QCOMPARE(log.previousResults(), earlier);
        log.continuePreviousRun();
        QCOMPARE(log.standing(), (QList<pd::Announcement>{{u"甲"_s, u"一等奖"_s}}));
        log.recordPick(u"丁"_s);
        log.appendResultLine(u"丁"_s, u"一等奖"_s);
        QCOMPARE(pd::readWholeFile(log.resultsPath()),
                 pd::toLocal8(earlier + u"丁  ------  一等奖\r\n"_s));
        QCOMPARE(pd::readWholeFile(log.pickFilePath()), pd::toLocal8(u"甲\r\n丙\r\n丁\r\n"_s));
        QVERIFY(log.isStanding(u"丁"_s));
        QVERIFY(!log.isStanding(u"乙"_s));
        QCOMPARE(QDir(run.path()).entryList({u"抽奖结果-*"_s}, QDir::Files), QStringList());
    }

    // The one reading of a line: a winner's line is cut at its last separator.
    void parseLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("gaveUp");
        const int winner = int(pd::ResultLine::Kind::Winner);
        const int abandon = int(pd::ResultLine::Kind::Abandon);
        const int other = int(pd::ResultLine::Kind::Other);
        QTest::newRow("winner") << u"张三  ------  一等奖"_s << winner << u"张三"_s << u"一等奖"_s
                                << QString();
        // Written by an older program that took the name as it was.
        QTest::newRow("separator in the name") << u"甲  ------  特等奖  ------  A"_s << winner
                                               << u"甲  ------  特等奖"_s << u"A"_s << QString();
        QTest::newRow("abandon") << kAbandon.trimmed() << abandon << u"(上一个中奖人放弃)"_s
                                 << QString() << QString();
        // A batch's winner who gave up is named: she need not be the latest.
        QTest::newRow("abandon of a batch's winner")
            << u"                        (中奖人放弃：张三)"_s << abandon << u"(中奖人放弃：张三)"_s
            << QString() << u"张三"_s;
        QTest::newRow("name ending in a bracket")
            << u"(中奖人放弃：Tom))"_s << abandon << u"(中奖人放弃：Tom))"_s << QString()
            << u"Tom)"_s;
        QTest::newRow("abandon note without a name")
            << u"(中奖人放弃：)"_s << other << u"(中奖人放弃：)"_s << QString() << QString();
        QTest::newRow("cut short")
            << u"张三  ---"_s << other << u"张三  ---"_s << QString() << QString();
        QTest::newRow("cut after the separator")
            << u"张三  ------  "_s << other << u"张三  ------  "_s << QString() << QString();
    }
    void parseLines()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, tier);
        QFETCH(QString, gaveUp);
        const pd::ResultLine parsed = pd::parseResultLine(line);
        QCOMPARE(int(parsed.kind), kind);
        QCOMPARE(parsed.name, name);
        QCOMPARE(parsed.tier, tier);
        QCOMPARE(parsed.gaveUp, gaveUp);
    }

    // Who stands after the abandon notes: the plain note takes back the latest standing
    // winner, a named one the latest standing winner of that name, wherever she stands; the
    // workbook marks the same rows as given up.
    void abandonNotesTakeBackTheirWinner_data()
    {
        QTest::addColumn<QString>("results");
        QTest::addColumn<QStringList>("standing");
        QTest::addColumn<QList<int>>("gaveUpRows");
        const QString batch = u"甲  ------  A\r\n乙  ------  A\r\n丙  ------  A\r\n"_s;
        QTest::newRow("latest") << batch + kAbandon << QStringList{u"甲"_s, u"乙"_s}
                                << QList<int>{2};
        QTest::newRow("named, in the middle")
            << batch + u"(中奖人放弃：乙)\r\n"_s << QStringList{u"甲"_s, u"丙"_s} << QList<int>{1};
        QTest::newRow("named, then the redraw")
            << batch + u"(中奖人放弃：甲)\r\n丁  ------  A\r\n"_s
            << QStringList{u"乙"_s, u"丙"_s, u"丁"_s} << QList<int>{0};
        QTest::newRow("named twice over: the latest of the name")
            << u"甲  ------  B\r\n"_s + batch + u"(中奖人放弃：甲)\r\n"_s
            << QStringList{u"甲"_s, u"乙"_s, u"丙"_s} << QList<int>{1};
        QTest::newRow("named, nobody of that name")
            << batch + u"(中奖人放弃：戊)\r\n"_s << QStringList{u"甲"_s, u"乙"_s, u"丙"_s}
            << QList<int>{};
    }
    void abandonNotesTakeBackTheirWinner()
    {
        QFETCH(QString, results);
        QFETCH(QStringList, standing);
        QFETCH(QList<int>, gaveUpRows);
        QStringList names;
        for (const pd::Announcement& a : pd::standingAnnouncements(results))
            names.append(a.name);
        QCOMPARE(names, standing);
        QList<int> gaveUp;
        const QList<pd::ResultRow> rows = pd::resultRowsOf(results, {});
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].status == pd::ResultRow::Status::GaveUp)
                gaveUp.append(int(i));
        QCOMPARE(gaveUp, gaveUpRows);
    }

    // A power cut in the middle of a line (a file written in place): going on, the line is
    // ended before the next one, and told.
    void damagedLastLineIsEnded_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QString>("kept");
        QTest::newRow("cut in the tier")
            << pd::toLocal8(u"甲  ------  一等奖\r\n乙  ------  一"_s) << u"乙  ------  一"_s
            << u"甲  ------  一等奖\r\n乙  ------  一\r\n"_s;
        QTest::newRow("half a line end") << pd::toLocal8(u"甲  ------  一等奖\r"_s)
                                         << u"甲  ------  一等奖"_s << u"甲  ------  一等奖\r\n"_s;
        QTest::newRow("whole") << pd::toLocal8(u"甲  ------  一等奖\r\n"_s) << QString()
                               << u"甲  ------  一等奖\r\n"_s;
        // The first byte of 乙's two: it reads as nothing, yet the line is not whole.
        QTest::newRow("cut inside a character")
            << pd::toLocal8(u"甲  ------  一等奖\r\n"_s) + pd::toLocal8(u"乙"_s).first(1)
            << u"\uFFFD"_s << u"甲  ------  一等奖\r\n\uFFFD\r\n"_s;
        QTest::newRow("cut after the separator")
            << pd::toLocal8(u"甲  ------  一等奖\r\n乙  ------  "_s) << u"乙  ------"_s
            << u"甲  ------  一等奖\r\n乙  ------  \r\n"_s;
    }
    void damagedLastLineIsEnded()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QString, damaged);
        QFETCH(QString, kept);
        QTemporaryDir run;
        pd::ResultsLog log(run.path(), QString());
        makeFile(log.resultsPath(), earlier);
        makeFile(log.pickFilePath(), pd::toLocal8(u"甲\r\n乙"));
        QCOMPARE(log.continuePreviousRun(), damaged);
        // No winner without a tier comes of a damaged line.
        for (const pd::Announcement& standing : log.standing())
            QVERIFY2(!standing.tier.isEmpty(), qPrintable(standing.name));
        log.recordPick(u"丙"_s);
        log.appendResultLine(u"丙"_s, u"一等奖"_s);
        QCOMPARE(pd::readWholeFile(log.resultsPath()),
                 pd::toLocal8(kept + u"丙  ------  一等奖\r\n"_s));
        QCOMPARE(pd::readWholeFile(log.pickFilePath()), pd::toLocal8(u"甲\r\n乙\r\n丙\r\n"));
    }

    void fileIsGbkWithCrLf()
    {
        QTemporaryDir run;
        pd::ResultsLog log(run.path(), QString());
        log.appendResultLine(u"张三"_s, u"一等奖"_s);
        QCOMPARE(pd::readWholeFile(log.resultsPath()),
                 QByteArray("\xD5\xC5\xC8\xFD  ------  \xD2\xBB\xB5\xC8\xBD\xB1\r\n"));
    }

    void labelTexts_data()
    {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<int>("width");
        QTest::newRow("third winner") << u"二等奖"_s << 3 << u"二等奖 已抽取3名"_s << 176;
        QTest::newRow("after an abandon") << u"一等奖"_s << 1 << u"一等奖 已抽取1名"_s << 176;
        QTest::newRow("two digits") << u"特等奖"_s << 12 << u"特等奖 已抽取12名"_s << 187;
        QTest::newRow("negative count") << u"Gold"_s << -1 << u"Gold 已抽取-1名"_s << 165;
        QTest::newRow("empty tier") << QString() << 0 << u" 已抽取0名"_s << 110;
    }
    void labelTexts()
    {
        QFETCH(QString, tier);
        QFETCH(int, count);
        QFETCH(QString, progress);
        QFETCH(int, width);
        const QString text = pd::progressText(tier, count);
        QCOMPARE(text, progress);
        QCOMPARE(pd::progressWidth(text), width);
        QCOMPARE(pd::announcementText(u"张三"_s, tier), u"恭喜您\uFF1A 张三  "_s + tier);
    }

    void pickFile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<QStringList>("picks");
        QTest::newRow("absent: never created")
            << false << QByteArray() << QStringList{u"甲"_s, u"乙"_s};
        QTest::newRow("empty file") << true << QByteArray() << QStringList{u"甲"_s, u"乙"_s};
        QTest::newRow("older, longer file is cut")
            << true << QByteArray("a much longer list of an earlier event\r\nmore\r\n")
            << QStringList{u"甲"_s, u"Bob"_s};
    }
    void pickFile()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, older);
        QFETCH(QStringList, picks);
        QTemporaryDir run;
        pd::ResultsLog log(run.path(), QString());
        if (present)
            makeFile(log.pickFilePath(), older);
        QString expected;
        for (const QString& pick : picks) {
            log.recordPick(pick);
            expected += pick + u"\r\n"_s;
            QCOMPARE(log.pickLog(), expected);
            if (present)
                QCOMPARE(pd::readWholeFile(log.pickFilePath()), pd::toLocal8(expected));
        }
        QCOMPARE(QFileInfo::exists(log.pickFilePath()), present);
        // The pick log is a record of its own; the results file is untouched by picks.
        QVERIFY(!QFileInfo::exists(log.resultsPath()));
    }

    void unwritableResultsGoToTheWorkFolder_data()
    {
        QTest::addColumn<bool>("workUsable");
        QTest::newRow("copy saved") << true;
        QTest::newRow("copy impossible too") << false;
    }
    void unwritableResultsGoToTheWorkFolder()
    {
        QFETCH(bool, workUsable);
        QTemporaryDir run;
        QTemporaryDir home;
        // A work folder that does not exist yet is created; one whose parent is a file
        // cannot be.
        const QString blocker = home.filePath(u"blocker"_s);
        makeFile(blocker, "x");
        const QString work =
            workUsable ? home.filePath(u"cache/prizedraw"_s) : blocker + u"/prizedraw"_s;
        pd::FakeDialogs dialogs;
        pd::FakeDesktop desktop;
        pd::ResultsLog log(run.path(), work);
        pd::ResultsNotices notices(log, dialogs, desktop);

        const QByteArray older = pd::toLocal8(u"上次活动的结果\r\n");
        makeFile(log.resultsPath(), older);
        setReadOnly(log.resultsPath(), true);

        log.appendResultLine(u"张三"_s, u"一等奖"_s);
        log.appendAbandonLine();
        QCOMPARE(pd::readWholeFile(log.resultsPath()), older);
        desktop.work = home.filePath(u"view"_s);
        if (workUsable)
            QCOMPARE(pd::readWholeFile(log.fallbackPath()), pd::toLocal8(log.results()));
        else
            QVERIFY(!QFileInfo::exists(log.fallbackPath()));

        // One message for the run, naming both places.
        QCOMPARE(dialogs.messages.size(), 1);
        const pd::ShownMessage shown = dialogs.messages.first();
        QVERIFY(shown.text.contains(QDir::toNativeSeparators(log.resultsPath())));
        QVERIFY(shown.text.contains(QDir::toNativeSeparators(log.fallbackPath())));
        QCOMPARE(shown.text.contains(u"已另存到"_s), workUsable);
        QCOMPARE(shown.style, pd::MessageStyle::OkError);

        // What is shown is the run's results, wherever they went (or had none to go to).
        notices.viewResults();
        QCOMPARE(desktop.opened.last(), notices.viewCopyPath(false));
        QCOMPARE(pd::readWholeFile(desktop.opened.last()), "\xEF\xBB\xBF" + log.results().toUtf8());

        // Once the file may be written again, the whole run's results go back to it.
        setReadOnly(log.resultsPath(), false);
        log.appendResultLine(u"李四"_s, u"一等奖"_s);
        QCOMPARE(
            pd::readWholeFile(log.resultsPath()),
            pd::toLocal8(u"张三  ------  一等奖\r\n"_s + kAbandon + u"李四  ------  一等奖\r\n"_s));

        setReadOnly(log.resultsPath(), true);
        log.appendAbandonLine();
        QCOMPARE(dialogs.messages.size(), 1);
    }

    // "查看抽奖结果" never does nothing in silence: no results yet, or a desktop without a
    // program for text files (the folder is offered instead). It opens a UTF-8 copy, so that
    // a name outside GBK reads in Notepad; the run before's results under a name that says so.
    void viewResults_data()
    {
        QTest::addColumn<QString>("results"); // "earlier", "run" or none
        QTest::addColumn<int>("opensToFail");
        QTest::addColumn<bool>("folderWanted");
        QTest::addColumn<int>("opened"); // paths the desktop was asked to open
        QTest::addColumn<QStringList>("said");
        QTest::newRow("opens") << u"run"_s << 0 << false << 1 << QStringList();
        QTest::newRow("the run before's") << u"earlier"_s << 0 << false << 1 << QStringList();
        QTest::newRow("none yet") << QString() << 0 << false << 0
                                  << QStringList{u"还没有抽奖结果"_s};
        QTest::newRow("no program, folder declined")
            << u"run"_s << 1 << false << 1 << QStringList{u"没有可以打开抽奖结果的程序"_s};
        QTest::newRow("no program, folder opened")
            << u"run"_s << 1 << true << 2 << QStringList{u"没有可以打开抽奖结果的程序"_s};
        QTest::newRow("no program, no folder")
            << u"run"_s << 2 << true << 2
            << QStringList{u"没有可以打开抽奖结果的程序"_s, u"文件夹也无法打开"_s};
    }
    void viewResults()
    {
        QFETCH(QString, results);
        QFETCH(int, opensToFail);
        QFETCH(bool, folderWanted);
        QFETCH(int, opened);
        QFETCH(QStringList, said);
        QTemporaryDir run;
        pd::FakeDialogs dialogs;
        pd::FakeDesktop desktop;
        desktop.work = run.filePath(u"work"_s);
        desktop.opensToFail = opensToFail;
        dialogs.messageAnswers.push_back(folderWanted ? pd::MessageAnswer::Ok
                                                      : pd::MessageAnswer::Cancel);
        // 𠮷 is outside GBK: the file holds it in GB18030's four bytes.
        const QString line = u"𠮷田  ------  一等奖\r\n"_s;
        if (results == u"earlier")
            makeFile(run.filePath(u"抽奖结果.txt"_s), pd::toLocal8(line));
        pd::ResultsLog log(run.path(), run.filePath(u"work"_s));
        pd::ResultsNotices notices(log, dialogs, desktop);
        if (results == u"run")
            log.appendResultLine(u"𠮷田"_s, u"一等奖"_s);
        notices.viewResults();
        QCOMPARE(desktop.opened.size(), opened);
        if (opened > 0) {
            QCOMPARE(desktop.opened[0], notices.viewCopyPath(results == u"earlier"));
            QVERIFY(desktop.opened[0].endsWith(results == u"earlier" ? u"/上次的抽奖结果.txt"_s
                                                                     : u"/抽奖结果.txt"_s));
            QCOMPARE(pd::readWholeFile(desktop.opened[0]), "\xEF\xBB\xBF" + line.toUtf8());
            // The results file keeps its bytes.
            QCOMPARE(pd::readWholeFile(log.resultsPath()), pd::toLocal8(line));
        }
        if (opened > 1)
            QCOMPARE(desktop.opened[1], run.path());
        QCOMPARE(dialogs.messages.size(), said.size());
        for (qsizetype i = 0; i < said.size(); ++i) {
            QVERIFY2(dialogs.messages[i].text.contains(said[i]),
                     qPrintable(dialogs.messages[i].text));
            QVERIFY(dialogs.messages[i].text.contains(QDir::toNativeSeparators(log.resultsPath())));
        }
    }

    // The run's results are where it wrote them last: the event folder's file or the work
    // folder's copy, whichever holds the other's lines, or the later of two different runs.
    void previousResultsJoinTheWorkFolderCopy_data()
    {
        QTest::addColumn<QString>("inEvent");
        QTest::addColumn<QString>("inCopy");
        QTest::addColumn<bool>("copyNewer");
        QTest::addColumn<QString>("expected");
        const QString two = u"甲  ------  一等奖\r\n乙  ------  一等奖\r\n"_s;
        const QString four = two + u"丙  ------  二等奖\r\n丁  ------  二等奖\r\n"_s;
        const QString other = u"戊  ------  三等奖\r\n"_s;
        QTest::newRow("no copy") << two << QString() << false << two;
        QTest::newRow("only the copy") << QString() << two << true << two;
        QTest::newRow("the copy went on from the file") << two << four << false << four;
        QTest::newRow("the file took the results again") << four << two << true << four;
        QTest::newRow("another run's copy, older") << two << other << false << two;
        QTest::newRow("another run's copy, newer") << two << other << true << other;
    }
    void previousResultsJoinTheWorkFolderCopy()
    {
        QFETCH(QString, inEvent);
        QFETCH(QString, inCopy);
        QFETCH(bool, copyNewer);
        QFETCH(QString, expected);
        QTemporaryDir run;
        QTemporaryDir work;
        pd::ResultsLog log(run.path(), work.path());
        const QDateTime now = QDateTime::currentDateTime();
        const auto place = [](const QString& path, const QString& text, const QDateTime& time) {
            if (text.isEmpty())
                return;
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            makeFile(path, pd::toLocal8(text));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        };
        place(log.resultsPath(), inEvent, now.addSecs(copyNewer ? -60 : 0));
        place(log.fallbackPath(), inCopy, now.addSecs(copyNewer ? 0 : -60));
        QCOMPARE(log.previousResults(), expected);

        // Going on, the event folder's file holds the run's lines at once; a different record
        // it held is kept beside it.
        QCOMPARE(log.continuePreviousRun(), QString());
        QCOMPARE(log.results(), expected);
        QCOMPARE(pd::readWholeFile(log.resultsPath()), pd::toLocal8(expected));
        const QStringList kept = QDir(run.path()).entryList({u"抽奖结果-*.txt"_s}, QDir::Files);
        const bool replaced = !inEvent.isEmpty() && !expected.startsWith(inEvent);
        QCOMPARE(kept.size(), replaced ? 1 : 0);
        if (replaced)
            QCOMPARE(pd::readWholeFile(run.filePath(kept[0])), pd::toLocal8(inEvent));
    }

    // Two runs whose first winner is the same: the first ended with an abandon in the event
    // folder's file, the event folder then refused, and the second run's winner went to the
    // copy. The earlier file holds the copy's line and more, yet the copy is the latest write:
    // the run after the crash goes on with its winner standing.
    void previousResultsFollowTheLatestWrite()
    {
        QTemporaryDir run;
        QTemporaryDir work;
        {
            pd::ResultsLog first(run.path(), work.path());
            first.appendResultLine(u"丁"_s, u"一等奖"_s);
            first.appendAbandonLine();
        }
        setReadOnly(run.filePath(u"抽奖结果.txt"_s), true);
        {
            pd::ResultsLog second(run.path(), work.path());
            second.appendResultLine(u"丁"_s, u"一等奖"_s);
            QCOMPARE(second.latestResultsPath(), second.fallbackPath());
        }
        pd::ResultsLog third(run.path(), work.path());
        QCOMPARE(third.previousResults(), u"丁  ------  一等奖\r\n"_s);
        third.continuePreviousRun();
        QCOMPARE(third.standing(), (QList<pd::Announcement>{{u"丁"_s, u"一等奖"_s}}));
        setReadOnly(run.filePath(u"抽奖结果.txt"_s), false);
    }

    // The work folder is the user's, shared by every event folder: each has a copy of its
    // own, and a new run keeps the copy an earlier run left there before writing its own.
    void workFolderCopyIsKeptAndPerEventFolder()
    {
        QTemporaryDir events;
        QTemporaryDir work;
        const QString first = events.filePath(u"年会"_s);
        const QString second = events.filePath(u"另一个/年会"_s);
        QVERIFY(QDir().mkpath(first));
        QVERIFY(QDir().mkpath(second));
        pd::ResultsLog log(first, work.path());
        pd::ResultsLog neighbour(second, work.path());
        QVERIFY(log.fallbackPath() != neighbour.fallbackPath());
        QVERIFY(log.fallbackPath().endsWith(u"/抽奖结果.txt"_s));
        QVERIFY(log.fallbackPath().contains(u"年会"_s));

        const QByteArray earlier = pd::toLocal8(u"上次  ------  一等奖\r\n"_s);
        QVERIFY(QDir().mkpath(log.fallbackFolder()));
        makeFile(log.fallbackPath(), earlier);
        makeFile(log.resultsPath(), {});
        setReadOnly(log.resultsPath(), true);
        QVERIFY(!log.eventFolderTakesResults());
        log.appendResultLine(u"张三"_s, u"一等奖"_s);
        QCOMPARE(pd::readWholeFile(log.fallbackPath()),
                 pd::toLocal8(u"张三  ------  一等奖\r\n"_s));
        const QStringList kept =
            QDir(log.fallbackFolder()).entryList({u"抽奖结果-*.txt"_s}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(pd::readWholeFile(log.fallbackFolder() + u'/' + kept[0]), earlier);
        QVERIFY(!QFileInfo::exists(neighbour.fallbackPath()));
    }

    void eventFolderTakesResults_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("takes");
        QTest::newRow("none") << QString() << true;
        QTest::newRow("results file marked read-only") << u"readonly"_s << false;
        // What a read-only stick does to a root process too: no new file can be made.
        QTest::newRow("no file can be made") << u"file"_s << false;
    }
    void eventFolderTakesResults()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, takes);
        QTemporaryDir root;
        QString runDir = root.path();
        if (obstacle == u"file"_s) {
            makeFile(root.filePath(u"stick"_s), "x");
            runDir = root.filePath(u"stick/event"_s);
        }
        pd::ResultsLog log(runDir, QString());
        if (obstacle == u"readonly"_s) {
            makeFile(log.resultsPath(), {});
            setReadOnly(log.resultsPath(), true);
        }
        QCOMPARE(log.eventFolderTakesResults(), takes);
        // The probe leaves nothing behind.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).filter(u"probe"_s),
                 QStringList());
    }

    // A crash between the text and the workbook leaves the workbook a batch behind: going on,
    // it is brought level at once, the rows it had keeping their times.
    void workbookIsLevelAfterResume_data()
    {
        QTest::addColumn<QString>("lost");
        QTest::newRow("a batch behind") << u"丙  ------  二等奖\r\n丁  ------  二等奖\r\n"_s;
        QTest::newRow("an abandon behind") << kAbandon;
        QTest::newRow("level") << QString();
    }
    void workbookIsLevelAfterResume()
    {
        QFETCH(QString, lost);
        QTemporaryDir run;
        QStringList timesBefore;
        {
            pd::ResultsLog earlier(run.path(), QString());
            earlier.appendResultLines({{u"甲"_s, u"一等奖"_s}, {u"乙"_s, u"一等奖"_s}});
            timesBefore =
                pd::workbookColumn(pd::readWholeFile(earlier.workbookPath()), u"时间").value();
        }
        pd::ResultsLog log(run.path(), QString());
        makeFile(log.resultsPath(), pd::readWholeFile(log.resultsPath()) + pd::toLocal8(lost));
        log.continuePreviousRun();

        const QByteArray workbook = pd::readWholeFile(log.workbookPath());
        const QStringList names = pd::workbookColumn(workbook, u"姓名").value();
        const QStringList times = pd::workbookColumn(workbook, u"时间").value();
        const QList<pd::ResultRow> rows = pd::resultRowsOf(log.results(), {});
        QCOMPARE(names.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(names[i], rows[i].name);
        QCOMPARE(times.mid(0, 2), timesBefore);
        QVERIFY(!times[0].isEmpty());
    }

    void noDialogsStillKeepsACopy()
    {
        QTemporaryDir run;
        QTemporaryDir work;
        pd::ResultsLog log(run.path(), work.path());
        makeFile(log.resultsPath(), {});
        setReadOnly(log.resultsPath(), true);
        log.appendResultLine(u"Ann"_s, u"Gold"_s);
        QCOMPARE(pd::readWholeFile(log.fallbackPath()), QByteArray("Ann  ------  Gold\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestResultsLog)
#include "test_resultslog.moc"
