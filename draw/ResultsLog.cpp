#include "draw/ResultsLog.h"

#include "data/FileIo.h"
#include "data/Roster.h"
#include "data/Text.h"
#include "draw/ResultsWorkbook.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace pd {

namespace {

const QString kResultsName = QStringLiteral("抽奖结果.txt");
const QString kWorkbookName = QStringLiteral("抽奖结果.xlsx");
const QString kPickName = QStringLiteral("zj.txt");
const QString kAbandonNote = QStringLiteral("(上一个中奖人放弃)");
const QString kNamedAbandonStart = QStringLiteral("(中奖人放弃：");
const QString kNamedAbandonEnd = QStringLiteral(")");
const QString kLineEnd = QStringLiteral("\r\n");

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
    if (trimmed.startsWith(kNamedAbandonStart) && trimmed.endsWith(kNamedAbandonEnd)
        && trimmed.size() > kNamedAbandonStart.size() + kNamedAbandonEnd.size())
        return {ResultLine::Kind::Abandon, trimmed.toString(), {},
                trimmed.sliced(kNamedAbandonStart.size(),
                               trimmed.size() - kNamedAbandonStart.size() - kNamedAbandonEnd.size())
                    .toString()};
    const qsizetype separator = line.lastIndexOf(kResultSeparator);
    if (separator < 0)
        return {ResultLine::Kind::Other, line.toString(), {}, {}};
    return {ResultLine::Kind::Winner, line.first(separator).toString(),
            line.sliced(separator + kResultSeparator.size()).toString(), {}};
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
            const qsizetype k = takenBackBy(line, standing.size(), [&](qsizetype j) {
                return rows[standing[j]].name;
            });
            if (k >= 0)
                rows[standing.takeAt(k)].status = ResultRow::Status::GaveUp;
        }
        rows.append(row);
    }
    return rows;
}

ResultsLog::ResultsLog(QString runDir, QString workFolder, Dialogs* dialogs)
    : m_runDir(std::move(runDir)), m_workFolder(std::move(workFolder)), m_dialogs(dialogs)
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

QString ResultsLog::fallbackPath() const
{
    return m_workFolder.isEmpty() ? QString() : m_workFolder + u'/' + kResultsName;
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
    const QDateTime now = QDateTime::currentDateTime();
    // A line break or a separator in a name or a tier would make a line, or a tier, of its
    // own: a forged result.
    for (const Announcement& winner : winners) {
        m_results += resultField(winner.name) + kResultSeparator.toString()
                     + resultField(winner.tier) + kLineEnd;
        m_lineTimes.append(now);
    }
    writeResults();
}

void ResultsLog::appendAbandonLine(const QString& name)
{
    m_results += QString(24, u' ')
                 + (name.isEmpty() ? kAbandonNote
                                   : kNamedAbandonStart + resultField(name) + kNamedAbandonEnd)
                 + kLineEnd;
    m_lineTimes.append(QDateTime::currentDateTime());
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

QString ResultsLog::previousResults() const
{
    const std::optional<FileSnapshot> file = readRegularFile(resultsPath());
    return file ? fromLocal8(file->bytes) : QString();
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

// The times the workbook beside an earlier run's results gave its lines, where its rows are
// those lines one for one (the same names in the same order); none otherwise.
QList<QDateTime> earlierTimes(const QString& workbookPath, const QString& results)
{
    const std::optional<FileSnapshot> workbook = readRegularFile(workbookPath);
    if (!workbook)
        return {};
    const std::optional<QStringList> names = workbookColumn(workbook->bytes, u"姓名");
    const std::optional<QStringList> times = workbookColumn(workbook->bytes, u"时间");
    const QList<ResultRow> rows = resultRowsOf(results, {});
    if (!names || !times || names->size() != rows.size() || times->size() != rows.size())
        return {};
    QList<QDateTime> lineTimes;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].name != names->at(i))
            return {};
        bool ok = false;
        const double serial = times->at(i).toDouble(&ok);
        lineTimes.append(ok ? dateTimeOfSerial(serial) : QDateTime());
    }
    return lineTimes;
}

} // namespace

