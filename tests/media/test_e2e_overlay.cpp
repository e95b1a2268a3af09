// The fireworks over the real program in a real X server: wherever no firework is drawn the
// main screen shows unchanged, through translucency when a compositor runs and as the
// overlay's copy of the main window when none does, or when the screen is so large (3840 x
// 2160) that the compositor's blending would cost the movie its rate.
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
QImage screenshot(const QString& path)
{
    runTool(QStringLiteral("import"), {u8("-window"), u8("root"), path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

struct Difference
{
    double equalShare = 0;
    double changedShare = 0;
    double dimmedShare = 0; // darker in some channel than the screen beneath
    QRect dimmedArea;       // around every darker pixel
};

// The rows of the picture that hold at least a few pixels of the winner's line: yellow.
int yellowIn(const QImage& shot, int top, int bottom)
{
    int yellow = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            yellow += qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) < 80;
        }
    return yellow;
}

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size() || a.isNull())
        return d;
    qint64 equal = 0;
    qint64 changed = 0;
    qint64 dimmed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int delta = qAbs(qRed(la[x]) - qRed(lb[x])) +
                              qAbs(qGreen(la[x]) - qGreen(lb[x])) +
                              qAbs(qBlue(la[x]) - qBlue(lb[x]));
            equal += delta <= 6;
            changed += delta > 60;
            if (qRed(la[x]) < qRed(lb[x]) - 24 || qGreen(la[x]) < qGreen(lb[x]) - 24 ||
                qBlue(la[x]) < qBlue(lb[x]) - 24) {
                ++dimmed;
                d.dimmedArea |= QRect(x, y, 1, 1);
            }
        }
    }
    const double total = double(a.width()) * a.height();
    d.equalShare = equal / total;
    d.changedShare = changed / total;
    d.dimmedShare = dimmed / total;
    return d;
}
} // namespace

class TestE2eOverlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
        if (runTool(u8("sh"), {u8("-c"), u8("command -v import xdotool")}).count(u8("/")) < 2)
            QSKIP("needs ImageMagick's import and xdotool");
    }

    void fireworksLeaveTheScreenVisible_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<bool>("seeThrough"); // the overlay's window, by its depth
        QTest::newRow("1366 x 768, no compositor") << QSize(1366, 768) << false << false;
        QTest::newRow("1366 x 768, compositor") << QSize(1366, 768) << true << true;
        QTest::newRow("3840 x 2160, no compositor") << QSize(3840, 2160) << false << false;
        QTest::newRow("3840 x 2160, compositor") << QSize(3840, 2160) << true << false;
    }
    void fireworksLeaveTheScreenVisible()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, compositor);
        QFETCH(bool, seeThrough);
        std::unique_ptr<ScreenOfItsOwn> own;
        if (screen != QSize(1366, 768)) {
            own = std::make_unique<ScreenOfItsOwn>(screen);
            QVERIFY2(own->isValid(), "no X server of the size (test.sh installs Xvfb)");
        }
        const Compositor composer(compositor);
        QCOMPARE(composer.isRunning(), compositor);

        EventFolder event;
        QVERIFY(event.isValid());
        for (const QString& name : {u8("张伟"), u8("王芳"), u8("李娜")})
            event.addPhoto(name, 3, QSize(300, 380));
        event.writeSettings(
            {{tierDesignName(1), u8("A")}, {tierDesignName(1) + u8("人数"), u8("3")}});

        ProgramUnderX program(event.path());
        QVERIFY(program.process.waitForStarted());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        chooseTier(window, u8("A"), QRect(QPoint(0, 0), screen));
        xdotool({u8("key"), u8("Return")});
        QTest::qWait(300);
        xdotool({u8("key"), u8("Return")});

        // The fireworks play for four seconds over a screen that no longer changes.
        QString overlay;
        QList<QImage> during;
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(550);
            if (overlay.isEmpty())
                overlay = fireworksOverlayInfo(screen.width());
            during << screenshot(event.filePath(u8("during%1.png").arg(i)));
        }
        QTest::qWait(2000);
        const QImage after = screenshot(event.filePath(u8("after.png")));
        QVERIFY(!after.isNull());
        QCOMPARE(after.size(), screen);
        QVERIFY2(overlay.contains(seeThrough ? u8("Depth: 32") : u8("Depth: 24")),
                 qPrintable(overlay));

        double mostChanged = 0;
        double mostDimmed = 0;
        QRect dimmedArea;
        for (const QImage& shot : during) {
            const Difference d = compare(shot, after);
            mostDimmed = qMax(mostDimmed, d.dimmedShare);
            dimmedArea |= d.dimmedArea;
            // Wherever no firework is drawn the main screen shows through unchanged.
            QVERIFY2(d.equalShare > 0.6,
                     qPrintable(u8("only %1 of the screen unchanged").arg(d.equalShare)));
            mostChanged = qMax(mostChanged, d.changedShare);
        }
        // The winner's line, yellow under the photo frame, shows under the fireworks as
        // after them: the rows that hold it once the fireworks are gone hold it during them.
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < after.height(); ++y) {
            if (yellowIn(after, y, y) >= 20) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        QVERIFY2(top >= 0 && bottom - top < screen.height() / 10,
                 qPrintable(u8("winner's line in rows %1 to %2").arg(top).arg(bottom)));
        for (const QImage& shot : {during.first(), after}) {
            const int yellow = yellowIn(shot, top, bottom);
            QVERIFY2(yellow > 500, qPrintable(u8("winner's line: %1 yellow pixels").arg(yellow)));
        }
        // And the fireworks are there, as large with a compositor as without one, and in
        // both cases their light is added to the screen: nothing beneath a star ends darker
        // in any channel (a window cut to the stars' shapes, or a star blended over the red
        // as a colour, would take red away), so no star leaves a dark halo.
        qInfo("changed at most %.1f %%, dimmed at most %.1f %%", mostChanged * 100,
              mostDimmed * 100);
        QVERIFY2(mostChanged > 0.05, qPrintable(u8("fireworks cover only %1").arg(mostChanged)));
        QVERIFY2(mostDimmed < 0.0005,
                 qPrintable(u8("darkened %1 of the screen, within %2,%3 %4 x %5")
                                .arg(mostDimmed)
                                .arg(dimmedArea.x())
                                .arg(dimmedArea.y())
                                .arg(dimmedArea.width())
                                .arg(dimmedArea.height())));
        QVERIFY(program.process.state() == QProcess::Running);
    }
};

QTEST_MAIN(TestE2eOverlay)
#include "test_e2e_overlay.moc"
