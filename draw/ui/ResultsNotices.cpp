#include "draw/ui/ResultsNotices.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/ResultsLog.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

namespace pd {

namespace {

const QString kCaption = QStringLiteral("提示");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ResultsNotices::ResultsNotices(ResultsLog& results, Dialogs& dialogs, Desktop& desktop)
    : m_results(results), m_dialogs(dialogs), m_desktop(desktop)
{
    m_results.setOnWrite([this](const ResultsWrite& write) { told(write); });
}

void ResultsNotices::tellWhereResultsGo()
{
    if (m_results.eventFolderTakesResults())
        return;
    const QString folder = m_results.fallbackFolder();
    const bool copyPossible = !folder.isEmpty() && QDir().mkpath(folder);
    const QString target = shown(m_results.resultsPath());
    const QString copy = shown(m_results.fallbackPath());
    const QString text = copyPossible
                             ? QStringLiteral("抽奖结果无法写入：%1\r\n本次抽奖结果将另存到：%2\r\n"
                                              "请在活动结束后复制该文件。")
                                   .arg(target, copy)
                             : QStringLiteral("抽奖结果无法写入：%1\r\n也无法另存到：%2\r\n"
                                              "请检查磁盘空间和文件权限。")
                                   .arg(target, copy);
    m_dialogs.message(text, kCaption, MessageStyle::OkError);
    // No second box at the first winner.
    m_fallbackTold = true;
}

void ResultsNotices::told(const ResultsWrite& write)
{
    if (write.place == ResultsWrite::Place::EventFolder) {
        if (write.workbookRefused.isEmpty() || m_workbookTold)
            return;
        // The text file holds every result, the workbook may be behind it.
        m_workbookTold = true;
        m_dialogs.message(QStringLiteral("抽奖结果表格无法写入：%1\r\n抽奖结果已完整保存在：%2")
                              .arg(shown(write.workbookRefused), shown(write.eventFile)),
                          kCaption, MessageStyle::OkError);
        return;
    }
    // The operator hears that the event folder refuses the results: a second box about the
    // workbook would tell nothing new.
    if (m_fallbackTold)
        return;
    m_fallbackTold = true;
    const QString text =
        write.place == ResultsWrite::Place::WorkFolder
            ? QStringLiteral("抽奖结果无法写入：%1\r\n已另存到：%2\r\n请在活动结束后复制该文件。")
                  .arg(shown(write.eventFile), shown(write.copy))
            : QStringLiteral(
                  "抽奖结果无法写入：%1\r\n也无法另存到：%2\r\n请检查磁盘空间和文件权限。")
                  .arg(shown(write.eventFile), shown(write.copy));
    m_dialogs.message(text, kCaption, MessageStyle::OkError);
}

QString ResultsNotices::earlierResultsNote() const
{
    const QString kept = m_results.earlierResultsKeptAs();
    return kept.isEmpty() ? QString() : QStringLiteral("上次的抽奖结果将另存为 ") + kept;
}

QString ResultsNotices::viewCopyPath(bool earlierRun) const
{
    return m_desktop.workFolder() + QStringLiteral("/view/") +
           (earlierRun ? QStringLiteral("上次的抽奖结果.txt") : QStringLiteral("抽奖结果.txt"));
}

void ResultsNotices::viewResults() const
{
    const QString path = m_results.latestResultsPath();
    const QString where = shown(path);
    const QString caption = QStringLiteral("查看抽奖结果");
    Dialogs& dialogs = m_dialogs;
    Desktop& desktop = m_desktop;
    // Before this run's first winner, the results are the run before's (kept beside the file
    // under their date at that winner); after it, the run's own as the program holds them,
    // which is what the file holds, or would, had no folder taken them.
    const bool earlierRun = m_results.results().isEmpty();
    const QString text = earlierRun ? m_results.previousResults() : m_results.results();
    if (text.isEmpty()) {
        dialogs.message(
            QStringLiteral("还没有抽奖结果。\r\n第一位中奖人产生后，结果写入：%1").arg(where),
            caption);
        return;
    }
    const QString copy = viewCopyPath(earlierRun);
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    const bool copied = QDir().mkpath(QFileInfo(copy).absolutePath()) &&
                        writeWholeFile(copy, utf8, Durability::Cached);
    // A desktop without a text editor opens nothing and says nothing: the operator is told,
    // and offered the folder instead.
    desktop.openPath(copied ? copy : path, [&desktop, &dialogs, path, where, caption] {
        const QString text = QStringLiteral("这台电脑上没有可以打开抽奖结果的程序。\r\n"
                                            "抽奖结果在：%1\r\n要打开它所在的文件夹吗？")
                                 .arg(where);
        if (dialogs.message(text, caption, MessageStyle::OkCancel) != MessageAnswer::Ok)
            return;
        desktop.openPath(QFileInfo(path).absolutePath(), [&dialogs, where, caption] {
            dialogs.message(QStringLiteral("文件夹也无法打开。抽奖结果在：%1").arg(where), caption,
                            MessageStyle::OkError);
        });
    });
}

QString announcementText(const QString& name, const QString& tierText)
{
    return QStringLiteral("恭喜您： ") + name + QStringLiteral("  ") + tierText;
}

QString batchAnnouncementText(int count, const QString& tierText)
{
    return QStringLiteral("恭喜以下%1位获得").arg(count) + tierText;
}

QString progressText(const QString& tierText, int count)
{
    return resultField(tierText) + QStringLiteral(" 已抽取") + QString::number(count) +
           QStringLiteral("名");
}

int progressWidth(const QString& text)
{
    return static_cast<int>(11 * local8Length(text));
}

} // namespace pd
