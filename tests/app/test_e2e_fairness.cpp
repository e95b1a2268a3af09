// The verifiable draw through the real program in a real X server: F9 shows the round's
// commitment before the first winner (already in the audit file, before any result), the
// room's number typed into its window is recorded, the exit box's OK reveals the seed, and
// "prizedraw --verify" on the event folder finds both winners drawn by the seed.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace pd;
using namespace pd::test;

class TestE2eFairness : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void commitmentBeforeTheFirstWinnerSeedAfterTheExit()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(12));
        event.writeSettings(
            {{tierDesignName(1), u8("A")}, {tierDesignName(1) + u8("人数"), u8("5")}});
        ProgramUnderX program(event.path());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());

        xdotool({u8("windowactivate"), u8("--sync"), window});
        xdotool({u8("key"), u8("F9")});
        const QString commitment = program.waitForWindow(u8("公平性验证"));
        QVERIFY2(!commitment.isEmpty(), "F9 showed no commitment");
        const auto audit = [&event] {
            QFile file(event.filePath(u8("抽奖审计.txt")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(audit().contains("\"commitment\""));
        QVERIFY(!QFile::exists(event.filePath(u8("抽奖结果.txt"))));
        // The room's number, typed where the window's focus is (the number's field).
        xdotool({u8("windowactivate"), u8("--sync"), commitment});
        xdotool({u8("type"), u8("--delay"), u8("50"), u8("58")});
        xdotool({u8("key"), u8("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(audit().contains("\"number\":\"58\""), 5000);
        xdotool({u8("key"), u8("Escape")});
        QTest::qWait(300);

        chooseTier(window, u8("A"));
        QVERIFY(drawUntil(event, 1, 300));
        QVERIFY(drawUntil(event, 2, 300));
        QVERIFY(!audit().contains("\"reveal\""));
        const QString box = openExitBox(program.process, window);
        QVERIFY(!box.isEmpty());
        confirmExitBox(box);
        QVERIFY(program.process.waitForFinished(5000));
        QVERIFY(audit().contains("\"reveal\""));

        const std::optional<QString> report =
            verifiedReport(QStringLiteral(PRIZEDRAW_EXE), event.path());
        QVERIFY(report);
        QVERIFY2(
            report->contains(u8("2 drawn by the seed, 0 designated by the operator, all match")),
            qPrintable(*report));
    }
};

QTEST_MAIN(TestE2eFairness)
#include "test_e2e_fairness.moc"
