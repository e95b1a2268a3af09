// Going on with an earlier run's draw after a crash: the question at start, what each answer
// does to the results, the pick log, the name pool and the tiers, and that Save never asks.
#include "draw/Resume.h"

#include "app/MainScreen.h"
#include "app/StartUp.h"
#include "data/Text.h"
#include "draw/DrawCycle.h"
#include "draw/TierChooser.h"
#include "settings/SettingsPanel.h"
#include "tests/support/TestEvent.h"

#include <QDir>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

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
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("asked"); // winners named in the question; 0: no question
        QTest::addColumn<QStringList>("pool");
        QTest::addColumn<bool>("firstTierClosed");
        const QString three =
            u8("甲  ------  一等奖\r\n乙  ------  一等奖\r\n丙  ------  二等奖\r\n");
        const QStringList everyone{u8("丁"), u8("丙"), u8("乙"), u8("戊"), u8("甲")};
        // 丁 was a random pick that a designated winner replaced: only the pick file has it.
        QTest::newRow("go on") << three << u8("假") << true << 3 << QStringList{u8("戊")} << true;
        QTest::newRow("go on, an abandon counts against its winner")
            << u8("甲  ------  一等奖\r\n乙  ------  一等奖\r\n") + kAbandon << u8("假") << true
            << 1 << QStringList{u8("丙"), u8("戊")} << false;
        QTest::newRow("go on, repeats allowed")
            << three << u8("真") << true << 3 << everyone << true;
        QTest::newRow("start afresh") << three << u8("假") << false << 3 << everyone << false;
        QTest::newRow("every winner given up") << u8("甲  ------  一等奖\r\n") + kAbandon
                                               << u8("假") << false << 0 << everyone << false;
        QTest::newRow("no earlier results")
            << QString() << u8("假") << false << 0 << everyone << false;
    }
    void earlierRunAtStart()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, repeats);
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
        if (!kept.isEmpty())
            QCOMPARE(event.readFile(kept[0]), toLocal8(earlier));

        // Save runs start-up again but never asks again.
        const qsizetype shown = event.dialogs.messages.size();
        shell.settingsPanel().save();
        QCOMPARE(event.dialogs.messages.size(), shown + 1);
        QCOMPARE(event.dialogs.messages.last().text,
                 u8("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestResume)
#include "test_resume.moc"
