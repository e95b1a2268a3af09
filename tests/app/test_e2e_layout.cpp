// The screen as the room sees it, in a real X server with a window manager: window mode shows
// the whole frame on the screen (its close box within reach), and the main title stands in
// the middle of the screen.
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace pd::test;

namespace {
int field(const QString& text, const QString& name)
{
    const QRegularExpression re(name + u8(":\\s+(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -9999;
}
} // namespace

class TestE2eLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
        m_event = std::make_unique<EventFolder>();
        QVERIFY(m_event->isValid());
        // Window mode, and a company title saved as UTF-8 by a Linux editor.
        m_event->writeSettings({{u8("界面大小"), u8("窗口")}});
        m_event->writeFile(u8("cjini.txt"), u8("星光科技年会").toUtf8());

        m_program = std::make_unique<ProgramUnderX>(m_event->path());
        QVERIFY(m_program->process.waitForStarted());
        m_window = m_program->waitForWindow(u8("现场抽奖"));
        QVERIFY(!m_window.isEmpty());
        QTest::qWait(2000); // the frame is fitted once the window manager has framed the window
    }

    void cleanupTestCase() { m_program.reset(); }

    // The frame's outer corner is at (0, 0) and the framed window ends at the screen's edges:
    // the caption bar and the close box are on the screen.
    void windowModeShowsTheWholeFrame()
    {
        const QString info = runTool(u8("xwininfo"), {u8("-id"), m_window});
        const QString extents =
            runTool(u8("xprop"), {u8("-id"), m_window, u8("_NET_FRAME_EXTENTS")});
        const QStringList e = extents.section(u8("="), 1).split(u8(","), Qt::SkipEmptyParts);
        QCOMPARE(e.size(), 4);
        const int left = e[0].trimmed().toInt();
        const int right = e[1].trimmed().toInt();
        const int top = e[2].trimmed().toInt();
        const int bottom = e[3].trimmed().toInt();
        QVERIFY2(top > 0, qPrintable(extents)); // a caption bar is there
        const int x = field(info, u8("Absolute upper-left X"));
        const int y = field(info, u8("Absolute upper-left Y"));
        const int width = field(info, u8("Width"));
        const int height = field(info, u8("Height"));
        QCOMPARE(x - left, 0);
        QCOMPARE(y - top, 0);
        QCOMPARE(x + width + right, 1366);
        QCOMPARE(y + height + bottom, 768);
    }

    // The main title stands in the middle of the screen, where the button does.
    void titleStandsInTheMiddle()
    {
        const QString shot = m_event->filePath(u8("shot.png"));
        runTool(u8("import"), {u8("-window"), u8("root"), shot});
        const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(1366, 768));
        // The title's white strokes in its band (client rows 32 to 93, under the caption bar).
        int first = image.width();
        int last = -1;
        for (int y = 45; y < 120; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                }
            }
        QVERIFY2(last > first + 200, qPrintable(u8("title spans %1 to %2").arg(first).arg(last)));
        const double middle = (first + last) / 2.0;
        QVERIFY2(qAbs(middle - 683) <= 4, qPrintable(u8("title's middle at %1").arg(middle)));
    }

private:
    std::unique_ptr<EventFolder> m_event;
    std::unique_ptr<ProgramUnderX> m_program;
    QString m_window;
};

QTEST_MAIN(TestE2eLayout)
#include "test_e2e_layout.moc"
