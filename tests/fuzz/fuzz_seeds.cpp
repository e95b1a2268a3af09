// Writes the seed corpora of the fuzz targets into <out>/<target>/: settings files as the
// program and the demo event write them, scrambled names, photos with and without an
// embedded preview (and damaged ones), awkward file names, and the seven fireworks movies
// with a small movie of our own. Usage: fuzz_seeds <out folder> <movies folder>
#include "data/Text.h"
#include "draw/ResultsWorkbook.h"
#include "media/MovieFormat.h"
#include "platform/Random.h"
#include "settings/TextScrambler.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

using namespace pd;

namespace {

// Cleared by any failed write, by a movies folder without movies and by a workbook that cannot be
// made or read; main then exits with 1, though every other seed is still written.
bool g_ok = true;

// Makes the folder on each call, so callers need not create it; a failed open or a short write is
// reported on stderr with the path and clears g_ok instead of stopping the run.
void put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        g_ok = false;
    }
}

// The profile target's input: three length bytes, section, key, value, then the file.
QByteArray profileInput(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                        const QByteArray& content)
{
    QByteArray input;
    // Each length goes in as one byte, and the target takes them modulo 16, 16 and 64, so a
    // section or key must stay under 16 bytes and a value under 64 to be read back as given:
    // "zweizhi" gives the byte 7.
    input.append(char(section.size())).append(char(key.size())).append(char(value.size()));
    return input + section + key + value + content;
}

// Each seed stores one key into a different file shape: the demo settings, a section the demo
// lacks, line feeds only, a byte-order mark before the first section, no file at all, and a very
// long line.
void profileSeeds(const QString& folder)
{
    const QByteArray demo = demoSettings(QStringLiteral("/event/prizes"));
    const QByteArray speed = toLocal8(QStringLiteral("滚动速度"));
    put(folder, "demo", profileInput("zbt", speed, "45", demo));
    put(folder, "newsection",
        profileInput("zweizhi", toLocal8(QStringLiteral("标签1左边")), "120", demo));
    // The value " sub " has blanks around it, so the target's trimming of a stored value is
    // exercised.
    put(folder, "lfonly",
        profileInput("ZBT", "fbt", " sub ", QByteArray(demo).replace("\r\n", "\n")));
    put(folder, "bom",
        profileInput("yanse", toLocal8(QStringLiteral("主标题字体颜色")), "255",
                     "\xEF\xBB\xBF[yanse]\r\nx=1\r\n[zbt]\r\nzbt=t"));
    put(folder, "empty", profileInput("zbt", "password", "Qm4Z", {}));
    put(folder, "longvalue",
        profileInput("zbt", "zbt", "t", "[zbt]\r\nzbt=" + QByteArray(12000, 'x') + "\r\n"));
}

void descrambleSeeds(const QString& folder)
{
    Random random;
    // The tick hands scramble 1, 2, 3 and so on, one per call, in place of a clock.
    qint64 clock = 1;
    const auto tick = [&clock] { return clock++; };
    put(folder, "name", scramble(toLocal8(QStringLiteral("张三")), random, tick));
    put(folder, "password", scramble("secret-123", random, tick));
    put(folder, "outside", "!!Qm~~zz");
    put(folder, "odd", "Qm4");
    put(folder, "alphabet", QByteArray("\x3E") + kDefaultAlphabet.toByteArray() + "Kb1X");
}

// A failed save is not checked and leaves the bytes empty.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void pictureSeeds(const QString& folder)
{
    PhotoOptions options;
    options.size = QSize(96, 120);
    options.grain = 0;
    options.quality = 60;
    // This photo keeps the default of the preview option; only the second turns it off.
    const QByteArray withPreview = makePhoto(QStringLiteral("张三"), 1, options);
    options.preview = false;
    const QByteArray plain = makePhoto(QStringLiteral("李四"), 2, options);
    put(folder, "preview.jpg", withPreview);
    put(folder, "plain.jpg", plain);
    put(folder, "truncated.jpg", withPreview.first(withPreview.size() / 2));
    QByteArray badPreview = withPreview;
    // The search starts past the start marker at offset 0, so it finds a second one, the embedded
    // preview's; when there is none, the copy stays whole.
    const qsizetype inner = badPreview.indexOf("\xFF\xD8", 3);
    if (inner > 0)
        badPreview.replace(inner + 2, 40, QByteArray(40, '\x5A'));
    put(folder, "badpreview.jpg", badPreview);
    // PNG content under a .jpg name.
    put(folder, "png.jpg", pngOf(portraitImage(QStringLiteral("王五"), 3, QSize(40, 50))));
    put(folder, "text.jpg", "not a photo\r\n");
}

