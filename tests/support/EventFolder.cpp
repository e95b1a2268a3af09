/*
 * Test support for runs against the real program. EventFolder prepares a folder holding a copy of
 * the program, a settings file and generated photos, and reads back its results file. The free
 * helpers drive the running program through xdotool: they activate windows, click fixed
 * coordinates and type keys, then poll with short waits until a window appears or the results
 * reach a count. SmallDisk mounts a size-limited tmpfs and can fill it, so a test can see how the
 * program behaves on a full disk.
 */
#include "tests/support/EventFolder.h"

#include "data/Text.h"
#include "draw/ResultsLog.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTest>

namespace pd::test {

// Lays out the sections in the order given, each as "[name]" followed by key=value lines, all in
// the local 8-bit encoding with CR LF endings. For example, {{"zbt", {{"a", "1"}}}} gives
// "[zbt]\r\na=1\r\n".
QByteArray settingsBytes(const QList<std::pair<QString, Keys>>& sections)
{
    QByteArray bytes;
    for (const auto& [section, keys] : sections) {
        bytes += "[" + toLocal8(section) + "]\r\n";
        for (const auto& [key, value] : keys)
            bytes += toLocal8(key) + '=' + toLocal8(value) + "\r\n";
    }
    return bytes;
}

EventFolder::EventFolder() : m_path(m_temporary.path())
{
    // The folder is usable only if the temporary directory was made and the program copied into
    // it.
    m_valid = m_temporary.isValid() && copyProgramInto(m_path);
}

// Uses a folder the caller names, which is not a temporary one.
EventFolder::EventFolder(const QString& folder) : m_path(folder)
{
    m_valid = copyProgramInto(m_path);
}

void EventFolder::addPhotos(const QStringList& names, QSize size, quint32 firstSeed)
{
    // Seeds count up from firstSeed, so each photo differs from the next and a rerun produces the
    // same bytes.
    quint32 seed = firstSeed;
    for (const QString& name : names)
        addPhoto(name, seed++, size);
}

void EventFolder::addPhoto(const QString& name, quint32 seed, QSize size)
{
    PhotoOptions options;
    options.size = size;
    writeFile(QStringLiteral("photo/") + name + QStringLiteral(".jpg"),
              makePhoto(name, seed, options));
}

void EventFolder::writeSettings(const Keys& zbt)
{
    // Replaces the whole settings file with a single zbt section.
    writeFile(QStringLiteral("peizhi.a"), settingsBytes({{QStringLiteral("zbt"), zbt}}));
}

void EventFolder::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(filePath(name));
    // Missing parent directories, such as "photo", are made first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A failed open or a short write fails the current test and names the file.
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
             qPrintable(file.fileName()));
}

QByteArray EventFolder::readFile(const QString& name) const
{
    return fileBytes(filePath(name));
}

QStringList EventFolder::resultLines() const
{
    return pd::test::resultLines(readFile(QStringLiteral("抽奖结果.txt")));
}

// mounted is true only when the mount command exits with 0. It stays false if the command fails or
// lacks permission, and then the destructor does not unmount.
SmallDisk::SmallDisk(int megabytes)
{
    mounted =
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=%1m,mode=0755").arg(megabytes),
                           QStringLiteral("tmpfs"), m_dir.path()}) == 0;
}

SmallDisk::~SmallDisk()
{
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
}

// Writes whole 4096-byte blocks until one falls short, then single bytes until none fits, so the
// disk ends full to its last byte. Unbuffered makes each failed write show up at once. If the
// filler cannot be opened, nothing is written.
void SmallDisk::fill() const
{
    QFile filler(m_dir.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
}

// Gives "员工1" to "员工<count>", and an empty list when count is below 1.
QStringList staffNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("员工%1").arg(i);
    return names;
}

QStringList resultLines(const QByteArray& bytes)
{
    return fromLocal8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString winnerOf(const QString& line)
{
    return parseResultLine(line).name;
}

void chooseTier(const QString& window, const QString& tier, const QRect& screen)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Clicks the chooser at a fixed offset from the screen's left and bottom edges.
    xdotool({QStringLiteral("mousemove"), QString::number(screen.left() + 220),
             QString::number(screen.bottom() - 58), QStringLiteral("click"), QStringLiteral("1")});
    // Typed over the selected text: an emptied chooser would name the empty tiers.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    // Types with a 50 ms delay between keys, then waits 300 ms.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), tier});
    QTest::qWait(300);
}

// Remembers the program's visible windows, then clicks the chooser up to three times and waits up
// to 2 s after each click for a new window, polling every 100 ms. The first new window found is
// treated as the list. Its geometry lines (KEY=VALUE) give its position and height, and the click
// lands in the middle of the wanted row: with a HEIGHT of 160 and 8 rows, rowHeight is 20 and row
// 3 is clicked at Y+50. Returns false if no window appears after all three clicks.
bool chooseTierWithTheMouse(const QProcess& program, const QString& window, int row, int rows)
{
    const QString pid = QString::number(program.processId());
    const auto shownWindows = [&pid] {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), pid})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    const QStringList before = shownWindows();
    // A click that comes while the program still starts up opens nothing: it is tried again.
    for (int click = 0; click < 3; ++click) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("279"), QStringLiteral("709"),
                 QStringLiteral("click"), QStringLiteral("1")});
        QDeadlineTimer deadline(2000);
        while (!deadline.hasExpired()) {
            for (const QString& list : shownWindows()) {
                if (before.contains(list))
                    continue;
                // The list is a window of its own: its rows share its height.
                QHash<QString, int> values;
                const QString geometry =
                    xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), list});
                for (const QString& line : geometry.split(u'\n'))
                    values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
                const int rowHeight = values.value(QStringLiteral("HEIGHT")) / rows;
                xdotool({QStringLiteral("mousemove"),
                         QString::number(values.value(QStringLiteral("X")) + 20),
                         QString::number(values.value(QStringLiteral("Y")) + rowHeight * (row - 1) +
                                         rowHeight / 2),
                         QStringLiteral("click"), QStringLiteral("1")});
                return true;
            }
            QTest::qWait(100);
        }
    }
    return false;
}

