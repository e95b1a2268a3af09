#include "draw/ResultsLog.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/ResultsWorkbook.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace pd {

namespace {

const QString kResultsName = QStringLiteral("抽奖结果.txt");
const QString kWorkbookName = QStringLiteral("抽奖结果.xlsx");
const QString kPickName = QStringLiteral("zj.txt");
const QString kAbandonNote = QStringLiteral("(上一个中奖人放弃)");

bool holdsLines(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            return true;
    }
    return false;
}

// One line of the results: an abandon note, a winner with the tier, or any other text.
struct ResultLine
{
    enum class Kind { Abandon, Winner, Other } kind;
    QString name;
    QString tier;
};

ResultLine resultLineOf(const QString& line)
{
    if (line.trimmed() == kAbandonNote)
        return {ResultLine::Kind::Abandon, kAbandonNote, {}};
    const qsizetype separator = line.indexOf(kResultSeparator);
    if (separator < 0)
        return {ResultLine::Kind::Other, line, {}};
    return {ResultLine::Kind::Winner, line.first(separator),
            line.sliced(separator + kResultSeparator.size())};
}

} // namespace

QList<Announcement> standingAnnouncements(const QString& resultsText)
{
    QList<Announcement> standing;
    for (const QString& text : resultsText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const ResultLine line = resultLineOf(text);
        if (line.kind == ResultLine::Kind::Abandon && !standing.isEmpty())
            standing.removeLast();
        else if (line.kind == ResultLine::Kind::Winner)
            standing.append({line.name, line.tier});
    }
    return standing;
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

void ResultsLog::recordPick(const QString& name)
{
    m_pickLog += singleLine(name) + QStringLiteral("\r\n");
    // Only a pick file the operator placed in the folder is kept up to date. It is written
    // whole, so the bytes of an older, longer file do not trail after the current picks.
    // A link in its place counts as the file and is replaced by a regular one.
    if (QFileInfo(pickFilePath()).isFile() || isSymlink(pickFilePath()))
        writeWholeFile(pickFilePath(), toLocal8(m_pickLog));
}

void ResultsLog::appendResultLine(const QString& name, const QString& tierText)
{
    // A line break in a name or a tier would make a line of its own: a forged result.
    m_results += singleLine(name) + kResultSeparator.toString() + singleLine(tierText)
        + QStringLiteral("\r\n");
    m_lineTimes.append(QDateTime::currentDateTime());
    writeResults();
}

void ResultsLog::appendAbandonLine()
{
    m_results += QString(24, u' ') + kAbandonNote + QStringLiteral("\r\n");
    m_lineTimes.append(QDateTime::currentDateTime());
    writeResults();
}

bool ResultsLog::isStanding(const QString& name) const
{
    // The results hold each name as one line.
    const QString line = singleLine(name);
    for (const Announcement& announcement : standing()) {
        if (announcement.name == line)
            return true;
    }
    return false;
}

QString ResultsLog::previousResults() const
{
    const std::optional<FileSnapshot> file = readRegularFile(resultsPath());
    return file ? fromLocal8(file->bytes) : QString();
}

void ResultsLog::continuePreviousRun()
{
    m_results = previousResults();
    // The earlier run's lines carry no time of their own.
    m_lineTimes = QList<QDateTime>(m_results.count(QStringLiteral("\r\n")));
    if (const std::optional<FileSnapshot> picks = readRegularFile(pickFilePath()))
        m_pickLog = fromLocal8(picks->bytes);
}

// The first rewrite of a run replaces what an earlier run left: those lines are kept first
// beside the file, under a name of their own that no later run overwrites.
bool ResultsLog::keepEarlierResults(QByteArrayView replacement)
{
    if (m_earlierResultsSafe)
        return true;
    const std::optional<FileSnapshot> earlier = readRegularFile(resultsPath());
    if (!earlier || !holdsLines(earlier->bytes) || replacement.startsWith(earlier->bytes)) {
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
            return true;
        case NewFile::Exists:
            continue;
        case NewFile::Failed:
            return false;
        }
    }
    return false;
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
    QList<ResultRow> rows;
    const QStringList lines = m_results.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i + 1 < lines.size() || (i < lines.size() && !lines[i].isEmpty()); ++i) {
        const ResultLine line = resultLineOf(lines[i]);
        rows.append({line.name, line.tier, m_lineTimes.value(i),
                     line.kind == ResultLine::Kind::Abandon});
    }
    const QString workbook = QFileInfo(resultsFile).dir().filePath(kWorkbookName);
    if (writeResultsWorkbook(workbook, rows) || !tellOperator || m_workbookWarned || !m_dialogs)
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
    desktop.openPath(m_latestInFallback ? fallbackPath() : resultsPath());
}

QString ResultsLog::announcementText(const QString& name, const QString& tierText)
{
    return QStringLiteral("恭喜您： ") + name + QStringLiteral("  ") + tierText;
}

QString ResultsLog::progressText(const QString& tierText, int count)
{
    return singleLine(tierText) + QStringLiteral(" 已抽取") + QString::number(count) + QStringLiteral("名");
}

int ResultsLog::progressWidth(const QString& text)
{
    return static_cast<int>(11 * local8Length(text));
}

} // namespace pd
