// The Windows package at the scalings of real laptops: a 1920 × 1080 screen at 100, 125, 150
// and 175 %, set the way Windows' display settings set it (the user's LogPixels, which wine
// reads as the monitor's DPI, so that Qt scales the program as it would on the laptop). At
// each, one winner is drawn and then a batch of fifty, and the screen is read back as the
// audience sees it: the program's widgets are out of reach in a Windows process. Then the
// package on a Windows without Office: only free fonts renamed to a clean Windows' Chinese
// faces, and the face the program chose for each design face. It starts an X server of its
// own, of a laptop's size. test.sh runs this after the Windows build, naming the package in
// PRIZEDRAW_WINDOWS_ZIP.
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/RenamedFont.h"
#include "tests/support/TestText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace pd;
using namespace pd::test;

namespace {

const QSize kScreen(1920, 1080);
constexpr int kPeople = 60;
constexpr int kBatch = 50;
// Long enough for a draw's fireworks to be over.
constexpr int kFireworksMs = 5500;

// The design's layout in points at the foot of the screen (MainScreen, StartUp): the tier
// chooser 45 above the foot, the Start/Stop button 70 above the chooser, centred.
constexpr int kChooserLeft = 180;
constexpr int kChooserWidth = 108;
constexpr int kChooserAboveFoot = 27 + 45;
constexpr QSize kButton(200, 70);

// The Chinese faces of a clean Windows 10 (PRC) that the program may choose, made from the
// free faces of the same kind: file, English and Chinese family, free source and its number.
struct WindowsFont
{
    const char* file = "";
    const char* english = "";
    const char* chinese = "";
    const char* source = "";
    int number = 0;
};
constexpr const char* kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr const char* kUkai = "/usr/share/fonts/truetype/arphic/ukai.ttc";
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const WindowsFont kCleanWindowsFonts[] = {
    {"simsun.ttf", "SimSun", "宋体", kUming, 0},
    {"simhei.ttf", "SimHei", "黑体", kMicroHei, 0},
    {"simkai.ttf", "KaiTi", "楷体", kUkai, 0},
    {"msyh.ttf", "Microsoft YaHei", "微软雅黑", kMicroHei, 0},
    {"Deng.ttf", "DengXian", "等线", kMicroHei, 0},
};

// The announcement's and the winners' yellow (the button's caption is a paler gold).
bool isYellow(QRgb pixel)
{
    return qRed(pixel) > 225 && qGreen(pixel) > 225 && qBlue(pixel) < 90;
}

// The button's gold rim: pale at its top edge, dark at its bottom edge.
bool isPaleRim(QRgb pixel)
{
    return qRed(pixel) > 235 && qGreen(pixel) > 205 && qGreen(pixel) < 250 && qBlue(pixel) > 120 &&
           qBlue(pixel) < 185;
}
bool isDarkRim(QRgb pixel)
{
    return qRed(pixel) > 115 && qRed(pixel) < 180 && qGreen(pixel) > 70 && qGreen(pixel) < 120 &&
           qBlue(pixel) < 35;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
}

int countIn(const QImage& image, const QRect& area, bool (*matches)(QRgb))
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += matches(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// The longest run of matching pixels in a row of the area, and where it starts.
std::pair<int, int> longestRun(const QImage& image, int y, const QRect& area, bool (*matches)(QRgb))
{
    int best = 0;
    int bestStart = -1;
    int run = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        run = matches(image.pixel(x, y)) ? run + 1 : 0;
        if (run > best) {
            best = run;
            bestStart = x - run + 1;
        }
    }
    return {best, bestStart};
}

// The rows of the area that hold a run of matching pixels at least minRun long: the edges of
// a widget, where the strokes of a text and the background's confetti are shorter.
QRect rowsWithRun(const QImage& image, const QRect& area, bool (*matches)(QRgb), int minRun)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto [length, start] = longestRun(image, y, area, matches);
        if (length >= minRun)
            found |= QRect(start, y, length, 1);
    }
    return found;
}

