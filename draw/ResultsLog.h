// What a draw leaves behind: the results buffer and its file "抽奖结果.txt" (the announced
// winners and abandon notes) with the workbook "抽奖结果.xlsx" beside it, the pick log and its file
// "zj.txt" (the random picks as drawn), and the texts of the announcement and progress labels. Both
// buffers live for the whole run; files are GB18030 with CR LF. What each write of the results
// came to is told to whoever listens (the operator's boxes are in draw/ui/ResultsNotices).
#pragma once

#include "data/FileIo.h"
#include "data/ImportRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pd {

// An announced winner that stands: announced and not given up since.
struct Announcement
{
    QString name;
    QString tier;
    bool operator==(const Announcement&) const = default;
};

// One line of the results text.
struct ResultLine
{
    enum class Kind { Winner, Abandon, Other };
    Kind kind = Kind::Other;
    // A winner's name and tier; the whole text of any other line.
    QString name;
    QString tier;
    // An abandon note that names the winner it takes back (a batch's winner, who need not be
    // the latest); empty for the note that takes back the latest.
    QString gaveUp;
};

// The one reading of a line of the results text (without its CR LF): a winner's line is cut at
// its last separator, since a name never holds one and the tier is one field.
ResultLine parseResultLine(QStringView line);

// The announcements of a results text that stand: each abandon line takes back the latest
// announcement still standing, or the latest standing one of the name it gives.
QList<Announcement> standingAnnouncements(const QString& resultsText);

// A row of the results workbook.
struct ResultRow
{
    enum class Status { Won, GaveUp, Note };
    // Counts the winners' rows from 1; 0 for a note.
    int number = 0;
    QString name;
    QString tier;
    Status status = Status::Note;
    // When the line was announced; invalid where that is not known.
    QDateTime time;
    // A winner's staff number and department, where an imported roster gave them.
    QString staffNumber = {};
    QString department = {};
};

// The workbook's rows of a results text: one per winner, marked given up where an abandon took
// the winner back, and the abandon notes (and any other text) as notes without a number.
// times[i] is the time of line i.
QList<ResultRow> resultRowsOf(const QString& resultsText, const QList<QDateTime>& times);

// What one write of the results came to.
struct ResultsWrite
{
    enum class Place {
        // The event folder took them.
        EventFolder,
        // The event folder refused them (a read-only file or folder, a full disk): the work
        // folder's copy holds them.
        WorkFolder,
        // Neither place took them.
        Nowhere,
    };
    Place place = Place::EventFolder;
    // The event folder's results file, and the work folder's copy (written or tried).
    QString eventFile;
    QString copy;
    // The workbook beside the file written, when it could not be written (the text file holds
    // every result even then); empty when it was written or not tried.
    QString workbookRefused;
};

// The name of the results file in the event folder.
inline constexpr char16_t kResultsFileName[] = u"抽奖结果.txt";

class ResultsLog final
{
public:
    // runDir is the event folder; workFolder takes a copy of the results when the event
    // folder refuses them.
    ResultsLog(QString runDir, QString workFolder);

    // Appends name + CR LF to the pick log, then writes the whole pick log over
    // "<runDir>/zj.txt" when that file (or a link in its place) exists. The file is never
    // created here.
    void recordPick(const QString& name) { recordPicks({name}); }
    // The picks of a batch, in draw order, with one write of the pick file.
    void recordPicks(const QStringList& names);
    // Appends name + "  ------  " + tier + CR LF to the results and rewrites the results file
    // and its workbook.
    void appendResultLine(const QString& name, const QString& tierText)
    {
        appendResultLines({{name, tierText}});
    }
    // A batch's lines, in draw order, with one rewrite of the results file and its workbook: a
    // crash leaves all of them on disk or none.
    void appendResultLines(const QList<Announcement>& winners);
    // Appends the note that the last winner gave up the prize (or, with a name, that this
    // winner of a batch did) and rewrites the results file and its workbook.
    void appendAbandonLine(const QString& name = QString());
    // Where the results are: the copy in the work folder when the latest write had to go
    // there, else the event folder's file (which need not exist yet).
    QString latestResultsPath() const;
    // Told after every write of the results what it came to.
    void setOnWrite(std::function<void(const ResultsWrite&)> told) { m_onWrite = std::move(told); }

