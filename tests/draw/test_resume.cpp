// Going on with an earlier run's draw after a crash: the question at start, what each answer
// does to the results, the pick log, the name pool and the tiers, and that Save never asks.
#include "draw/ui/ResumeQuestion.h"

#include "app/StartUp.h"
#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/ui/Abandon.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/MainScreen.h"
#include "settings/TextScrambler.h"
#include "settings/ui/SettingsPanel.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
const QString kAbandon = QString(24, u' ') + u8("(上一个中奖人放弃)\r\n");
const QByteArray kEarlierPicks = toLocal8(u8("甲\r\n乙\r\n丁\r\n"));

QString question(int winners)
{
    return u8("发现上次的抽奖结果（%1 名中奖人）。继续上次的抽奖吗？").arg(winners);
}
} // namespace

class TestResume : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    void earlierRunAtStart_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("repeats");
        // The run before did not end through the exit confirmation (its lock file is left).
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("asked"); // winners named in the question; 0: no question
        QTest::addColumn<QStringList>("pool");
        QTest::addColumn<bool>("firstTierClosed");
        const QString three =
            u8("甲  ------  一等奖\r\n乙  ------  一等奖\r\n丙  ------  二等奖\r\n");
        const QStringList everyone{u8("丁"), u8("丙"), u8("乙"), u8("戊"), u8("甲")};
        // 丁 was a random pick that a designated winner replaced: only the pick file has it,
        // and she goes on being drawn, as she would have in that run.
        QTest::newRow("go on") << three << u8("假") << true << true << 3
                               << QStringList{u8("丁"), u8("戊")} << true;
        QTest::newRow("go on, an abandon counts against its winner")
            << u8("甲  ------  一等奖\r\n乙  ------  一等奖\r\n") + kAbandon << u8("假") << true
            << true << 1 << QStringList{u8("丁"), u8("丙"), u8("戊")} << false;
        QTest::newRow("go on, repeats allowed")
            << three << u8("真") << true << true << 3 << everyone << true;
        QTest::newRow("start afresh")
            << three << u8("假") << true << false << 3 << everyone << false;
        // The day after a rehearsal that ended through the exit confirmation: no question
        // that one habitual Enter would answer, the earlier results kept beside.
        QTest::newRow("the run before ended through the exit confirmation")
            << three << u8("假") << false << false << 0 << everyone << false;
        QTest::newRow("every winner given up")
            << u8("甲  ------  一等奖\r\n") + kAbandon << u8("假") << true << false << 0 << everyone
            << false;
        QTest::newRow("no earlier results")
            << QString() << u8("假") << true << false << 0 << everyone << false;
    }
    void earlierRunAtStart()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, repeats);
        QFETCH(bool, crashed);
        QFETCH(bool, goOn);
        QFETCH(int, asked);
        QFETCH(QStringList, pool);
        QFETCH(bool, firstTierClosed);
        TestEvent event;
        event.addPhotos({u8("甲"), u8("乙"), u8("丙"), u8("丁"), u8("戊")});
        Keys keys{{tierDesignName(1), u8("一等奖")},
                  {tierDesignName(1) + u8("人数"), u8("2")},
                  {tierDesignName(2), u8("二等奖")},
                  {tierDesignName(2) + u8("人数"), u8("3")},
                  {u8("是否允许重复"), repeats}};
        for (int n = 3; n <= 8; ++n)
            keys << std::pair{tierDesignName(n), u8("未用%1").arg(n)}
                 << std::pair{tierDesignName(n) + u8("人数"), u8("1")};
        event.writeSettings({{u8("zbt"), keys}});
        if (!earlier.isEmpty())
            event.writeFile(u8("抽奖结果.txt"), toLocal8(earlier));
        event.writeFile(u8("zj.txt"), kEarlierPicks);
        if (crashed)
            event.writeFile(u8(".prizedraw.lock"), {});
        event.dialogs.messageAnswers.push_back(goOn ? MessageAnswer::Ok : MessageAnswer::Cancel);
        Shell& shell = event.shell();
        shell.start();
        Session& session = shell.session();

        if (asked > 0) {
            QCOMPARE(event.dialogs.messages.size(), 1);
            QCOMPARE(event.dialogs.messages[0].text, question(asked));
            QCOMPARE(event.dialogs.messages[0].style, MessageStyle::OkCancel);
        } else {
            QVERIFY(event.dialogs.messages.isEmpty());
            event.dialogs.messageAnswers.clear();
        }
        QStringList actual = session.poolText.split(u8("\r\n"), Qt::SkipEmptyParts);
        actual.sort();
        QCOMPARE(actual, pool);
        QCOMPARE(isTierClosed(session.state, session.store, 1), firstTierClosed);
        QVERIFY(!isTierClosed(session.state, session.store, 2));
        // Starting afresh over earlier results, the line beside the chooser names the file
        // they will be kept as at the first winner.
        const QString note = shell.screen().透明标签_抽取进度->text();
        const QString keptAs = note.section(u8("另存为 "), 1);
        QCOMPARE(note.startsWith(u8("上次的抽奖结果将另存为 抽奖结果-")),
                 !goOn && !earlier.isEmpty());

        // One draw of the second tier: the files keep the earlier lines when going on; when
        // starting afresh the earlier results are kept beside the file first.
        shell.screen().组合框1->setEditText(u8("二等奖"));
        shell.tierChooser().chooseTier(true);
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        shell.drawCycle().reenableTick();
        const QString winner = shell.drawCycle().lastPick();
        QVERIFY(pool.contains(winner));
        const QString line = winner + u8("  ------  二等奖\r\n");
        QCOMPARE(event.readFile(u8("抽奖结果.txt")), toLocal8(goOn ? earlier + line : line));
        QCOMPARE(event.readFile(u8("zj.txt")),
                 (goOn ? kEarlierPicks : QByteArray()) + toLocal8(winner + u8("\r\n")));
        const QStringList kept = QDir(event.dir()).entryList({u8("抽奖结果-*.txt")}, QDir::Files);
        QCOMPARE(kept.size(), !goOn && !earlier.isEmpty() ? 1 : 0);
        if (!kept.isEmpty()) {
            QCOMPARE(event.readFile(kept[0]), toLocal8(earlier));
            QCOMPARE(kept[0], keptAs);
        }
        // The first winner's progress took the note's place.
        QVERIFY(shell.screen().透明标签_抽取进度->text().startsWith(u8("二等奖 已抽取")));

        // Save runs start-up again but never asks again.
        const qsizetype shown = event.dialogs.messages.size();
        shell.settingsPanel().save();
        QCOMPARE(event.dialogs.messages.size(), shown + 1);
        QCOMPARE(event.dialogs.messages.last().text,
                 u8("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
    }

    // The event folder refused the later winners, which went to the work folder's copy: the
    // question counts them all, they stay out of the pool, and the copy is not overwritten.
    void winnersInTheWorkFolderCopyCount_data()
    {
        QTest::addColumn<bool>("stillRefuses");
        QTest::newRow("the event folder takes the results again") << false;
        QTest::newRow("the event folder still refuses") << true;
    }
    void winnersInTheWorkFolderCopyCount()
    {
        QFETCH(bool, stillRefuses);
        TestEvent event;
        event.addPhotos({u8("甲"), u8("乙"), u8("丙"), u8("丁"), u8("戊")});
        event.writeSettings(
            {{u8("zbt"),
              {{tierDesignName(1), u8("A")}, {tierDesignName(1) + u8("人数"), u8("4")}}}});
        const QString two = u8("甲  ------  A\r\n乙  ------  A\r\n");
        const QString four = two + u8("丙  ------  A\r\n丁  ------  A\r\n");
        event.writeFile(u8("抽奖结果.txt"), toLocal8(two));
        event.writeFile(u8(".prizedraw.lock"), {});
        if (stillRefuses)
            QVERIFY(QFile::setPermissions(event.path(u8("抽奖结果.txt")), QFileDevice::ReadOwner));
        Shell& shell = event.shell();
        const QString copy = shell.session().results.fallbackPath();
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(toLocal8(four)) > 0);
        file.close();
        shell.start();
        Session& session = shell.session();

        // Start-up tells where the results go before the question.
        const QStringList expected = stillRefuses
                                         ? QStringList{QDir::toNativeSeparators(copy), question(4)}
                                         : QStringList{question(4)};
        QCOMPARE(event.dialogs.messages.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(event.dialogs.messages[i].text.contains(expected[i]),
                     qPrintable(event.dialogs.messages[i].text));
        QCOMPARE(session.poolText, u8("戊\r\n"));
        QVERIFY(isTierClosed(session.state, session.store, 1));
        QCOMPARE(event.readFile(u8("抽奖结果.txt")), toLocal8(stillRefuses ? two : four));
        QCOMPARE(readWholeFile(copy), toLocal8(four));
        QFile::setPermissions(event.path(u8("抽奖结果.txt")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A designated winner who already stands (here: from the run this one goes on with) is
    // not announced again with repeats off; the operator hears so at start, not at the draw.
    void designatedWinnerWhoAlreadyWonIsTold()
    {
        TestEvent event;
        event.addPhotos({u8("甲"), u8("乙"), u8("丙"), u8("丁")});
        Random rng;
        const QByteArray designated = scramble(toLocal8(u8("甲")), rng, [] { return 1; });
        event.writeSettings({{u8("zbt"),
                              {{tierDesignName(1), u8("A")},
                               {tierDesignName(1) + u8("人数"), u8("1")},
                               {tierDesignName(2), u8("B")},
                               {tierDesignName(2) + u8("人数"), u8("3")},
                               {u8("b"), QString::fromLatin1(designated)}}}});
        event.writeFile(u8("抽奖结果.txt"), toLocal8(u8("甲  ------  A\r\n")));
        event.writeFile(u8(".prizedraw.lock"), {});
        event.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
        Shell& shell = event.shell();
        shell.start();
        QCOMPARE(shell.session().store.designated(2, 1), u8("甲"));
        QCOMPARE(event.dialogs.messages.size(), 2);
        QCOMPARE(event.dialogs.messages[1].caption, u8("指定中奖人"));
        QVERIFY2(event.dialogs.messages[1].text.startsWith(
                     u8("“甲”已经中奖（A），不允许重复中奖，B倒数第1名将随机抽取。")),
                 qPrintable(event.dialogs.messages[1].text));
    }

    // A tier of ten with four winners drawn when the program was killed: going on, choosing
    // the tier continues at the fifth place, so six more draws close it, and the designated
    // winner of its last place comes at the tenth, not at a fourteenth.
    void resumedTierContinuesWhereItStood()
    {
        TestEvent event;
        QStringList people;
        for (int i = 0; i < 16; ++i)
            people << u8("人%1").arg(i);
        event.addPhotos(people);
        Random rng;
        const QByteArray designated = scramble(toLocal8(people[15]), rng, [] { return 1; });
        event.writeSettings({{u8("zbt"),
                              {{tierDesignName(1), u8("A")},
                               {tierDesignName(1) + u8("人数"), u8("10")},
                               {u8("a"), QString::fromLatin1(designated)},
                               {tierDesignName(2), u8("B")},
                               {tierDesignName(2) + u8("人数"), u8("2")}}}});
        QString earlier;
        for (int i = 0; i < 4; ++i)
            earlier += people[i] + u8("  ------  A\r\n");
        event.writeFile(u8("抽奖结果.txt"), toLocal8(earlier));
        event.writeFile(u8(".prizedraw.lock"), {});
        event.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();

        s.组合框1->setEditText(u8("A"));
        shell.tierChooser().chooseTier(true);
        QCOMPARE(s.透明标签_抽取进度->text(), u8("A 已抽取4名"));
        QStringList announced;
        for (int i = 0; i < 6; ++i) {
            shell.drawCycle().startStop();
            shell.drawCycle().pickerTick();
            shell.drawCycle().startStop();
            shell.drawCycle().reenableTick();
            announced << s.透明标签_中奖人->text();
        }
        QCOMPARE(s.透明标签_抽取进度->text(), u8("A 已抽取10名"));
        QCOMPARE(announced.last(), people[15]);
        const qsizetype shown = event.dialogs.messages.size();
        shell.drawCycle().startStop();
        QCOMPARE(event.dialogs.messages.size(), shown + 1);
        QCOMPARE(event.dialogs.messages.last().text, u8("本奖项抽取完毕"));
        const QList<Announcement> standing = shell.session().results.standing();
        QCOMPARE(standing.size(), 10);
        QSet<QString> winners;
        for (const Announcement& a : standing)
            winners.insert(a.name);
        QCOMPARE(winners.size(), 10);

        // Choosing another tier, and this one again, follows the rule of every run: the
        // closed tier says so.
        s.组合框1->setEditText(u8("B"));
        shell.tierChooser().chooseTier(true);
        QCOMPARE(s.透明标签_抽取进度->text(), u8("A 已抽取10名"));
        s.组合框1->setEditText(u8("A"));
        shell.tierChooser().chooseTier(true);
        QCOMPARE(event.dialogs.messages.last().text, u8("没有本奖项或本奖项已经抽取完毕！"));
    }

    // The winner announced just before the crash can be given up after going on: the tier
    // gets that place back, and a second abandon finds nobody to take back.
    void abandonAfterGoingOn()
    {
        TestEvent event;
        event.addPhotos({u8("甲"), u8("乙"), u8("丙"), u8("丁")});
        event.writeSettings(
            {{u8("zbt"),
              {{tierDesignName(1), u8("A")}, {tierDesignName(1) + u8("人数"), u8("2")}}}});
        event.writeFile(u8("抽奖结果.txt"), toLocal8(u8("甲  ------  A\r\n乙  ------  A\r\n")));
        event.writeFile(u8(".prizedraw.lock"), {});
        event.dialogs.messageAnswers = {MessageAnswer::Ok, MessageAnswer::Ok};
        Shell& shell = event.shell();
        shell.start();
        Session& session = shell.session();
        QVERIFY(isTierClosed(session.state, session.store, 1));

        abandonWinner(shell.screen(), session, shell.drawCycle());
        QVERIFY(session.results.results().endsWith(kAbandon));
        QVERIFY(!isTierClosed(session.state, session.store, 1));
        abandonWinner(shell.screen(), session, shell.drawCycle());
        QCOMPARE(event.dialogs.messages.last().text, u8("现在没有可以放弃的中奖人。"));

        shell.screen().组合框1->setEditText(u8("A"));
        shell.tierChooser().chooseTier(true);
        QCOMPARE(shell.screen().透明标签_抽取进度->text(), u8("A 已抽取1名"));
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        shell.drawCycle().reenableTick();
        QCOMPARE(shell.screen().透明标签_抽取进度->text(), u8("A 已抽取2名"));
        // 乙 gave up and stays out; the place went to someone who had not won.
        QVERIFY(!QStringList({u8("甲"), u8("乙")}).contains(shell.drawCycle().lastPick()));
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestResume)
#include "test_resume.moc"