// The Start/Stop button, found by its rim in the middle of the screen's lower half: from its
// pale top edge to its dark bottom edge. Empty when either edge is missing.
QRect buttonOn(const QImage& image, double scale)
{
    const QRect band(image.width() / 4, image.height() / 2, image.width() / 2, image.height() / 2);
    const int minRun = int(kButton.width() * scale * 0.6);
    const QRect top = rowsWithRun(image, band, isPaleRim, minRun);
    const QRect bottom = rowsWithRun(image, band, isDarkRim, minRun);
    if (top.isEmpty() || bottom.isEmpty() || bottom.bottom() <= top.top())
        return {};
    return QRect(QPoint(std::min(top.left(), bottom.left()), top.top()),
                 QPoint(std::max(top.right(), bottom.right()), bottom.bottom()));
}

// The runs of rows in the area that hold yellow, apart where no row between holds any: the
// lines of text, top to bottom.
QList<std::pair<int, int>> yellowBands(const QImage& image, const QRect& area)
{
    QList<std::pair<int, int>> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (countIn(image, QRect(area.left(), y, area.width(), 1), isYellow) < 3)
            continue;
        if (!bands.isEmpty() && bands.last().second >= y - 2)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

QProcessEnvironment wineEnvironment(const QString& prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's own settings are not the Windows program's: it has no offscreen plug-in,
    // and the screen's DPI is the point of this test.
    env.remove(u8("QT_QPA_PLATFORM"));
    env.remove(u8("QT_FONT_DPI"));
    env.insert(u8("WINEPREFIX"), prefix);
    env.insert(u8("WINEDEBUG"), u8("-all"));
    env.insert(u8("WINEDLLOVERRIDES"), u8("mscoree=;mshtml=")); // no installer dialogs
    return env;
}

QString run(const QProcessEnvironment& env, const QString& program, const QStringList& args,
            int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return u8("(timed out)");
    }
    return QString::fromUtf8(process.readAll());
}

} // namespace

class TestWindowsDpi : public QObject
{
    Q_OBJECT

    QProcess m_xserver;
    QProcess m_windowManager;
    QString m_zip;
    QTemporaryDir m_work;
    QString m_prefix;
    QString m_shots;

    // The package unpacked afresh into a folder of its own, with the photos and the tiers:
    // one winner a press, and fifty drawn fifty a press.
    std::unique_ptr<EventFolder> newEvent(const QString& name)
    {
        const QString into = m_work.filePath(name);
        if (!QDir().mkpath(into) ||
            runTool(u8("sh"), {u8("-c"), u8("unzip -q \"$0\" -d \"$1\" && echo ok"), m_zip, into},
                    60000)
                .isEmpty())
            return nullptr;
        auto event =
            std::make_unique<EventFolder>(into + u'/' + QFileInfo(m_zip).completeBaseName());
        QFile::remove(event->filePath(u8("prizedraw"))); // the Linux program is not wanted
        event->addPhotos(staffNames(kPeople));
        event->writeSettings({{tierDesignName(1), u8("A")},
                              {tierDesignName(1) + u8("人数"), u8("1")},
                              {tierDesignName(2), u8("B")},
                              {tierDesignName(2) + u8("人数"), QString::number(kBatch)},
                              {tierDesignName(2) + u8("每次人数"), QString::number(kBatch)},
                              {u8("是否允许重复"), u8("假")}});
        return event;
    }

    bool setLogPixels(int dpi)
    {
        const QProcessEnvironment env = wineEnvironment(m_prefix);
        run(env, u8("wine"),
            {u8("reg"), u8("add"), u8("HKCU\\Control Panel\\Desktop"), u8("/v"), u8("LogPixels"),
             u8("/t"), u8("REG_DWORD"), u8("/d"), QString::number(dpi), u8("/f")});
        run(env, u8("wineserver"), {u8("--wait")});
        return run(env, u8("wine"),
                   {u8("reg"), u8("query"), u8("HKCU\\Control Panel\\Desktop"), u8("/v"),
                    u8("LogPixels")})
            .contains(u8("0x") + QString::number(dpi, 16));
    }

    static void endWine(const QString& prefix)
    {
        run(wineEnvironment(prefix), u8("wineserver"), {u8("-k")}, 20000);
    }

    // A wine folder made without a display, so that no window of wine's own waits for an
    // answer.
    static bool makeWineFolder(QProcessEnvironment env)
    {
        env.remove(u8("DISPLAY"));
        run(env, u8("wineboot"), {u8("--init")}, 120000);
        run(env, u8("wineserver"), {u8("--wait")}, 60000);
        return QFileInfo::exists(env.value(u8("WINEPREFIX")) + u8("/user.reg"));
    }

