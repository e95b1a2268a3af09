// An event folder for the real program, as an operator prepares one: the program copied in,
// photos, a settings file written as a Windows-made one would be (GB18030, CR LF), and the
// files the program leaves there read back. With the steps the end-to-end tests share to
// drive a draw through the real input path.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

class QProcess;

namespace pd::test {

class ProgramUnderX;

using Keys = QList<std::pair<QString, QString>>;

// The bytes of a settings file with one section per entry, in order.
QByteArray settingsBytes(const QList<std::pair<QString, Keys>>& sections);

class EventFolder
{
public:
    // A new temporary folder, or the given one (a small disk, say), with the program in it.
    EventFolder();
    explicit EventFolder(const QString& folder);

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + u'/' + name; }

    // Small generated photos "<name>.jpg" in photo/, each with its embedded preview, their
    // seeds counting up from firstSeed.
    void addPhotos(const QStringList& names, QSize size = QSize(150, 190), quint32 firstSeed = 1);
    void addPhoto(const QString& name, quint32 seed, QSize size = QSize(150, 190));
    // A settings file of section "zbt" with these keys.
    void writeSettings(const Keys& zbt);
    void writeFile(const QString& name, const QByteArray& bytes);
    QByteArray readFile(const QString& name) const;
    // The lines of 抽奖结果.txt (decoded, without blank ones).
    QStringList resultLines() const;

private:
    QTemporaryDir m_temporary;
    QString m_path;
    bool m_valid = false;
};

// A folder on a small tmpfs of its own, unmounted when this goes (ctest runs two tests at
// once, so nothing is left mounted for the other). Where mounting is refused (not root), an
// ordinary folder: mounted tells which.
class SmallDisk final
{
public:
    explicit SmallDisk(int megabytes = 1);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path() const { return m_dir.path(); }
    // Takes every free byte, as dd did.
    void fill() const;

    bool mounted = false;

private:
    QTemporaryDir m_dir;
};

// "员工1" to "员工<count>".
QStringList staffNames(int count);

// The lines of a results file (GB18030, CR LF), blank ones left out.
QStringList resultLines(const QByteArray& bytes);
// The winner of a results line, as the program reads it.
QString winnerOf(const QString& line);

// Types a tier's name into the chooser at the lower left of the screen (1366 × 768 at the
// corner unless given), over its text.
void chooseTier(const QString& window, const QString& tier,
                const QRect& screen = QRect(0, 0, 1366, 768));
// Chooses a tier with the mouse from the chooser's list (1366 × 768 at the corner): a click on
// the chooser's arrow, then on the row-th of its rows (1 for the first) in the list that opens.
// False when no list opened.
bool chooseTierWithTheMouse(const QProcess& program, const QString& window, int row, int rows);
// Enter to start, Enter to stop, until the results hold count lines; false after a time-out.
// Then waits out the cool-down, which starts once the fireworks are open: coolDownMs after
// the line shows (longer under wine, where opening the fireworks takes longer).
bool drawUntil(const EventFolder& event, int count, int coolDownMs = 600);
// Opens the context menu on the screen's background and runs one of its entries (a top
// entry, by its text), or the entry of its submenu at that place (1 for the first).
void chooseMenuEntry(const QString& window, const QString& entry, int subEntry = 0,
                     const QPoint& background = QPoint(100, 300));
// Through the menu's "奖项设置" and the password window (no password set) into the settings
// panel, where the first tier's winner count is typed and Save pressed; false when the
// password window did not come.
bool saveFirstTierCount(const QString& window, int count);
// Esc on the main window until the exit box shows (a key sent while the program starts up
// is lost): the box's id, empty after the time-out.
QString openExitBox(const QProcess& program, const QString& window, int timeoutMs = 10000);
// OK in the exit box: one button to the left of its default, Cancel.
void confirmExitBox(const QString& box);
// "program --verify folder": its report when everything matched (exit status 0), else none.
// The report of a failure goes to the test's log.
std::optional<QString> verifiedReport(const QString& program, const QString& folder);
// The id of a visible window of the program whose title holds caption; empty after the
// time-out.
QString waitForBox(const ProgramUnderX& program, const QString& caption, int timeoutMs = 8000);
// Answers the program's boxes whose title holds caption with key, until none is left;
// whether there was one.
bool answerBoxes(const ProgramUnderX& program, const QString& caption, const QString& key,
                 int timeoutMs = 8000);

} // namespace pd::test
