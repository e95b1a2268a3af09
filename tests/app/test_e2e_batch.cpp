// Tiers that draw a hundred winners a press, through the real program in a real X server:
// big tiers over a folder of ten thousand people, a kill during a batch's fireworks and a
// restart that goes on with the draw. Driven with xdotool, the files read back.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"
#include "tests/support/WorkbookReader.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <unistd.h>

using namespace pd;
using namespace pd::test;

namespace {

// "员工1" to "员工<count>", with a few distinct photos linked under every name, as a folder
// copied from an HR export of a big company holds them (one file each).
bool addCrowd(EventFolder& event, int count, int distinct = 20)
{
    const QStringList names = staffNames(count);
    for (int i = 0; i < distinct && i < count; ++i)
        event.addPhoto(names[i], quint32(i + 1));
    for (int i = distinct; i < count; ++i) {
        const QByteArray from =
            QFile::encodeName(event.filePath(u8("photo/%1.jpg").arg(names[i % distinct])));
        const QByteArray to = QFile::encodeName(event.filePath(u8("photo/%1.jpg").arg(names[i])));
        if (::link(from.constData(), to.constData()) != 0)
            return false;
    }
    return true;
}

Keys tier(int number, const QString& name, int count, int perPress)
{
    Keys keys{{tierDesignName(number), name},
              {tierDesignName(number) + u8("人数"), QString::number(count)}};
    if (perPress != 1)
        keys.append({tierDesignName(number) + u8("每次人数"), QString::number(perPress)});
    return keys;
}

QStringList winnersOf(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines)
        names << winnerOf(line);
    return names;
}

bool distinct(const QStringList& names)
{
    return QSet<QString>(names.cbegin(), names.cend()).size() == names.size();
}

// One press after another, each drawing the size given, until the results hold them all.
void pressBatches(const EventFolder& event, const QList<int>& sizes)
{
    int expected = int(event.resultLines().size());
    for (const int size : sizes) {
        expected += size;
        QVERIFY2(drawUntil(event, expected), qPrintable(u8("press to %1").arg(expected)));
        QCOMPARE(event.resultLines().size(), expected);
    }
}

} // namespace

class TestE2eBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    // 300 places in batches of 100 take three presses and 250 take 100, 100, 50: every winner
    // a different person, nobody who won a tier before, the pick file and the workbook
    // holding the same people in the same order.
    void bigTiersOverTenThousandPeople()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        QVERIFY(addCrowd(event, 10000));
        event.writeSettings(tier(1, u8("A"), 5, 1) + tier(2, u8("B"), 300, 100) +
                            tier(3, u8("C"), 250, 100) +
                            Keys{{u8("是否允许重复"), u8("假")}, {u8("禁用特效"), u8("真")}});
        event.writeFile(u8("zj.txt"), {});
        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        const QString window = program.waitForWindow(u8("现场抽奖"), 60000);
        QVERIFY(!window.isEmpty());

        chooseTier(window, u8("A"));
        pressBatches(event, {1, 1, 1, 1, 1});
        chooseTier(window, u8("B"));
        pressBatches(event, {100, 100, 100});
        chooseTier(window, u8("C"));
        pressBatches(event, {100, 100, 50});
        // Drawn in full: one more press only says so.
        xdotool({u8("key"), u8("Return")});
        QVERIFY(answerBoxes(program, u8("信息"), u8("Return")));
        QCOMPARE(event.resultLines().size(), 555);

        const QStringList lines = event.resultLines();
        const QStringList names = winnersOf(lines);
        QVERIFY(distinct(names));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString tierText = i < 5 ? u8("A") : i < 305 ? u8("B") : u8("C");
            QCOMPARE(lines[i], names[i] + u8("  ------  ") + tierText);
        }
        QCOMPARE(resultLines(event.readFile(u8("zj.txt"))), names);
        const QList<QStringList> rows = workbookRows(event.filePath(u8("抽奖结果.xlsx")));
        QCOMPARE(rows.size(), 556); // the heading and one row a winner
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(rows[i + 1].contains(names[i]), qPrintable(names[i]));
        QVERIFY(program.process.state() == QProcess::Running);
    }

    // Killed while a batch's fireworks play: started again and going on, the batch is in the
    // results and the workbook once, and the tier's count continues from it.
    void killedDuringABatchsFireworks()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        QVERIFY(addCrowd(event, 200));
        event.writeSettings(tier(1, u8("B"), 30, 10) + Keys{{u8("是否允许重复"), u8("假")}});
        event.writeFile(u8("zj.txt"), {});
        QStringList first;
        {
            ProgramUnderX program(event.path());
            QVERIFY(program.process.waitForStarted());
            const QString window = program.waitForWindow(u8("现场抽奖"));
            QVERIFY(!window.isEmpty());
            chooseTier(window, u8("B"));
            xdotool({u8("key"), u8("Return")});
            QTest::qWait(400);
            xdotool({u8("key"), u8("Return")});
            QTRY_VERIFY_WITH_TIMEOUT(fireworksOverlayShown(), 5000);
            first = winnersOf(event.resultLines());
            QCOMPARE(first.size(), 10);
            program.process.kill(); // SIGKILL, fireworks on the screen
            QVERIFY(program.process.waitForFinished());
        }

        ProgramUnderX again(event.path());
        QVERIFY(again.process.waitForStarted());
        QVERIFY2(answerBoxes(again, u8("信息"), u8("Return")),
                 "no question about the earlier draw");
        const QString window = again.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        chooseTier(window, u8("B"));
        QVERIFY(drawUntil(event, 20, 4600));
        QVERIFY(drawUntil(event, 30, 4600));
        xdotool({u8("key"), u8("Return")});
        QVERIFY2(answerBoxes(again, u8("信息"), u8("Return")), "the tier did not close at 30");

        const QStringList names = winnersOf(event.resultLines());
        QCOMPARE(names.size(), 30);
        QCOMPARE(names.mid(0, 10), first);
        QVERIFY(distinct(names));
        QCOMPARE(resultLines(event.readFile(u8("zj.txt"))), names);
        const QList<QStringList> rows = workbookRows(event.filePath(u8("抽奖结果.xlsx")));
        QCOMPARE(rows.size(), 31);
        for (const QString& name : names) {
            int found = 0;
            for (const QStringList& row : rows)
                found += int(row.contains(name));
            QVERIFY2(found == 1, qPrintable(name));
        }
    }
};

QTEST_MAIN(TestE2eBatch)
#include "test_e2e_batch.moc"
