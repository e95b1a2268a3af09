#include "draw/ResultsLog.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "data/XlsxReader.h"
#include "draw/ResultsWorkbook.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>

namespace pd {

namespace {

const QString kResultsName = QString::fromUtf16(kResultsFileName);
const QString kWorkbookName = QStringLiteral("抽奖结果.xlsx");
const QString kPickName = QStringLiteral("zj.txt");
const QString kAbandonNote = QStringLiteral("(上一个中奖人放弃)");
const QString kNamedAbandonStart = QStringLiteral("(中奖人放弃：");
const QString kNamedAbandonEnd = QStringLiteral(")");
const QString kLineEnd = QStringLiteral("\r\n");
// Beside the copy in the work folder: where the latest write of the results went, and what it
// wrote.
const QString kLatestWriteName = QStringLiteral("/latest-write");

QByteArray latestWriteNote(const char* place, QByteArrayView bytes)
{
    return QByteArray(place) + ' ' + QByteArray::number(bytes.size()) + ' ' +
           QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
}

bool holdsLines(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            return true;
    }
    return false;
}

} // namespace

ResultLine parseResultLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed == kAbandonNote)
        return {ResultLine::Kind::Abandon, kAbandonNote, {}, {}};
    if (trimmed.startsWith(kNamedAbandonStart) && trimmed.endsWith(kNamedAbandonEnd) &&
        trimmed.size() > kNamedAbandonStart.size() + kNamedAbandonEnd.size())
        return {ResultLine::Kind::Abandon,
                trimmed.toString(),
                {},
                trimmed
                    .sliced(kNamedAbandonStart.size(),
                            trimmed.size() - kNamedAbandonStart.size() - kNamedAbandonEnd.size())
                    .toString()};
    const qsizetype separator = line.lastIndexOf(kResultSeparator);
    // No tier after the separator: the program never writes such a line (a draw needs a
    // tier), a power cut that ended the file there does. It names no winner.
    if (separator < 0 || line.sliced(separator + kResultSeparator.size()).trimmed().isEmpty())
        return {ResultLine::Kind::Other, line.toString(), {}, {}};
    return {ResultLine::Kind::Winner,
            line.first(separator).toString(),
            line.sliced(separator + kResultSeparator.size()).toString(),
            {}};
}

namespace {

// Which of the standing entries an abandon line takes back: the latest, or the latest of the
// name it gives; -1 for none.
template <typename NameOf>
qsizetype takenBackBy(const ResultLine& line, qsizetype standing, NameOf nameOf)
{
    if (line.gaveUp.isEmpty())
        return standing - 1;
    for (qsizetype i = standing - 1; i >= 0; --i) {
        if (nameOf(i) == line.gaveUp)
            return i;
    }
    return -1;
}

} // namespace

QList<Announcement> standingAnnouncements(const QString& resultsText)
{
    QList<Announcement> standing;
    for (const QString& text : resultsText.split(kLineEnd, Qt::SkipEmptyParts)) {
        const ResultLine line = parseResultLine(text);
        if (line.kind == ResultLine::Kind::Abandon) {
            const qsizetype i = takenBackBy(line, standing.size(),
                                            [&standing](qsizetype k) { return standing[k].name; });
            if (i >= 0)
                standing.removeAt(i);
        } else if (line.kind == ResultLine::Kind::Winner)
            standing.append({line.name, line.tier});
    }
    return standing;
}

QList<ResultRow> resultRowsOf(const QString& resultsText, const QList<QDateTime>& times)
{
    QList<ResultRow> rows;
    // Rows of the winners still standing, latest last: an abandon takes back the latest.
    QList<qsizetype> standing;
    int number = 0;
    const QStringList lines = resultsText.split(kLineEnd);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const ResultLine line = parseResultLine(lines[i]);
        ResultRow row;
        row.time = times.value(i);
        row.name = line.name;
        if (line.kind == ResultLine::Kind::Winner) {
            row.number = ++number;
            row.tier = line.tier;
            row.status = ResultRow::Status::Won;
            standing.append(rows.size());
        } else if (line.kind == ResultLine::Kind::Abandon) {
            const qsizetype k = takenBackBy(line, standing.size(),
                                            [&](qsizetype j) { return rows[standing[j]].name; });
            if (k >= 0)
                rows[standing.takeAt(k)].status = ResultRow::Status::GaveUp;
        }
        rows.append(row);
    }
    return rows;
}

ResultsLog::ResultsLog(QString runDir, QString workFolder)
    : m_runDir(std::move(runDir)), m_workFolder(std::move(workFolder))
{
}

QString ResultsLog::resultsPath() const
{
    return m_runDir + u'/' + kResultsName;
}

QString ResultsLog::workbookPath() const
{
    return m_runDir + u'/' + kWorkbookName;
}

