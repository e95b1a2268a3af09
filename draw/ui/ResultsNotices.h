// What the operator hears of the results files: where they go when the event folder refuses
// them (at start, or at the first write that finds it so), a workbook that could not follow
// the text, and "查看抽奖结果". And the texts of the announcement and progress labels.
#pragma once

#include <QString>

namespace pd {

class Desktop;
class Dialogs;
class ResultsLog;
struct ResultsWrite;

class ResultsNotices final
{
public:
    // Listens to every write of the results from now on.
    ResultsNotices(ResultsLog& results, Dialogs& dialogs, Desktop& desktop);
    ResultsNotices(const ResultsNotices&) = delete;
    ResultsNotices& operator=(const ResultsNotices&) = delete;

    // At start: when the event folder cannot take the results, says so and where they will go,
    // so that the operator hears of it before the first winner, not in front of the room.
    void tellWhereResultsGo();
    // Opens the results with the desktop: a UTF-8 copy of the file (with a byte-order mark, so
    // that Notepad on a Chinese Windows, whose code page is GBK, shows names outside GBK rather
    // than "??"), named "上次的抽奖结果.txt" while the file still holds only the run before's.
    // The results file keeps its bytes. Says so when there is none yet; when the desktop cannot
    // open it, says where the results file is and offers its folder.
    void viewResults() const;
    // The note, for the line beside the chooser until the first roll, that the run before's
    // results will be kept under their own name at this run's first winner
    // ("上次的抽奖结果将另存为 抽奖结果-20261213-223000.txt"); empty when there are none, or this
    // run goes on with them.
    QString earlierResultsNote() const;
    // Where the copy viewResults opens is written (in the work folder).
    QString viewCopyPath(bool earlierRun) const;

private:
    void told(const ResultsWrite& write);

    ResultsLog& m_results;
    Dialogs& m_dialogs;
    Desktop& m_desktop;
    // Each box once a run.
    bool m_fallbackTold = false;
    bool m_workbookTold = false;
};

// "恭喜您： 张三  一等奖".
QString announcementText(const QString& name, const QString& tierText);
// The line over a batch of several winners: "恭喜以下100位获得三等奖".
QString batchAnnouncementText(int count, const QString& tierText);
// "一等奖 已抽取3名".
QString progressText(const QString& tierText, int count);
// Width of the progress label: 11 pixels per byte of the text in the 8-bit code page.
int progressWidth(const QString& text);

} // namespace pd
