// The operator's real input path: the program in a real X server with a window manager,
// driven by xdotool with real key holds (X repeats a held key as release + press pairs),
// real clicks, a presenter remote's Page keys, and the fireworks with and without a
// compositor. One program runs the whole event; each case counts the results it adds.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QImage>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace pd;
using namespace pd::test;

namespace {
// xdotool's own sleep keeps the hold's length exact, whatever this process does meanwhile.
void holdKey(const QString& key, double seconds)
{
    runTool(u8("xdotool"),
            {u8("keydown"), key, u8("sleep"), QString::number(seconds), u8("keyup"), key},
            int(seconds * 1000) + 10000);
}

void clickAt(int x, int y, int button = 1)
{
    xdotool({u8("mousemove"), QString::number(x), QString::number(y), u8("click"),
             QString::number(button)});
}

// The Start/Stop button's top rim on a 1366 × 768 screen with the default layout: the
// announcement line, empty before a draw, lies across it.
constexpr int kButtonX = 680;
constexpr int kButtonY = 632;
// Where the announcement's last rows cross the button's top.
constexpr int kLineOverButtonY = 628;
// The tier chooser at the lower left.
constexpr int kChooserX = 220;
constexpr int kChooserY = 709;
} // namespace

// A case stops at its first wrong count: the counts after it would only repeat the fault.
#define EXPECT_RESULTS(...)                                                                        \
    do {                                                                                           \
        expectResults(__VA_ARGS__);                                                                \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

class TestE2eInput : public QObject
{
    Q_OBJECT

    QStringList results() const { return m_event->resultLines(); }
    // Waits out the key or click's effects, then checks how many results it added.
    void expectResults(int total, int settleMs = 700)
    {
        QTest::qWait(settleMs);
        QCOMPARE(results().size(), total);
        for (const QString& line : results())
            QVERIFY2(line.endsWith(u8("  ------  A")), qPrintable(line));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
        if (runTool(u8("sh"), {u8("-c"), u8("command -v xdotool")}).isEmpty())
            QSKIP("needs xdotool");
        m_event = std::make_unique<EventFolder>();
        QVERIFY(m_event->isValid());
        m_event->addPhotos(staffNames(30));
        // One tier of 30 winners, repeats off, fireworks on: a held key that drew twice would
        // show as an extra line, and the overlay is open after every Stop.
        m_event->writeSettings({{tierDesignName(1), u8("A")},
                                {tierDesignName(1) + u8("人数"), u8("30")},
                                {u8("是否允许重复"), u8("假")}});

        m_program = std::make_unique<ProgramUnderX>(m_event->path());
        QVERIFY(m_program->process.waitForStarted());
        m_window = m_program->waitForWindow(u8("现场抽奖"));
        QVERIFY(!m_window.isEmpty());
        chooseTier(m_window, u8("A"));
    }

    void cleanupTestCase()
    {
        if (m_program)
            QVERIFY(m_program->process.state() == QProcess::Running);
        m_program.reset();
    }

    // An empty announcement line lying over the button takes no click: the button starts
    // and stops, and nothing is dragged (no place is stored for the line).
    void clickOnTheButtonUnderAnEmptyLine()
    {
        clickAt(kButtonX, kButtonY);
        EXPECT_RESULTS(0, 600);
        clickAt(kButtonX, kButtonY);
        EXPECT_RESULTS(1);
        QVERIFY(!fromLocal8(m_event->readFile(u8("peizhi.a"))).contains(u8("透明标签_恭喜")));
        QTest::qWait(3600); // the fireworks end
    }

    // After a winner the announcement runs across the button's top rim: its lower strokes
    // are drawn over the button, so the room reads the whole line, and a click there still
    // reaches the button.
    void winnersLineOverTheButton()
    {
        const int before = results().size();
        QVERIFY(before > 0);
        const QString path = m_event->filePath(u8("line.png"));
        runTool(u8("import"), {u8("-window"), u8("root"), path});
        const QImage shot(path);
        QVERIFY(!shot.isNull());
        int yellow = 0;
        for (int y = 626; y < 632; ++y) {
            for (int x = 583; x < 783; ++x) {
                const QRgb p = shot.pixel(x, y);
                yellow += qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) < 100;
            }
        }
        QVERIFY2(yellow > 50,
                 qPrintable(u8("%1 yellow pixels of the line over the button").arg(yellow)));

        clickAt(kButtonX, kLineOverButtonY);
        EXPECT_RESULTS(before, 600);
        clickAt(kButtonX, kLineOverButtonY);
        EXPECT_RESULTS(before + 1);
        QVERIFY(!fromLocal8(m_event->readFile(u8("peizhi.a"))).contains(u8("透明标签_恭喜")));
        QTest::qWait(3600); // the fireworks end
    }

    // A key held for two seconds is one press: the first hold starts, the second stops, and
    // the repeats during the fireworks after the Stop start nothing.
    void heldKeyIsOnePress_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Enter") << u8("Return");
        QTest::newRow("Space on the button") << u8("space");
    }
    void heldKeyIsOnePress()
    {
        QFETCH(QString, key);
        const int before = results().size();
        holdKey(key, 2);
        EXPECT_RESULTS(before);
        holdKey(key, 2);
        EXPECT_RESULTS(before + 1);
        holdKey(key, 2); // Start, closing the fireworks
        EXPECT_RESULTS(before + 1);
        holdKey(key, 2);
        EXPECT_RESULTS(before + 2, 1500);
    }

    // Space 50 ms after a mouse Stop falls in the cool-down: it must not reach the tier
    // chooser, whose text would be replaced; the button has the keyboard again afterwards.
    void keysInTheCoolDownStayOutOfTheChooser()
    {
        const int before = results().size();
        clickAt(kButtonX, kButtonY);
        QTest::qWait(500);
        xdotool({u8("click"), u8("1"), u8("sleep"), u8("0.05"), u8("key"), u8("space")});
        EXPECT_RESULTS(before + 1);
        holdKey(u8("space"), 2);
        EXPECT_RESULTS(before + 1);
        xdotool({u8("key"), u8("space")});
        EXPECT_RESULTS(before + 2); // every line still names tier A
    }

    // A presenter remote's Page Down / Page Up act like Enter, even with the chooser holding
    // the keyboard (whose list they would step otherwise), one press per hold.
    void presenterRemoteRunsTheDraw()
    {
        const int before = results().size();
        clickAt(kChooserX, kChooserY);
        QTest::qWait(200);
        xdotool({u8("key"), u8("Next")});
        EXPECT_RESULTS(before);
        xdotool({u8("key"), u8("Prior")});
        EXPECT_RESULTS(before + 1);
        holdKey(u8("Next"), 2);
        EXPECT_RESULTS(before + 1);
        xdotool({u8("key"), u8("Prior")});
        EXPECT_RESULTS(before + 2);
    }

    // The fireworks never take a click: during the four seconds after a Stop the button
    // starts and stops the next draw, with and without a compositor.
    void clicksPassTheFireworks_data() { addCompositorRows(); }
    void clicksPassTheFireworks()
    {
        QFETCH(bool, compositor);
        const Compositor composer(compositor);
        QCOMPARE(composer.isRunning(), compositor);
        QTest::qWait(3000); // any earlier fireworks are over
        const int before = results().size();
        clickAt(kButtonX, kButtonY);
        QTest::qWait(400);
        clickAt(kButtonX, kButtonY); // Stop: the fireworks open for four seconds
        EXPECT_RESULTS(before + 1, 800);
        clickAt(kButtonX, kButtonY); // Start through the fireworks
        QTest::qWait(400);
        clickAt(kButtonX, kButtonY);
        EXPECT_RESULTS(before + 2, 600);
    }

private:
    std::unique_ptr<EventFolder> m_event;
    std::unique_ptr<ProgramUnderX> m_program;
    QString m_window;
};

QTEST_MAIN(TestE2eInput)
#include "test_e2e_input.moc"