QString ResultsLog::pickFilePath() const
{
    return m_runDir + u'/' + kPickName;
}

QString ResultsLog::fallbackFolder() const
{
    if (m_workFolder.isEmpty())
        return {};
    return workSubfolderFor(m_workFolder, u"results", m_runDir);
}

QString ResultsLog::fallbackPath() const
{
    const QString folder = fallbackFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + kResultsName;
}

bool ResultsLog::eventFolderTakesResults() const
{
    if (isMarkedReadOnly(resultsPath()))
        return false;
    // A new file of the size of a long event's results, as every write makes one: a read-only
    // folder or stick refuses it, and so does a disk that would refuse the first winners.
    const QByteArray room(64 * 1024, ' ');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString probe =
            m_runDir + QStringLiteral("/.prizedraw-probe-%1")
                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        switch (createNewFile(probe, room, QDateTime::currentMSecsSinceEpoch() * 1'000'000)) {
        case NewFile::Created:
            QFile::remove(probe);
            return true;
        case NewFile::Exists:
            continue;
        case NewFile::Failed:
            return false;
        }
    }
    return false;
}

void ResultsLog::recordPicks(const QStringList& names)
{
    for (const QString& name : names)
        m_pickLog += singleLine(name) + QStringLiteral("\r\n");
    // Only a pick file the operator placed in the folder is kept up to date. It is written
    // whole, so the bytes of an older, longer file do not trail after the current picks.
    // A link in its place counts as the file and is replaced by a regular one.
    if (QFileInfo(pickFilePath()).isFile() || isSymlink(pickFilePath()))
        writeWholeFile(pickFilePath(), toLocal8(m_pickLog));
}

void ResultsLog::appendResultLines(const QList<Announcement>& winners)
{
    const QDateTime now = m_now();
    m_results += linesOf(winners);
    for (qsizetype i = 0; i < winners.size(); ++i)
        m_lineTimes.append(now);
    writeResults();
}

QString ResultsLog::linesOf(const QList<Announcement>& winners)
{
    // A line break or a separator in a name or a tier would make a line, or a tier, of its
    // own: a forged result.
    QString lines;
    for (const Announcement& winner : winners) {
        lines += resultField(winner.name) + kResultSeparator.toString() + resultField(winner.tier) +
                 kLineEnd;
    }
    return lines;
}

QByteArray ResultsLog::fileBytes() const
{
    return toLocal8(m_results);
}

QByteArray ResultsLog::fileBytesWith(const QList<Announcement>& winners) const
{
    return toLocal8(m_results + linesOf(winners));
}

void ResultsLog::appendAbandonLine(const QString& name)
{
    m_results += QString(24, u' ') +
                 (name.isEmpty() ? kAbandonNote
                                 : kNamedAbandonStart + resultField(name) + kNamedAbandonEnd) +
                 kLineEnd;
    m_lineTimes.append(m_now());
    writeResults();
}

bool ResultsLog::isStanding(const QString& name) const
{
    const QString field = resultField(name);
    for (const Announcement& announcement : standing()) {
        if (sameName(announcement.name, field))
            return true;
    }
    return false;
}

// A run writes all its lines at every write, to the event folder or, when that refuses, to the
// work folder's copy. So the file it wrote last holds every line of the run and the other holds
// an earlier state of the same run (its first lines) or another run's record. Every write
// notes beside the copy which file it went to and what it wrote: the file that still holds
// that is the latest. Without the note (a write cut short, an older program) the contents and
// times decide: of two different records the one written later is the run's that did not end;
// the question and the pool would otherwise miss the winners written to the copy and let them
// win again.
std::optional<FileSnapshot> ResultsLog::earlierResults(QString* file) const
{
    std::optional<FileSnapshot> event = readRegularFile(resultsPath());
    std::optional<FileSnapshot> copy =
        fallbackPath().isEmpty() ? std::nullopt : readRegularFile(fallbackPath());
    const bool eventHolds = event && holdsLines(event->bytes);
    const bool copyHolds = copy && holdsLines(copy->bytes);
    const QByteArray note = fallbackFolder().isEmpty()
                                ? QByteArray()
                                : readWholeFile(fallbackFolder() + kLatestWriteName, 256);
    const auto noted = [&note](const char* place, const FileSnapshot& snapshot) {
        return note == latestWriteNote(place, snapshot.bytes);
    };
    const bool takeCopy =
        copyHolds &&
        (!eventHolds || noted("copy", *copy) ||
         (!noted("event", *event) &&
          ((copy->bytes.size() > event->bytes.size() && copy->bytes.startsWith(event->bytes)) ||
           (!event->bytes.startsWith(copy->bytes) && copy->modifiedNs > event->modifiedNs))));
    *file = takeCopy ? fallbackPath() : resultsPath();
    return takeCopy ? copy : event;
}

