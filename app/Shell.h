// The program's objects wired together: the session, the main screen, start-up, the draw
// cycle, the tier chooser, the Enter key and the exit confirmation. main() builds one over
// the real platform; tests build one over FakePlatform.
#pragma once

#include "draw/Session.h"

#include <memory>

namespace pd {

class Celebration;
class ContextMenu;
class RunLock;
class DrawCycle;
class ElementDrag;
class EnterKey;
class FrameBars;
class MainScreen;
class ResultsNotices;
class RosterImport;
class SettingsPanel;
class StartUp;
class TierChooser;
class WinnersView;
struct MenuCommands;

class Shell final
{
public:
    Shell(Dialogs& dialogs, Desktop& desktop, Sound& sound, Random& random);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The fireworks are made once the main window exists, since it owns them.
    void setCelebration(Celebration* celebration);

    // Takes the event folder's run lock, runs start-up, offers to go on with the draw of a run
    // that crashed and shows the main window. When another copy runs in the folder, says so,
    // calls that copy's window to the front and ends the process instead; so it does, touching
    // nothing, when the folder is a temporary one.
    void start();

    Session& session() { return *m_session; }
    MainScreen& screen() { return *m_screen; }
    StartUp& startUp() { return *m_startUp; }
    DrawCycle& drawCycle() { return *m_drawCycle; }
    TierChooser& tierChooser() { return *m_tierChooser; }
    EnterKey& enterKey() { return *m_enterKey; }
    SettingsPanel& settingsPanel() { return *m_settingsPanel; }
    ContextMenu& contextMenu() { return *m_contextMenu; }
    ElementDrag& elementDrag() { return *m_elementDrag; }
    FrameBars& frameBars() { return *m_frameBars; }
    RosterImport& rosterImport() { return *m_rosterImport; }
    WinnersView& winnersView() { return *m_winnersView; }

private:
    MenuCommands menuCommands();
    // Another copy started in this folder asked for this window.
    void comeForward();
    // A roster from the menu or dropped on the window; not while photos roll, whose pool
    // the import would replace.
    void importRoster(const QString& droppedPath);
    // "撤销上次导入", not while photos roll either.
    void undoImport();
    // "中奖名单" and F3; not while photos roll, since the view would hide the roll.
    void showWinners();

    std::unique_ptr<Session> m_session;
    std::unique_ptr<RunLock> m_runLock;
    std::unique_ptr<ResultsNotices> m_resultsNotices;
    std::unique_ptr<MainScreen> m_screen;
    std::unique_ptr<StartUp> m_startUp;
    std::unique_ptr<DrawCycle> m_drawCycle;
    std::unique_ptr<TierChooser> m_tierChooser;
    std::unique_ptr<EnterKey> m_enterKey;
    QMetaObject::Connection m_celebrationLink;
    SettingsPanel* m_settingsPanel = nullptr; // a child of the main window
    WinnersView* m_winnersView = nullptr;     // a child of the main window
    Celebration* m_celebration = nullptr;
    std::unique_ptr<ElementDrag> m_elementDrag;
    std::unique_ptr<FrameBars> m_frameBars;
    std::unique_ptr<RosterImport> m_rosterImport;
    std::unique_ptr<ContextMenu> m_contextMenu;
};

} // namespace pd
