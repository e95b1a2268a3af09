// The tier chooser as the operator uses it with the mouse: a click on its arrow, a click on a
// tier in the list, and at once Enter, which must start the roll (the list hands the keyboard
// back as it closes); the next Enter stops it on a winner of that tier.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QTest>

using namespace pd;
using namespace pd::test;

class TestE2eChooser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void enterStartsAtOnceAfterAChoiceWithTheMouse()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        event.addPhotos(staffNames(12));
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("100")},
                             {tierDesignName(2), u8("B")},
                             {tierDesignName(2) + u8("人数"), u8("100")},
                             {u8("是否允许重复"), u8("真")}});
        ProgramUnderX program(event.path());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        // Each choice another tier than the one before, as between two prizes on the night.
        for (int choice = 1; choice <= 6; ++choice) {
            const int row = choice % 2 == 1 ? 2 : 1;
            const QString tier = row == 1 ? u8("A") : u8("B");
            QVERIFY2(chooseTierWithTheMouse(program.process, window, row, 2), qPrintable(tier));
            QVERIFY2(drawUntil(event, choice, 300), qPrintable(u8("choice %1").arg(choice)));
            QVERIFY(event.resultLines().last().endsWith(u8("  ------  ") + tier));
        }
    }
};

QTEST_MAIN(TestE2eChooser)
#include "test_e2e_chooser.moc"
