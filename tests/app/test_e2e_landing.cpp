// A tier that slows down after the Stop, through the real program in a real X server: the
// winner is recorded at the press, the photo frame keeps changing and lands on her photo at
// the set time; a second press during the landing lands at once on the winner recorded; a kill
// during the landing keeps her. Each participant's photo is one colour, so that another X
// client tells whose photo the frame shows.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {

// The photo frame stands where the settings put it on the 1366 × 768 screen; its middle is
// sampled (above the name's band at its foot).
constexpr int kFrameLeft = 533;
constexpr int kFrameTop = 150;
const QPoint kSampled(kFrameLeft + 150, kFrameTop + 150);

// The colour the screen shows at a point, read as another X client does.
QColor colourAt(QPoint at)
{
    QProcess import;
    import.start(u8("import"),
                 {u8("-window"), u8("root"), u8("-crop"), u8("2x2+%1+%2").arg(at.x()).arg(at.y()),
                  u8("-depth"), u8("8"), u8("rgb:-")});
    if (!import.waitForFinished(5000))
        return {};
    const QByteArray rgb = import.readAllStandardOutput();
    if (rgb.size() < 3)
        return {};
    return QColor(quint8(rgb[0]), quint8(rgb[1]), quint8(rgb[2]));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

} // namespace

class TestE2eLanding : public QObject
{
    Q_OBJECT

    QHash<QString, QColor> m_colours;

    // Whose photo the frame shows (empty when nobody's).
    QString shownAt(QPoint at) const
    {
        const QColor seen = colourAt(at);
        for (auto it = m_colours.cbegin(); it != m_colours.cend(); ++it) {
            if (near(seen, it.value()))
                return it.key();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void landsOnTheWinnerRecordedAtThePress()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        QVERIFY(QDir().mkpath(event.filePath(u8("photo"))));
        for (int i = 0; i < 8; ++i) {
            const QString name = u8("来宾%1").arg(i + 1);
            QImage photo(300, 400, QImage::Format_RGB32);
            const QColor colour = QColor::fromHsv(i * 45, 255, 230);
            photo.fill(colour);
            QVERIFY(photo.save(event.filePath(u8("photo/") + name + u8(".jpg")), "JPEG", 95));
            m_colours.insert(name, colour);
        }
        event.writeFile(u8("peizhi.a"),
                        settingsBytes({{u8("zbt"),
                                        {{tierDesignName(1), u8("A")},
                                         {tierDesignName(1) + u8("人数"), u8("3")},
                                         {tierDesignName(1) + u8("减速秒数"), u8("3")},
                                         {u8("照片图片宽"), u8("300")},
                                         {u8("照片图片高"), u8("400")},
                                         {u8("禁用特效"), u8("真")}}},
                                       {u8("zweizhi"),
                                        {{u8("图片框_照片左边"), QString::number(kFrameLeft)},
                                         {u8("图片框_照片顶边"), QString::number(kFrameTop)}}}}));

        QString recorded;
        {
            ProgramUnderX program(event.path());
            const QString window = program.waitForWindow(u8("现场抽奖"));
            QVERIFY(!window.isEmpty());
            chooseTier(window, u8("A"));

            // The whole landing: the frame watched from the Stop on.
            xdotool({u8("key"), u8("Return")});
            QTest::qWait(800);
            xdotool({u8("key"), u8("Return")});
            QElapsedTimer sinceStop;
            sinceStop.start();
            QString shown;
            qint64 lastChange = 0;
            int changes = 0;
            while (sinceStop.elapsed() < 5000) {
                const QString now = shownAt(kSampled);
                if (!now.isEmpty() && now != shown) {
                    shown = now;
                    lastChange = sinceStop.elapsed();
                    changes += 1;
                }
                if (recorded.isEmpty() && !event.resultLines().isEmpty()) {
                    recorded = winnerOf(event.resultLines().first());
                    // On disk at the press, long before the landing ends.
                    QVERIFY2(sinceStop.elapsed() < 1500, "the winner was not recorded at once");
                }
            }
            qInfo("landing of 3 s: %d pictures seen (sampled about every 0.1 s), the last %lld "
                  "ms after the Stop",
                  changes, lastChange);
            QCOMPARE(shown, recorded);
            QVERIFY2(changes >= 5, "the frame did not keep changing during the landing");
            QVERIFY2(lastChange > 2500 && lastChange < 4000,
                     qPrintable(u8("landed %1 ms after the Stop").arg(lastChange)));

            // A second press during the landing lands at once on the winner recorded.
            QTest::qWait(700);
            xdotool({u8("key"), u8("Return")});
            QTest::qWait(800);
            xdotool({u8("key"), u8("Return")});
            QTRY_COMPARE_WITH_TIMEOUT(event.resultLines().size(), 2, 2000);
            const QString second = winnerOf(event.resultLines().at(1));
            QTest::qWait(300);
            xdotool({u8("key"), u8("Return")});
            QElapsedTimer sincePress;
            sincePress.start();
            QTRY_COMPARE_WITH_TIMEOUT(shownAt(kSampled), second, 1500);
            qInfo("a press during the landing: landed within %lld ms", sincePress.elapsed());
            QTest::qWait(1500);
            QCOMPARE(shownAt(kSampled), second);
            QCOMPARE(event.resultLines().size(), 2);

            // A kill during the third landing: she was recorded at the press.
            xdotool({u8("key"), u8("Return")});
            QTest::qWait(800);
            xdotool({u8("key"), u8("Return")});
            QTRY_COMPARE_WITH_TIMEOUT(event.resultLines().size(), 3, 2000);
            QTest::qWait(500);
            program.process.kill();
            QVERIFY(program.process.waitForFinished());
        }
        const QStringList lines = event.resultLines();
        QCOMPARE(lines.size(), 3);
        ProgramUnderX again(event.path());
        QVERIFY2(answerBoxes(again, u8("信息"), u8("Return")), "no question about going on");
        QVERIFY(!again.waitForWindow(u8("现场抽奖")).isEmpty());
        // Gone on with: the three stand, and the tier of three is drawn in full.
        QCOMPARE(event.resultLines(), lines);
        QCOMPARE(QSet<QString>({winnerOf(lines[0]), winnerOf(lines[1]), winnerOf(lines[2])}).size(),
                 3);
        QCOMPARE(winnerOf(lines[0]), recorded);
    }
};

QTEST_MAIN(TestE2eLanding)
#include "test_e2e_landing.moc"
