// The record a whole event leaves when no tier draws more than one a press: the results and
// pick files are byte for byte those the program wrote before tiers could draw several a
// press. The event runs with a fixed seed for the draw's generator, so that the same steps
// pick the same people; the expected bytes were written by that earlier program from the very
// same steps and seed.
#include "draw/ui/Abandon.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"

#include "platform/Random.h"
#include "screen/MainScreen.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
// What the program writes for this event with its seeds fixed (GB18030, CR LF), as hex: a
// changed byte of the files' format or of the pick rules shows here.
const QByteArray kResults = QByteArray::fromHex(
    "bbc6c3f420202d2d2d2d2d2d2020410d0ad0ecc0f620202d2d2d2d2d2d2020410d0a202020202020"
    "20202020202020202020202020202020202028c9cfd2bbb8f6d6d0bdb1c8cbb7c5c6fa290d0ac0ee"
    "c4c820202d2d2d2d2d2d2020410d0ac2edb3ac20202d2d2d2d2d2d2020410d0ad5d4c0da20202d2d"
    "2d2d2d2d2020420d0ad6ecc1d520202d2d2d2d2d2d2020420d0acee2eabb20202d2d2d2d2d2d2020"
    "430d0acbefc7bf20202d2d2d2d2d2d2020440d0ac1f5d1f320202d2d2d2d2d2d2020440d0ad1eeb7"
    "ab20202d2d2d2d2d2d2020440d0a");
const QByteArray kPicks = QByteArray::fromHex(
    "bbc6c3f40d0ad0ecc0f60d0ac0eec4c80d0ac2edb3ac0d0ad5d4c0da0d0acbefc7bf0d0acee2eabb"
    "0d0acbefc7bf0d0ac1f5d1f30d0ad1eeb7ab0d0a");
} // namespace

class TestEventRecord : public QObject
{
    Q_OBJECT
private:
    void choose(Shell& shell, const QString& tier)
    {
        shell.screen().组合框1->setEditText(tier);
        shell.tierChooser().chooseTier(true);
    }
    void press(Shell& shell, int ticks)
    {
        shell.drawCycle().startStop();
        for (int i = 0; i < ticks; ++i)
            shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        shell.drawCycle().reenableTick();
    }

private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    void wholeEventWritesTheEarlierBytes()
    {
        TestEvent event;
        QStringList photos;
        for (const char* name : {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄敏",
                                 "周杰", "吴昊", "徐丽", "孙强", "马超", "朱琳"})
            photos << u8(name);
        event.addPhotos(photos);
        event.writeFile(u8("zj.txt"), {});
        event.writeSettings({{u8("zbt"),
                              {{u8("特等奖"), u8("A")},
                               {u8("特等奖人数"), u8("3")},
                               {u8("一等奖"), u8("B")},
                               {u8("一等奖人数"), u8("2")},
                               {u8("二等奖"), u8("C")},
                               {u8("二等奖人数"), u8("1")},
                               {u8("三等奖"), u8("D")},
                               {u8("三等奖人数"), u8("2")},
                               {u8("四等奖"), u8("未用5")},
                               {u8("五等奖"), u8("未用6")},
                               {u8("六等奖"), u8("未用7")},
                               {u8("七等奖"), u8("未用8")}}}});
        Shell& shell = event.shell();
        shell.start();
        shell.session().drawRandom = DrawRandom(20261213);
        shell.session().store.setDesignated(2, 1, u8("朱琳"));

        choose(shell, u8("A"));
        press(shell, 3);
        press(shell, 5);
        // The second winner of A gives up; the next press fills the place.
        event.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
        abandonWinner(shell.screen(), shell.session(), shell.drawCycle());
        press(shell, 2);
        press(shell, 7);
        choose(shell, u8("B"));
        press(shell, 1);
        press(shell, 4); // the designated winner's place
        choose(shell, u8("C"));
        press(shell, 0); // a Stop before the first tick
        choose(shell, u8("D"));
        press(shell, 6);
        // D chosen again: its count starts over.
        choose(shell, u8("D"));
        press(shell, 3);
        press(shell, 2);

        const QByteArray results = event.readFile(u8("抽奖结果.txt"));
        const QByteArray picks = event.readFile(u8("zj.txt"));
        if (qEnvironmentVariableIsSet("PRIZEDRAW_PRINT_RECORD"))
            qInfo("results %s\npicks %s", results.toHex().constData(), picks.toHex().constData());
        QVERIFY(results.count("\r\n") >= 10);
        QCOMPARE(results, kResults);
        QCOMPARE(picks, kPicks);
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestEventRecord)
#include "test_eventrecord.moc"