    // The results text an earlier run left (regular files, never read through a link): the
    // event folder's file or the work folder's copy for this event folder, whichever holds the
    // run's latest write; empty when there is none.
    QString previousResults() const;
    // Goes on with the earlier run: the results buffer and the pick log start with the lines
    // of its files, so both files keep them and grow. A last line that a power cut cut short
    // (no line end) is ended, so the next line is never glued to it; it is returned (empty
    // when the file ended whole).
    QString continuePreviousRun();

    // The results file's bytes as this run writes them now, and as they will be once these
    // winners' lines are added (the audit records them before the announcement).
    QByteArray fileBytes() const;
    QByteArray fileBytesWith(const QList<Announcement>& winners) const;

    QString pickLog() const { return m_pickLog; }
    QString results() const { return m_results; }
    // The winners the results hold, less those an abandon note took back.
    QList<Announcement> standing() const { return standingAnnouncements(m_results); }
    bool isStanding(const QString& name) const;
    QString resultsPath() const;
    QString pickFilePath() const;
    // The copy in the work folder, in a folder of its own for each event folder: the work
    // folder is the user's, shared by every event folder on the computer.
    QString fallbackPath() const;
    QString fallbackFolder() const;
    // Whether the event folder takes the results file now: a file marked read-only, a
    // read-only folder or stick, or a disk too full for a new file refuse it. Start-up asks,
    // so that the operator hears of the work folder before the first winner, not in front of
    // the room.
    bool eventFolderTakesResults() const;
    // Runs before every write of the results (the run lock checks it is still held).
    void setBeforeWrite(std::function<void()> check) { m_beforeWrite = std::move(check); }
    // The staff numbers and departments of the participants (by nameKey), from the imported
    // rosters: the workbook gains the columns 工号 and 部门 when there are any.
    void setPeopleDetails(QHash<QString, PersonDetails> details) { m_details = std::move(details); }
    // Where the time of each line comes from: the system's clock, or a test's.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // The workbook beside the results file.
    QString workbookPath() const;
    // The name ("抽奖结果-20261213-223000.txt") the event folder's results file of the run
    // before will be kept under at this run's first winner; empty when this run goes on with
    // it or it holds no results.
    QString earlierResultsKeptAs() const;

private:
    static QString linesOf(const QList<Announcement>& winners);
    void writeResults();
    // Notes beside the copy which file ("event", "copy") took the latest write, and its bytes.
    void noteLatestWrite(const char* place, const QByteArray& bytes) const;
    // False when the workbook could not be written.
    bool writeWorkbook(const QString& resultsFile);
    bool keepEarlierResults(const QString& file, QByteArrayView replacement, bool& safe);
    // "<folder>/抽奖结果-<the file's time>" (and "-2", "-3" … when taken) with ".txt".
    static QString keptNameCandidate(const QString& file, qint64 modifiedNs, int n);
    void keepEarlierWorkbook(const QString& workbook, const QString& keptText);
    // The earlier run's results file and its bytes (see previousResults).
    std::optional<FileSnapshot> earlierResults(QString* file) const;

    QString m_runDir;
    QString m_workFolder;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    std::function<void()> m_beforeWrite;
    std::function<void(const ResultsWrite&)> m_onWrite;
    QHash<QString, PersonDetails> m_details;
    QString m_pickLog;
    QString m_results;
    // When each line of m_results was written; invalid for the lines of an earlier run.
    QList<QDateTime> m_lineTimes;
    bool m_latestInFallback = false;
    // The results file this run found has been kept (or needed no keeping).
    bool m_earlierResultsSafe = false;
    // The same for the copy in the work folder.
    bool m_earlierFallbackSafe = false;
    // This run goes on with the earlier run's lines rather than starting afresh.
    bool m_continuing = false;
};

} // namespace pd