QString ResultsLog::previousResults() const
{
    QString file;
    const std::optional<FileSnapshot> earlier = earlierResults(&file);
    return earlier ? fromLocal8(earlier->bytes) : QString();
}

namespace {

// An Excel date serial number (days since 1899-12-30, the time of day in its fraction) as the
// local date and time it was written from.
QDateTime dateTimeOfSerial(double serial)
{
    const qint64 days = qint64(std::floor(serial));
    const qint64 ms = qRound64((serial - double(days)) * 86'400'000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addMSecs(int(ms)));
}

// The times the workbook beside an earlier run's results gave its lines, one per line end of
// results (invalid where unknown). After a crash the workbook can be a batch behind the text
// (the text is written first) or hold other rows: rows are matched in order by name, so that
// every row the workbook still has keeps its time. level tells whether the rows are the lines
// one for one.
QList<QDateTime> earlierTimes(const QString& workbookPath, const QString& results, bool* level)
{
    const QStringList lines = results.split(kLineEnd);
    QList<QDateTime> lineTimes(lines.size() - 1);
    *level = false;
    const std::optional<FileSnapshot> workbook = readRegularFile(workbookPath);
    if (!workbook)
        return lineTimes;
    const std::optional<QStringList> names = workbookColumn(workbook->bytes, u"姓名");
    const std::optional<QStringList> times = workbookColumn(workbook->bytes, u"时间");
    if (!names || !times || names->size() != times->size())
        return lineTimes;
    const QList<ResultRow> rows = resultRowsOf(results, {});
    bool oneForOne = names->size() == rows.size();
    qsizetype row = 0;
    qsizetype next = 0;
    for (qsizetype i = 0; i < lineTimes.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const qsizetype match = names->indexOf(rows[row].name, next);
        oneForOne = oneForOne && match == row;
        ++row;
        if (match < 0)
            continue;
        next = match + 1;
        bool ok = false;
        const double serial = times->at(match).toDouble(&ok);
        if (ok)
            lineTimes[i] = dateTimeOfSerial(serial);
    }
    *level = oneForOne;
    return lineTimes;
}

} // namespace

QString ResultsLog::continuePreviousRun()
{
    QString source;
    const std::optional<FileSnapshot> earlier = earlierResults(&source);
    const QByteArray bytes = earlier ? earlier->bytes : QByteArray();
    m_results = fromLocal8(bytes);
    m_continuing = true;
    QString damaged;
    // The line end is looked for in the bytes: a power cut inside a character leaves its first
    // byte, which reads as nothing, and the text would seem to end whole.
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n")) {
        QByteArray whole = bytes;
        // A lone CR or LF at the end is a line end that lost its other half.
        while (whole.endsWith('\r') || whole.endsWith('\n'))
            whole.chop(1);
        const qsizetype start = whole.lastIndexOf('\n') + 1;
        const QByteArray lastBytes = whole.sliced(start);
        QString last = fromLocal8(lastBytes);
        // The line shows where a character was lost.
        if (toLocal8(last) != lastBytes && !last.endsWith(QChar::ReplacementCharacter))
            last += QChar::ReplacementCharacter;
        m_results = fromLocal8(whole.first(start)) + last + kLineEnd;
        damaged = last.trimmed();
    }
    // The earlier run's lines keep the times its workbook gave them.
    bool level = false;
    m_lineTimes = earlierTimes(QFileInfo(source).dir().filePath(kWorkbookName), m_results, &level);
    if (const std::optional<FileSnapshot> picks = readRegularFile(pickFilePath())) {
        m_pickLog = fromLocal8(picks->bytes);
        if (!m_pickLog.isEmpty() && !m_pickLog.endsWith(kLineEnd))
            m_pickLog += kLineEnd;
    }
    // The files are brought level now rather than at the next winner: a workbook a batch
    // behind, a damaged line left unended, or the lines only the work folder's copy holds
    // would otherwise be what the operator finds when the run ends without another winner.
    if (holdsLines(bytes) && (!level || toLocal8(m_results) != bytes || source != resultsPath()))
        writeResults();
    return damaged;
}

// The first rewrite of a run replaces what an earlier run left: those lines are kept first
// beside the file, under a name of their own that no later run overwrites.
bool ResultsLog::keepEarlierResults(const QString& file, QByteArrayView replacement, bool& safe)
{
    if (safe)
        return true;
    const std::optional<FileSnapshot> earlier = readRegularFile(file);
    // Only a continued run may grow the earlier file in place: a fresh run whose first winner
    // happens to be the earlier run's first would otherwise swallow that run's record.
    if (!earlier || !holdsLines(earlier->bytes) ||
        (m_continuing && replacement.startsWith(earlier->bytes))) {
        safe = true;
        return true;
    }
    const QString folder = QFileInfo(file).path();
    for (int n = 1; n < 1000; ++n) {
        const QString copy = keptNameCandidate(file, earlier->modifiedNs, n);
        switch (createNewFile(copy, earlier->bytes, earlier->modifiedNs)) {
        case NewFile::Created:
            safe = true;
            keepEarlierWorkbook(folder + u'/' + kWorkbookName, copy);
            return true;
        case NewFile::Exists:
            continue;
        case NewFile::Failed:
            return false;
        }
    }
    return false;
}