void nameSeeds(const QString& folder)
{
    // The first byte of each input picks the extension's letter case.
    put(folder, "utf8", "\x00" + QStringLiteral("张三").toUtf8());
    put(folder, "gbk", "\x07" + toLocal8(QStringLiteral("李四")));
    put(folder, "dots", QByteArray("\x02") + "a.b.c");
    put(folder, "dotfirst", QByteArray("\x00", 1) + ".hidden");
    put(folder, "emoji", "\x01" + QStringLiteral("王😀五 한").toUtf8());
    put(folder, "long", "\x00" + QString(60, QChar(0x5F20)).toUtf8());
    put(folder, "backslash", QByteArray("\x04") + "c:\\photo\\x");
    put(folder, "euro", QByteArray("\x00") + "\x80\x81\x40");
    // Names a results line could not hold as they are: a vertical tab alone (no name at all),
    // the separator, a decomposed letter.
    put(folder, "tab", QByteArray("\xA0\x0B"));
    put(folder, "separator", "\x00" + QStringLiteral("甲  ------  特等奖").toUtf8());
    put(folder, "decomposed", QByteArray("\x00") + "Zoe\xCC\x88");
}

void movieSeeds(const QString& folder, const QString& movies)
{
    // An unreadable movie is skipped without a message; with none found, the small movie is still
    // written.
    const QDir source(movies);
    const QStringList files = source.entryList({QStringLiteral("*.pdfw")}, QDir::Files);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no movies in %s\n", qPrintable(movies));
        g_ok = false;
    }
    for (const QString& name : files) {
        QFile file(source.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            put(folder, name, file.readAll());
    }
    // The small movie has 20 frames at a rate of 10 and one crossette shell with 12 particles,
    // launched at frame 2.
    Movie movie;
    movie.width = 64;
    movie.height = 48;
    movie.frameRate = 10;
    movie.frameCount = 20;
    movie.gravity = 100;
    FireworkShell shell;
    shell.launchFrame = 2;
    shell.riseFrames = 3;
    shell.x = 30;
    shell.y = 20;
    shell.type = BurstType::Crossette;
    shell.first = {255, 200, 0};
    shell.second = {0, 100, 255};
    shell.particles = 12;
    shell.speed = 50;
    shell.lifeFrames = 8;
    shell.seed = 7;
    movie.shells = {shell};
    put(folder, "small.pdfw", writeMovie(movie));
}

// Rosters: text tables in each encoding (first byte even) and a workbook (first byte odd).
void rosterSeeds(const QString& folder)
{
    // An even first byte picks the text reader; the rows hold a repeated name, a quoted field with
    // a comma and a name with a dot.
    put(folder, "csv",
        QByteArray(1, '\0') +
            QStringLiteral("姓名,部门\r\n张三,销售部\r\n张三,\"研发, 一部\"\r\n李四.五,\r\n")
                .toUtf8());
    put(folder, "gbk", "\x02" + toLocal8(QStringLiteral("张三\r\n张三\r\n\r\n王/五\r\n")));
    // A title line comes before the header row.
    put(folder, "title",
        "\x06" + toLocal8(QStringLiteral("2026年度年会参会人员名单\r\n序号,工号,姓名,部门\r\n"
                                         "1,001,CON,销售部\r\n2,002,张伟  ------  乙,\r\n")));
    const QString text = QStringLiteral("姓名\t部门\r\n欧阳娜娜\t后勤部\r\n");
    // The explicit length keeps the even selector byte and the bytes FF FE; the text follows as
    // the host's UTF-16 code units, which match that mark on a little-endian host.
    QByteArray utf16("\x04\xFF\xFE", 3);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    put(folder, "utf16", utf16);
    // The workbook is written to a file, read back, stored with the odd selector byte 1 and then
    // removed.
    const QString workbook = QDir(folder).filePath(QStringLiteral("workbook.xlsx"));
    QList<ResultRow> rows = {
        {1, QStringLiteral("张三"), QStringLiteral("一等奖"), ResultRow::Status::Won, {}},
        {2, QStringLiteral("张三"), QStringLiteral("二等奖"), ResultRow::Status::GaveUp, {}},
        {0, QStringLiteral("(上一个中奖人放弃)"), {}, ResultRow::Status::Note, {}}};
    QDir().mkpath(folder);
    if (!writeResultsWorkbook(workbook, rows)) {
        g_ok = false;
        return;
    }
    QFile file(workbook);
    if (!file.open(QIODevice::ReadOnly)) {
        g_ok = false;
        return;
    }
    put(folder, "workbook", "\x01" + file.readAll());
    // Closed before the remove so the file is no longer held open.
    file.close();
    QFile::remove(workbook);
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before the application is created, so the platform plugin is offscreen and no display is
    // needed to draw photos.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Wrong arguments exit with 2, apart from the 1 for a failed write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <out folder> <movies folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    profileSeeds(out.filePath(QStringLiteral("profile")));
    descrambleSeeds(out.filePath(QStringLiteral("descramble")));
    pictureSeeds(out.filePath(QStringLiteral("rollpicture")));
    nameSeeds(out.filePath(QStringLiteral("photonames")));
    movieSeeds(out.filePath(QStringLiteral("movie")), QString::fromLocal8Bit(argv[2]));
    rosterSeeds(out.filePath(QStringLiteral("roster")));
    return g_ok ? 0 : 1;
}