// Runs the program with --verify on the folder and gives up after 30 s. A nonzero exit prints the
// report as a warning, and the result is nullopt both then and on a timeout.
std::optional<QString> verifiedReport(const QString& program, const QString& folder)
{
    QProcess verifier;
    verifier.start(program, {QStringLiteral("--verify"), folder});
    if (!verifier.waitForFinished(30000))
        return std::nullopt;
    const QString report = QString::fromUtf8(verifier.readAllStandardOutput());
    if (verifier.exitCode() != 0) {
        qWarning("%s", qPrintable(report));
        return std::nullopt;
    }
    return report;
}

// Presses Return twice, 400 ms apart, then polls the results file for up to 5 s. Returns true only
// when exactly count lines are present after the cool-down, so extra lines fail as well.
bool drawUntil(const EventFolder& event, int count, int coolDownMs)
{
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTest::qWait(400);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QDeadlineTimer deadline(5000);
    while (event.resultLines().size() < count && !deadline.hasExpired())
        QTest::qWait(100);
    QTest::qWait(coolDownMs);
    return event.resultLines().size() == count;
}

void chooseMenuEntry(const QString& window, const QString& entry, int subEntry,
                     const QPoint& background)
{
    // The menu's top entries, in their order on the screen.
    static const QStringList entries = {
        QStringLiteral("更换主标题"),     QStringLiteral("更换副标题"),
        QStringLiteral("奖项设置"),       QStringLiteral("设置抽奖照片数据"),
        QStringLiteral("导入名单…"),      QStringLiteral("中奖名单"),
        QStringLiteral("撤销上次导入"),   QStringLiteral("查看抽奖结果"),
        QStringLiteral("公平性验证"),     QStringLiteral("公布种子"),
        QStringLiteral("背景图控制"),     QStringLiteral("背景音乐控制"),
        QStringLiteral("字体颜色设置"),   QStringLiteral("界面大小"),
        QStringLiteral("放弃当前中奖人"), QStringLiteral("退出")};
    // An entry not in the list fails the test, because its place cannot be found.
    const qsizetype index = entries.indexOf(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // A right-click on the background opens the menu.
    xdotool({QStringLiteral("mousemove"), QString::number(background.x()),
             QString::number(background.y()), QStringLiteral("click"), QStringLiteral("3")});
    QTest::qWait(500);
    QStringList keys = {QStringLiteral("key")};
    // The loop runs index+1 times, because the first Down selects the first entry. For "奖项设置", at
    // index 2, that is three Downs and then Return.
    for (qsizetype i = 0; i <= index; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    // A submenu opens with its first entry chosen.
    for (int i = 1; i < subEntry; ++i)
        keys << QStringLiteral("Down");
    // subEntry 0 means no submenu. Otherwise subEntry-1 Downs lead from the first entry to the
    // wanted one.
    if (subEntry > 0)
        keys << QStringLiteral("Return");
    xdotool(keys);
}

bool saveFirstTierCount(const QString& window, int count)
{
    chooseMenuEntry(window, QStringLiteral("奖项设置"));
    QString gate;
    QDeadlineTimer deadline(5000);
    // Waits up to 5 s, in 50 ms steps, for an active window other than the main one, and takes it
    // as the gate.
    while ((gate = xdotool({QStringLiteral("getactivewindow")})).isEmpty() || gate == window) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    QTest::qWait(300);
    // "进入设置" (at 80, 80 in the window) with an empty password box opens the panel.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), gate, QStringLiteral("116"),
             QStringLiteral("96"), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(500);
    // The first tier's count box, then Save, in the panel at (328, 176) (its group at 2, 22).
    xdotool({QStringLiteral("mousemove"), QStringLiteral("439"), QStringLiteral("242"),
             QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QString::number(count)});
    // The Save button spans x 403 to 510 and y 524 to 548 (328+2+73, 176+22+326), so (456, 536)
    // falls inside it. The result is true once the clicks are sent: nothing checks that the save
    // happened.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("456"), QStringLiteral("536"),
             QStringLiteral("click"), QStringLiteral("1")});
    return true;
}

// Activates the window and presses Escape again after each 1 s wait for the "确定退出" box. Returns
// the box's id, or empty text once timeoutMs runs out.
QString openExitBox(const QProcess& program, const QString& window, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        const QString box = waitForWindowOf(program, QStringLiteral("确定退出"), 1000);
        if (!box.isEmpty())
            return box;
    }
    return {};
}

void confirmExitBox(const QString& box)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    // shift+Tab moves focus to the previous button, and space presses it.
    xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("space")});
}

QString waitForBox(const ProgramUnderX& program, const QString& caption, int timeoutMs)
{
    return program.waitForWindow(caption, timeoutMs);
}

// Waits for the first box with the caption, then answers each visible one in turn: it activates
// the last one listed and presses key, for up to 10 s. Returns true once none with that caption is
// visible.
bool answerBoxes(const ProgramUnderX& program, const QString& caption, const QString& key,
                 int timeoutMs)
{
    if (waitForBox(program, caption, timeoutMs).isEmpty())
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QString shown = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(program.process.processId()),
                                       QStringLiteral("--name"), caption});
        if (shown.isEmpty())
            return true;
        xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown.section(u'\n', -1)});
        xdotool({QStringLiteral("key"), key});
        QTest::qWait(300);
    }
    return false;
}

} // namespace pd::test