QString ResultsLog::continuePreviousRun()
{
    m_results = previousResults();
    m_continuing = true;
    QString damaged;
    if (!m_results.isEmpty() && !m_results.endsWith(kLineEnd)) {
        // A lone CR or LF at the end is a line end that lost its other half.
        while (m_results.endsWith(u'\r') || m_results.endsWith(u'\n'))
            m_results.chop(1);
        damaged = m_results.sliced(m_results.lastIndexOf(kLineEnd) + 1).trimmed();
        m_results += kLineEnd;
    }
    // The earlier run's lines keep the times its workbook gave them.
    m_lineTimes = earlierTimes(workbookPath(), m_results);
    if (m_lineTimes.size() != m_results.count(kLineEnd))
        m_lineTimes = QList<QDateTime>(m_results.count(kLineEnd));
    if (const std::optional<FileSnapshot> picks = readRegularFile(pickFilePath())) {
        m_pickLog = fromLocal8(picks->bytes);
        if (!m_pickLog.isEmpty() && !m_pickLog.endsWith(kLineEnd))
            m_pickLog += kLineEnd;
    }
    return damaged;
}

// The first rewrite of a run replaces what an earlier run left: those lines are kept first
// beside the file, under a name of their own that no later run overwrites.
bool ResultsLog::keepEarlierResults(QByteArrayView replacement)
{
    if (m_earlierResultsSafe)
        return true;
    const std::optional<FileSnapshot> earlier = readRegularFile(resultsPath());
    // Only a continued run may grow the earlier file in place: a fresh run whose first winner
    // happens to be the earlier run's first would otherwise swallow that run's record.
    if (!earlier || !holdsLines(earlier->bytes) ||
        (m_continuing && replacement.startsWith(earlier->bytes))) {
        m_earlierResultsSafe = true;
        return true;
    }
    const QString stamp = QDateTime::fromMSecsSinceEpoch(earlier->modifiedNs / 1'000'000)
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stem = m_runDir + QStringLiteral("/抽奖结果-") + stamp;
    for (int n = 1; n < 1000; ++n) {
        const QString copy =
            stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".txt");
        switch (createNewFile(copy, earlier->bytes, earlier->modifiedNs)) {
        case NewFile::Created:
            m_earlierResultsSafe = true;
            keepEarlierWorkbook(copy);
            return true;
        case NewFile::Exists:
            continue;
        case NewFile::Failed:
            return false;
        }
    }
    return false;
}

// The workbook the earlier run left goes beside its text, under the same name: the first
// rewrite of this run would replace its rows and their times.
void ResultsLog::keepEarlierWorkbook(const QString& keptText)
{
    const std::optional<FileSnapshot> workbook = readRegularFile(workbookPath());
    if (!workbook || workbook->bytes.isEmpty())
        return;
    QString copy = keptText;
    copy.replace(copy.size() - 4, 4, QStringLiteral(".xlsx"));
    createNewFile(copy, workbook->bytes, workbook->modifiedNs);
}

