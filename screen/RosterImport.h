// The operator's command "导入名单…" (and a roster file dropped on the main window): reads a
// roster off the user-interface thread, tells what it will make and asks, makes a name card
// for each person without a photo, tells what was made and rebuilds the name pool from the
// photo folder. "撤销上次导入" removes the cards the last import made; "打开照片文件夹" opens the
// folder itself.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pd {

struct NameCardPlan;
struct Problem;
struct Session;
class MainScreen;

class RosterImport final
{
public:
    RosterImport(Session& session, MainScreen* window) : m_session(session), m_window(window) {}

    // Asks for the roster with the open-file dialog, then imports it.
    void chooseAndImport();
    void import(const QString& path);
    // Removes the cards of the last import that are as it made them, and rebuilds the pool.
    void undoLastImport();
    // Reminds the operator that photos added now count from the next start, then opens the
    // photo folder with the desktop.
    void openPhotoFolder();

    // The filter of the open-file dialog.
    static QString fileFilter();
    // Why a roster gave no people, in the operator's words.
    static QString problemText(const Problem& problem);

    // Told of the cards' progress in place of the progress dialog when set: called before
    // each card and at the end; returning false cancels the rest.
    std::function<bool(int done, int total)> progress;

private:
    struct Prepared;
    // Reads the roster and plans its cards on a worker while a progress dialog shows; false
    // when the operator cancelled.
    bool prepare(const QString& path, Prepared& prepared);
    void rebuildPool();
    // The staff numbers and departments of the roster, kept for the results workbook.
    void recordDetails(const NameCardPlan& plan);

    Session& m_session;
    MainScreen* m_window = nullptr;
    // An import is under way (a second one, dropped meanwhile, waits for none).
    bool m_busy = false;
};

} // namespace pd
