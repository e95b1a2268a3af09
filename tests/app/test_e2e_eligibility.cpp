// A tier limited to one department, through the real program in a real X server: fifty
// winners drawn ten a press, and nobody of another department ever on a tile, rolling or
// announced. The department's photos are green and everyone else's blue, so that another X
// client sees from the screen alone whose photos the grid shows.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {

// The band of the 1366 × 768 screen between the subtitle and the Start/Stop button, where the
// grid stands.
const QRect kBand(0, 130, 1366, 480);

// Pixels of the band in each department's colour, as another X client sees the screen.
struct Seen
{
    int green = 0;
    int blue = 0;
};

Seen seen()
{
    QProcess import;
    import.start(
        u8("import"),
        {u8("-window"), u8("root"), u8("-crop"),
         u8("%1x%2+%3+%4").arg(kBand.width()).arg(kBand.height()).arg(kBand.x()).arg(kBand.y()),
         u8("-depth"), u8("8"), u8("rgb:-")});
    Seen out;
    if (!import.waitForFinished(10000))
        return out;
    const QByteArray rgb = import.readAllStandardOutput();
    for (qsizetype i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = quint8(rgb[i]);
        const int g = quint8(rgb[i + 1]);
        const int b = quint8(rgb[i + 2]);
        out.green += g > 150 && r < 90 && b < 90;
        out.blue += b > 150 && r < 90 && g < 90;
    }
    return out;
}

} // namespace

class TestE2eEligibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void aTierOfOneDepartmentShowsNobodyElse()
    {
        EventFolder event;
        QVERIFY(event.isValid());
        QVERIFY(QDir().mkpath(event.filePath(u8("photo"))));
        // The participants table an import leaves: 60 of 销售部, 60 of three others.
        QString table = u8("姓名,部门\r\n");
        QSet<QString> sales;
        const QStringList others{u8("研发部"), u8("财务部"), u8("后勤部")};
        for (int i = 1; i <= 120; ++i) {
            const QString name = u8("员工%1").arg(i, 3, 10, QChar(u'0'));
            const bool inSales = i % 2 == 0;
            QImage photo(120, 160, QImage::Format_RGB32);
            photo.fill(inSales ? QColor(20, 200, 40) : QColor(30, 40, 220));
            QVERIFY(photo.save(event.filePath(u8("photo/") + name + u8(".jpg")), "JPEG", 92));
            table += name + u8(",") + (inSales ? u8("销售部") : others.at(i % 3)) + u8("\r\n");
            if (inSales)
                sales.insert(name);
        }
        event.writeFile(u8("参加者名单.csv"), "\xEF\xBB\xBF" + table.toUtf8());
        event.writeSettings({{tierDesignName(1), u8("A")},
                             {tierDesignName(1) + u8("人数"), u8("50")},
                             {tierDesignName(1) + u8("每次人数"), u8("10")},
                             {tierDesignName(1) + u8("限定"), u8("销售部")},
                             {u8("禁用特效"), u8("真")}});

        ProgramUnderX program(event.path());
        const QString window = program.waitForWindow(u8("现场抽奖"));
        QVERIFY(!window.isEmpty());
        chooseTier(window, u8("A"));
        int greenSeen = 0;
        for (int press = 1; press <= 5; ++press) {
            xdotool({u8("key"), u8("Return")});
            for (int sample = 0; sample < 3; ++sample) {
                QTest::qWait(300);
                const Seen rolling = seen();
                QVERIFY2(rolling.blue == 0,
                         qPrintable(u8("press %1: %2 pixels of another department rolling")
                                        .arg(press)
                                        .arg(rolling.blue)));
                greenSeen += rolling.green;
            }
            xdotool({u8("key"), u8("Return")});
            QTRY_COMPARE_WITH_TIMEOUT(event.resultLines().size(), press * 10, 5000);
            QTest::qWait(400);
            const Seen announced = seen();
            QCOMPARE(announced.blue, 0);
            QVERIFY(announced.green > 0);
            QTest::qWait(400);
        }
        QVERIFY2(greenSeen > 0, "the grid never showed a photo");
        const QStringList lines = event.resultLines();
        QCOMPARE(lines.size(), 50);
        QSet<QString> winners;
        for (const QString& line : lines) {
            QVERIFY2(sales.contains(winnerOf(line)), qPrintable(line));
            winners.insert(winnerOf(line));
        }
        QCOMPARE(winners.size(), 50);

        // The audit committed to the tier's rule and to everyone's department, so that the
        // replay holds every press's pool to the rule: all fifty check out.
        const QString box = openExitBox(program.process, window);
        QVERIFY(!box.isEmpty());
        confirmExitBox(box);
        QVERIFY(program.process.waitForFinished(5000));
        const QByteArray audit = event.readFile(u8("抽奖审计.txt"));
        QVERIFY(audit.contains("1\\tonly\\t销售部\\n"));
        QVERIFY(audit.contains("group\\t销售部\\t员工002\\n"));
        const std::optional<QString> report =
            verifiedReport(QStringLiteral(PRIZEDRAW_EXE), event.path());
        QVERIFY(report);
        QVERIFY2(
            report->contains(u8("50 drawn by the seed, 0 designated by the operator, all match")),
            qPrintable(*report));
    }
};

QTEST_MAIN(TestE2eEligibility)
#include "test_e2e_eligibility.moc"