void ResultsLog::writeResults()
{
    const QByteArray bytes = toLocal8(m_results);
    // Until the earlier results are kept, they are not replaced: this run's go to the copy.
    if (keepEarlierResults(bytes) && writeWholeFile(resultsPath(), bytes)) {
        m_latestInFallback = false;
        writeWorkbook(resultsPath(), true);
        return;
    }
    // The event folder refuses the results (a read-only file or folder, a full disk): keep
    // them where the operator can still find them rather than lose the draw's record.
    const QString copy = fallbackPath();
    const bool copied =
        !copy.isEmpty() && QDir().mkpath(m_workFolder) && writeWholeFile(copy, bytes);
    m_latestInFallback = copied;
    // The operator is about to hear that the event folder refuses the results: a second box
    // about the workbook would tell nothing new.
    if (copied)
        writeWorkbook(copy, false);
    if (m_operatorWarned || !m_dialogs)
        return;
    m_operatorWarned = true;
    const QString target = QDir::toNativeSeparators(resultsPath());
    const QString text =
        copied
            ? QStringLiteral("抽奖结果无法写入：%1\r\n已另存到：%2\r\n请在活动结束后复制该文件。")
                  .arg(target, QDir::toNativeSeparators(copy))
            : QStringLiteral(
                  "抽奖结果无法写入：%1\r\n也无法另存到：%2\r\n请检查磁盘空间和文件权限。")
                  .arg(target, QDir::toNativeSeparators(copy));
    m_dialogs->message(text, QStringLiteral("提示"), MessageStyle::OkError);
}

// The workbook follows the results text it sits beside. It is written only after the text,
// and whatever becomes of it, the text file is already complete.
void ResultsLog::writeWorkbook(const QString& resultsFile, bool tellOperator)
{
    const QString workbook = QFileInfo(resultsFile).dir().filePath(kWorkbookName);
    if (writeResultsWorkbook(workbook, resultRowsOf(m_results, m_lineTimes)) || !tellOperator ||
        m_workbookWarned || !m_dialogs)
        return;
    // Told once a run: the text file holds every result, the workbook may be behind it.
    m_workbookWarned = true;
    m_dialogs->message(QStringLiteral("抽奖结果表格无法写入：%1\r\n抽奖结果已完整保存在：%2")
                           .arg(QDir::toNativeSeparators(workbook),
                                QDir::toNativeSeparators(resultsFile)),
                       QStringLiteral("提示"), MessageStyle::OkError);
}

void ResultsLog::viewResults(Desktop& desktop) const
{
    const QString path = m_latestInFallback ? fallbackPath() : resultsPath();
    const QString shown = QDir::toNativeSeparators(path);
    const QString caption = QStringLiteral("查看抽奖结果");
    Dialogs* dialogs = m_dialogs;
    if (!QFileInfo(path).isFile()) {
        if (dialogs)
            dialogs->message(QStringLiteral("还没有抽奖结果。\r\n第一位中奖人产生后，结果写入：%1")
                                 .arg(shown),
                             caption);
        return;
    }
    // A desktop without a text editor opens nothing and says nothing: the operator is told,
    // and offered the folder instead.
    desktop.openPath(path, [&desktop, dialogs, path, shown, caption] {
        if (!dialogs)
            return;
        const QString text = QStringLiteral("这台电脑上没有可以打开抽奖结果的程序。\r\n"
                                            "抽奖结果在：%1\r\n要打开它所在的文件夹吗？")
                                 .arg(shown);
        if (dialogs->message(text, caption, MessageStyle::OkCancel) != MessageAnswer::Ok)
            return;
        const QString folder = QFileInfo(path).absolutePath();
        desktop.openPath(folder, [dialogs, shown, caption] {
            dialogs->message(QStringLiteral("文件夹也无法打开。抽奖结果在：%1").arg(shown), caption,
                             MessageStyle::OkError);
        });
    });
}

QString ResultsLog::announcementText(const QString& name, const QString& tierText)
{
    return QStringLiteral("恭喜您： ") + name + QStringLiteral("  ") + tierText;
}

QString ResultsLog::batchAnnouncementText(int count, const QString& tierText)
{
    return QStringLiteral("恭喜以下%1位获得").arg(count) + tierText;
}

QString ResultsLog::progressText(const QString& tierText, int count)
{
    return resultField(tierText) + QStringLiteral(" 已抽取") + QString::number(count) + QStringLiteral("名");
}

int ResultsLog::progressWidth(const QString& text)
{
    return static_cast<int>(11 * local8Length(text));
}

} // namespace pd