    QImage screenshot(const QString& name)
    {
        const QString file = QDir(m_shots).filePath(name + u8(".png"));
        runTool(u8("import"), {u8("-window"), u8("root"), file}, 30000);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // A click into the tier chooser at the foot of the screen, scaled, and the tier's name
    // typed over its text.
    static void chooseTierAt(const QString& window, const QString& tier, double scale)
    {
        xdotool({u8("windowactivate"), u8("--sync"), window});
        const int x = int(std::lround((kChooserLeft + kChooserWidth / 2) * scale));
        const int y = kScreen.height() - int(std::lround((kChooserAboveFoot - 13) * scale));
        xdotool({u8("mousemove"), QString::number(x), QString::number(y), u8("click"), u8("1")});
        xdotool({u8("key"), u8("ctrl+a")});
        xdotool({u8("type"), u8("--delay"), u8("50"), tier});
        QTest::qWait(300);
    }

    // The program started with a clean Windows' fonts only and one winner drawn: its report of
    // the faces, or "!" and what went wrong.
    QString cleanFontsReport()
    {
        const QString fonts = m_work.filePath(u8("fonts"));
        if (!QDir().mkpath(fonts + u8("/cache")))
            return u8("! no font folder");
        for (const WindowsFont& font : kCleanWindowsFonts) {
            if (!writeRenamedFont(u8(font.source), font.number, fonts + u'/' + u8(font.file),
                                  u8(font.english), u8(font.chinese)))
                return u8("! could not make ") + u8(font.file);
        }
        QFile conf(fonts + u8("/fonts.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return u8("! no fonts.conf");
        conf.write(u8("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                      "<fontconfig><dir>%1</dir><cachedir>%1/cache</cachedir></fontconfig>\n")
                       .arg(fonts)
                       .toUtf8());
        conf.close();

        const std::unique_ptr<EventFolder> event = newEvent(u8("event-fonts"));
        if (!event)
            return u8("! no event folder");
        // A wine folder of its own, made with these fonts only: the fonts wine lists there
        // are the ones it found.
        const QString prefix = m_work.filePath(u8("wine-fonts"));
        QProcessEnvironment env = wineEnvironment(prefix);
        env.insert(u8("FONTCONFIG_FILE"), conf.fileName());
        if (!makeWineFolder(env))
            return u8("! wine made no folder");
        const QString reportFile = m_work.filePath(u8("faces.txt"));
        env.insert(u8("PRIZEDRAW_FONT_REPORT"), u8("Z:") + reportFile);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QDir::tempPath());
        program.start(u8("wine"), {event->filePath(u8("prizedraw.exe"))});
        const auto end = qScopeGuard([&] {
            program.kill();
            endWine(prefix);
            program.waitForFinished();
        });
        const QString window = windowNamed(u8("现场抽奖"), 90000);
        if (window.isEmpty())
            return u8("! no window of prizedraw.exe");
        QTest::qWait(1500);
        chooseTierAt(window, u8("A"), 1.0);
        if (!drawUntil(*event, 1, kFireworksMs))
            return u8("! nobody drawn");
        const QImage shot = screenshot(u8("windows-clean-fonts"));
        if (countIn(shot, shot.rect(), isYellow) < 500)
            return u8("! no announcement on the screen");

        // Wine lists the fonts it took from the host: only the clean Windows' ones.
        const QString listed =
            run(env, u8("wine"),
                {u8("reg"), u8("query"),
                 u8("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts")});
        const QString folder = u8("Z:") + QString(fonts).replace(u'/', u'\\');
        if (!listed.contains(folder))
            return u8("! wine listed none of the fonts given: ") + listed.left(300);
        for (const QString& line : listed.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.contains(u8("Z:\\")) && !line.contains(folder))
                return u8("! wine saw a font of the host's: ") + line.trimmed();
        }
        return QString::fromUtf8(fileBytes(reportFile));
    }

private slots:
    void initTestCase()
    {
        m_zip = qEnvironmentVariable("PRIZEDRAW_WINDOWS_ZIP");
        if (m_zip.isEmpty())
            QSKIP("the Windows package is tried by test.sh after the Windows build");
        QVERIFY2(QFileInfo::exists(m_zip), qPrintable(m_zip));
        QVERIFY(m_work.isValid());
        // A laptop's 1920 x 1080 screen of this test's own (test.sh's is 1366 x 768), with a
        // window manager: on the display PRIZEDRAW_DPI_DISPLAY names (":83"), or on a free one
        // that the X server names on its standard output.
        const QString wanted = qEnvironmentVariable("PRIZEDRAW_DPI_DISPLAY");
        QStringList args =
            wanted.isEmpty() ? QStringList{u8("-displayfd"), u8("1")} : QStringList{wanted};
        args << u8("-screen") << u8("0")
             << u8("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()) << u8("-nolisten")
             << u8("tcp");
        m_xserver.start(u8("Xvfb"), args);
        QVERIFY2(m_xserver.waitForStarted(), "no Xvfb (test.sh installs it)");
        QString display = wanted;
        if (display.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(m_xserver.canReadLine(), 20000);
            display = u8(":") + QString::fromLatin1(m_xserver.readLine()).trimmed();
        } else {
            QTest::qWait(1000);
            QCOMPARE(m_xserver.state(), QProcess::Running);
        }
        qInfo("the screen of this test: display %s", qPrintable(display));
        qputenv("DISPLAY", display.toLatin1());
        m_windowManager.start(u8("openbox"), {});
        QVERIFY2(m_windowManager.waitForStarted(), "no openbox (test.sh installs it)");
        QTest::qWait(1000);
        QCOMPARE(xdotool({u8("getdisplaygeometry")}).trimmed(),
                 u8("%1 %2").arg(kScreen.width()).arg(kScreen.height()));
        // Screenshots of a run stay beside it (PRIZEDRAW_SCREENSHOTS) or go with it.
        m_shots = qEnvironmentVariable("PRIZEDRAW_SCREENSHOTS", m_work.filePath(u8("shots")));
        QVERIFY(QDir().mkpath(m_shots));
        // A wine folder of this test's own: the scaling set here must not reach the other
        // tests' wine, which may run at the same time.
        m_prefix = m_work.filePath(u8("wine"));
        QVERIFY2(makeWineFolder(wineEnvironment(m_prefix)), "wine made no folder");
    }

    void drawsAtEachScaling_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("100 %") << 96;
        QTest::newRow("125 %") << 120;
        QTest::newRow("150 %") << 144;
        QTest::newRow("175 %") << 168;
    }
    void drawsAtEachScaling()
    {
        QFETCH(int, dpi);
        const double scale = dpi / 96.0;
        const QString row = QString::number(dpi);
        const std::unique_ptr<EventFolder> event = newEvent(u8("event-") + row);
        QVERIFY(event);
        QVERIFY2(setLogPixels(dpi), "wine did not keep LogPixels");

        QProcess program;
        program.setProcessEnvironment(wineEnvironment(m_prefix));
        program.setWorkingDirectory(QDir::tempPath());
        program.start(u8("wine"), {event->filePath(u8("prizedraw.exe"))});
        QVERIFY(program.waitForStarted());
        const auto end = qScopeGuard([&] {
            program.kill();
            endWine(m_prefix);
            program.waitForFinished();
        });
        const QString window = windowNamed(u8("现场抽奖"), 90000);
        QVERIFY2(!window.isEmpty(), "no window of prizedraw.exe");
        QTest::qWait(1500);

        // Each screenshot once the fireworks are over: they fly over everything.
        chooseTierAt(window, u8("A"), scale);
        QVERIFY(drawUntil(*event, 1, kFireworksMs));
        const QImage one = screenshot(u8("windows-%1dpi-one").arg(dpi));
        chooseTierAt(window, u8("B"), scale);
        QVERIFY(drawUntil(*event, 1 + kBatch, kFireworksMs));
        const QImage batch = screenshot(u8("windows-%1dpi-batch").arg(dpi));
        QCOMPARE(one.size(), kScreen);
        QCOMPARE(batch.size(), kScreen);

        // The program drew at the scaling set: the button is its design size times the scale
        // (the rim stands a little inside the widget).
        const QRect button = buttonOn(one, scale);
        qInfo("%d dpi: the button at %d,%d %dx%d", dpi, button.x(), button.y(), button.width(),
              button.height());
        QVERIFY2(!button.isEmpty(), "no Start/Stop button in the foot's middle");
        const double buttonHeight = button.height() / (kButton.height() * scale);
        QVERIFY2(buttonHeight > 0.88 && buttonHeight < 1.03,
                 qPrintable(QString::number(buttonHeight)));
        // The announcement above it, not over its caption.
        QCOMPARE(countIn(one, button, isYellow), 0);
        const QList<std::pair<int, int>> lines =
            yellowBands(one, QRect(kScreen.width() / 4, kScreen.height() / 4, kScreen.width() / 2,
                                   button.top() - kScreen.height() / 4));
        QVERIFY2(!lines.isEmpty(), "no announcement");

        // The tier chooser's white field, its design height scaled, with its label at its left
        // on the same rows (the label is white text).
        const QRect field = rowsWithRun(
            one, QRect(0, kScreen.height() * 3 / 4, kScreen.width() / 2, kScreen.height() / 4),
            isWhite, int(kChooserWidth * scale * 0.6));
        qInfo("%d dpi: the chooser's field at %d,%d %dx%d", dpi, field.x(), field.y(),
              field.width(), field.height());
        QVERIFY2(!field.isEmpty(), "no tier chooser");
        QVERIFY2(field.height() > 23 * scale && field.height() <= 28 * scale,
                 qPrintable(QString::number(field.height())));
        const QRect label(field.left() - int(130 * scale), field.top(), int(125 * scale),
                          field.height());
        QVERIFY2(countIn(one, label, isWhite) > 20 * scale, "no label beside the chooser");

        // The batch: the grid of fifty neither covers nor moves the button, and the
        // announcement under it is a line of its own, apart from the grid's yellow names.
        QCOMPARE(buttonOn(batch, scale), button);
        QCOMPARE(countIn(batch, button, isYellow), 0);
        const QList<std::pair<int, int>> rows =
            yellowBands(batch, QRect(kScreen.width() / 4, kScreen.height() / 6, kScreen.width() / 2,
                                     button.top() - kScreen.height() / 6));
        QVERIFY2(rows.size() >= 2, qPrintable(QString::number(rows.size())));
        const int announcement = rows.last().second - rows.last().first + 1;
        qInfo("%d dpi: the batch's announcement %d rows high, %d below the grid's names", dpi,
              announcement, rows.last().first - rows[rows.size() - 2].second);
        QVERIFY2(announcement > 20 * scale && announcement < 60 * scale,
                 qPrintable(QString::number(announcement)));
    }

    // A Windows without Office, where neither 隶书 nor 幼圆 is installed: the faces of a clean
    // Windows and none of this machine's (wine reads the host's fonts through fontconfig, here
    // given a folder of those faces only). The program reports the face it chose for each
    // design face; the screen shows the announcement drawn with them.
    void cleanWindowsFonts_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QStringList>("standIn");
        QTest::newRow("宋体 is there") << u8("宋体") << QStringList{u8("SimSun"), u8("宋体")};
        QTest::newRow("隶书: 楷体") << u8("隶书") << QStringList{u8("KaiTi"), u8("楷体")};
        QTest::newRow("幼圆: 微软雅黑")
            << u8("幼圆") << QStringList{u8("Microsoft YaHei"), u8("微软雅黑")};
    }
    void cleanWindowsFonts()
    {
        QFETCH(QString, face);
        QFETCH(QStringList, standIn);
        static const QString report = [this] { return cleanFontsReport(); }();
        QVERIFY2(!report.isEmpty(), "no report of the faces");
        QVERIFY2(!report.startsWith(u'!'), qPrintable(report));
        QString chosen;
        for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts))
            if (line.section(u'=', 0, 0) == face)
                chosen = line.section(u'=', 1);
        QVERIFY2(standIn.contains(chosen), qPrintable(face + u'=' + chosen));
    }

    void cleanupTestCase()
    {
        if (!m_prefix.isEmpty())
            endWine(m_prefix);
        for (QProcess* process : {&m_windowManager, &m_xserver}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }
};

QTEST_MAIN(TestWindowsDpi)
#include "test_windows_dpi.moc"