QString ResultsLog::keptNameCandidate(const QString& file, qint64 modifiedNs, int n)
{
    const QString stamp = QDateTime::fromMSecsSinceEpoch(modifiedNs / 1'000'000)
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QFileInfo(file).path() + QStringLiteral("/抽奖结果-") + stamp +
           (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".txt");
}

QString ResultsLog::earlierResultsKeptAs() const
{
    if (m_continuing || m_earlierResultsSafe)
        return {};
    const std::optional<FileSnapshot> earlier = readRegularFile(resultsPath());
    if (!earlier || !holdsLines(earlier->bytes))
        return {};
    for (int n = 1; n < 1000; ++n) {
        const QString copy = keptNameCandidate(resultsPath(), earlier->modifiedNs, n);
        if (!QFileInfo::exists(copy))
            return QFileInfo(copy).fileName();
    }
    return {};
}

// The workbook the earlier run left goes beside its text, under the same name: the first
// rewrite of this run would replace its rows and their times.
void ResultsLog::keepEarlierWorkbook(const QString& workbookFile, const QString& keptText)
{
    const std::optional<FileSnapshot> workbook = readRegularFile(workbookFile);
    if (!workbook || workbook->bytes.isEmpty())
        return;
    QString copy = keptText;
    copy.replace(copy.size() - 4, 4, QStringLiteral(".xlsx"));
    createNewFile(copy, workbook->bytes, workbook->modifiedNs);
}

void ResultsLog::noteLatestWrite(const char* place, const QByteArray& bytes) const
{
    // Not synced: a note lost in a power cut leaves the contents and times to decide.
    if (!fallbackFolder().isEmpty() && QDir().mkpath(fallbackFolder()))
        writeWholeFile(fallbackFolder() + kLatestWriteName, latestWriteNote(place, bytes),
                       Durability::Cached);
}

void ResultsLog::writeResults()
{
    if (m_beforeWrite)
        m_beforeWrite();
    const QByteArray bytes = toLocal8(m_results);
    ResultsWrite outcome;
    outcome.eventFile = resultsPath();
    outcome.copy = fallbackPath();
    // Until the earlier results are kept, they are not replaced: this run's go to the copy.
    if (keepEarlierResults(resultsPath(), bytes, m_earlierResultsSafe) &&
        writeWholeFile(resultsPath(), bytes)) {
        m_latestInFallback = false;
        outcome.place = ResultsWrite::Place::EventFolder;
        noteLatestWrite("event", bytes);
    } else {
        // The event folder refuses the results (a read-only file or folder, a full disk):
        // keep them where the operator can still find them rather than lose the draw's record.
        // The copy an earlier run left there is kept beside it as the event folder's file is.
        const QString copy = outcome.copy;
        m_latestInFallback = !copy.isEmpty() && QDir().mkpath(fallbackFolder()) &&
                             keepEarlierResults(copy, bytes, m_earlierFallbackSafe) &&
                             writeWholeFile(copy, bytes);
        outcome.place =
            m_latestInFallback ? ResultsWrite::Place::WorkFolder : ResultsWrite::Place::Nowhere;
        if (m_latestInFallback)
            noteLatestWrite("copy", bytes);
    }
    if (outcome.place != ResultsWrite::Place::Nowhere && !writeWorkbook(latestResultsPath()))
        outcome.workbookRefused = QFileInfo(latestResultsPath()).dir().filePath(kWorkbookName);
    if (m_onWrite)
        m_onWrite(outcome);
}

// The workbook follows the results text it sits beside. It is written only after the text,
// and whatever becomes of it, the text file is already complete.
bool ResultsLog::writeWorkbook(const QString& resultsFile)
{
    const QString workbook = QFileInfo(resultsFile).dir().filePath(kWorkbookName);
    QList<ResultRow> rows = resultRowsOf(m_results, m_lineTimes);
    if (!m_details.isEmpty()) {
        for (ResultRow& row : rows) {
            if (row.status == ResultRow::Status::Note)
                continue;
            const PersonDetails details = m_details.value(nameKey(row.name));
            row.staffNumber = details.number;
            row.department = details.department;
        }
    }
    return writeResultsWorkbook(workbook, rows, !m_details.isEmpty());
}

QString ResultsLog::latestResultsPath() const
{
    return m_latestInFallback ? fallbackPath() : resultsPath();
}

} // namespace pd
