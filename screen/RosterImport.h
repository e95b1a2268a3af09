// The operator's command "导入名单…" (and a roster file dropped on the main window): reads a
// roster, makes a name card for each person without a photo, tells what was made and
// rebuilds the name pool from the photo folder.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pd {

struct Session;

class RosterImport final
{
public:
    RosterImport(Session& session, QWidget* window) : m_session(session), m_window(window) {}

    // Asks for the roster with the open-file dialog, then imports it.
    void chooseAndImport();
    void import(const QString& path);

    // The filter of the open-file dialog.
    static QString fileFilter();

    // Told of the cards' progress in place of the progress dialog when set: called before
    // each card and at the end; returning false cancels the rest.
    std::function<bool(int done, int total)> progress;

private:
    void rebuildPool();

    Session& m_session;
    QWidget* m_window = nullptr;
};

} // namespace pd
