#include "app/Shell.h"

#include "app/EnterKey.h"
#include "app/ExitGuard.h"
#include "app/StartUp.h"
#include "data/FileIo.h"
#include "data/RunLock.h"
#include "data/TemporaryFolder.h"
#include "draw/ui/Abandon.h"
#include "draw/ui/DesignatedReport.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/FairnessView.h"
#include "draw/ui/ResultsNotices.h"
#include "draw/ui/ResumeQuestion.h"
#include "draw/ui/TierChooser.h"
#include "draw/ui/WinnersView.h"
#include "media/Celebration.h"
#include "screen/BackgroundCommands.h"
#include "screen/ContextMenu.h"
#include "screen/ElementDrag.h"
#include "screen/FrameBars.h"
#include "screen/MainScreen.h"
#include "screen/RosterImport.h"
#include "screen/TitleCommands.h"
#include "settings/ui/PasswordGate.h"
#include "settings/ui/SettingsPanel.h"

#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QShortcut>

namespace pd {

Shell::Shell(Dialogs& dialogs, Desktop& desktop, Sound& sound, Random& random)
    : m_session(std::make_unique<Session>(dialogs, desktop, sound, random)),
      m_runLock(std::make_unique<RunLock>(desktop.programFolder())),
      m_resultsNotices(std::make_unique<ResultsNotices>(m_session->results, dialogs, desktop))
{
    m_screen = std::make_unique<MainScreen>(dialogs, desktop, m_session->settings);
    m_startUp = std::make_unique<StartUp>(*m_screen, *m_session);
    m_drawCycle = std::make_unique<DrawCycle>(*m_screen, *m_session, nullptr);
    m_tierChooser = std::make_unique<TierChooser>(*m_screen, *m_session);

    DrawCycle* cycle = m_drawCycle.get();
    m_tierChooser->showProgress = [cycle](int count) { cycle->updateProgress(count, true); };
    MainScreen* screen = m_screen.get();
    Session* session = m_session.get();
    m_winnersView = new WinnersView(*screen, *session);
    WinnersView* winners = m_winnersView;
    // Enter runs the draw like the button, but not during the cool-down after a Stop: the
    // same pick must never be recorded twice. Nor while the winners view covers the screen.
    m_enterKey = std::make_unique<EnterKey>(screen, [cycle, screen, winners] {
        if (screen->超级按钮->isEnabled() && !winners->isOpen())
            cycle->startStop();
    });
    QObject::connect(screen, &MainScreen::activated, m_enterKey.get(),
                     &EnterKey::registerEnterHotKey);
    QObject::connect(screen, &MainScreen::deactivated, m_enterKey.get(),
                     &EnterKey::releaseEnterHotKey);
    RunLock* lock = m_runLock.get();
    // A clean exit reveals the round's seed in the audit file: the draw is over.
    screen->canClose = [&dialogs, &desktop, lock, session] {
        return confirmExit(dialogs, desktop, [lock, session] {
            session->audit.reveal();
            lock->endCleanly();
        });
    };

    m_settingsPanel = new SettingsPanel(session->store, session->settings, dialogs, screen);
    m_enterKey->setButton(screen->超级按钮);
    // The operator editing the panel presses Enter to finish a field, not to draw.
    SettingsPanel* panel = m_settingsPanel;
    // The winners view turns its pages with the remote's Page Down and Page Up and closes on
    // Enter. The room's number is typed in the fairness window, where Enter is the window's.
    m_enterKey->setOwnKeys([panel, winners](QWidget* target) {
        return (panel->isVisible() && panel->isAncestorOf(target)) ||
               (winners->isOpen() && (target == winners || winners->isAncestorOf(target))) ||
               target->window()->objectName() == u"fairness";
    });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), screen);
    QObject::connect(f3, &QShortcut::activated, screen, [this] { showWinners(); });
    // F9 shows the draw's commitment, as the menu's 公平性验证 does.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), screen);
    QObject::connect(f9, &QShortcut::activated, screen,
                     [screen, session] { showCommitment(screen, *session); });
    m_settingsPanel->refreshTierChooser = [screen, session] {
        StartUp::refreshTierChooser(*screen, *session);
    };
    m_settingsPanel->runStartUp = [this] {
        m_startUp->startUp();
        tellDesignatedConflicts(*m_session);
    };
    m_settingsPanel->groupsChanged = [session] { session->readPeopleDetails(); };
    m_elementDrag = std::make_unique<ElementDrag>(*screen, session->settings);
    m_elementDrag->setSettingsGroup(m_settingsPanel->分组框1);
    m_frameBars = std::make_unique<FrameBars>(*screen);
    QObject::connect(screen->启用背景音乐, &QAction::triggered, screen, [screen, session] {
        switchBackgroundMusic(*screen, session->settings, true);
    });
    QObject::connect(screen->禁用背景音乐, &QAction::triggered, screen, [screen, session] {
        switchBackgroundMusic(*screen, session->settings, false);
    });
    m_rosterImport = std::make_unique<RosterImport>(*session, screen);
    // The import runs after the drop has finished: a box opened inside the drop would keep
    // the file manager that sent it waiting.
    QObject::connect(
        screen, &MainScreen::fileDropped, screen,
        [this](const QString& path) { importRoster(path); }, Qt::QueuedConnection);
    m_contextMenu = std::make_unique<ContextMenu>(*screen, menuCommands());
    StartUp* startUp = m_startUp.get();
    QObject::connect(screen, &MainScreen::showScreenChanged, screen,
                     [startUp] { startUp->fitToTheScreen(); });
    desktop.setScreenChanged([startUp] { startUp->fitToTheScreen(); });
}

void Shell::importRoster(const QString& droppedPath)
{
    if (m_session->round.isDrawing()) {
        m_session->dialogs.message(QStringLiteral("正在抽奖。请先停止抽奖，再导入名单。"),
                                   QStringLiteral("导入名单"), MessageStyle::Ok);
        return;
    }
    if (droppedPath.isEmpty())
        m_rosterImport->chooseAndImport();
    else
        m_rosterImport->import(droppedPath);
}

void Shell::showWinners()
{
    if (m_session->round.isDrawing()) {
        m_session->dialogs.message(QStringLiteral("正在抽奖。请先停止抽奖，再查看中奖名单。"),
                                   QStringLiteral("中奖名单"), MessageStyle::Ok);
        return;
    }
    // The fireworks of the last Stop would stand over the list.
    if (m_celebration && m_celebration->IsOverlayOpen())
        m_celebration->CloseOverlay();
    m_winnersView->open();
}

void Shell::undoImport()
{
    if (m_session->round.isDrawing()) {
        m_session->dialogs.message(QStringLiteral("正在抽奖。请先停止抽奖，再撤销上次导入。"),
                                   QStringLiteral("撤销上次导入"), MessageStyle::Ok);
        return;
    }
    m_rosterImport->undoLastImport();
}

MenuCommands Shell::menuCommands()
{
    MainScreen* screen = m_screen.get();
    Session* session = m_session.get();
    const SettingsFile& settings = session->settings;
    Dialogs& dialogs = session->dialogs;
    Desktop& desktop = session->desktop;
    const QString runDir = desktop.programFolder();
    MenuCommands c;
    c.changeMainTitle = [=, &settings, &dialogs] { changeMainTitle(*screen, settings, dialogs); };
    c.changeSubtitle = [=, &settings, &dialogs] { changeSubtitle(*screen, settings, dialogs); };
    c.prizeSettings = [this, session, screen] {
        PasswordGate gate(session->settings, session->dialogs, session->desktop, session->random,
                          m_settingsPanel, screen);
        gate.exec();
    };
    c.photoData = [this] { m_rosterImport->openPhotoFolder(); };
    c.importRoster = [this] { importRoster(QString()); };
    c.showWinners = [this] { showWinners(); };
    c.undoImport = [this] { undoImport(); };
    c.viewResults = [notices = m_resultsNotices.get()] { notices->viewResults(); };
    c.showCommitment = [screen, session] { showCommitment(screen, *session); };
    c.revealSeed = [screen, session] { revealSeed(screen, *session); };
    c.changeBackground = [=, &dialogs] { changeBackgroundPicture(*screen, dialogs, runDir); };
    c.removeBackground = [=] { removeBackgroundPicture(*screen, runDir); };
    c.changeMusic = [=, &dialogs] { changeBackgroundMusic(dialogs, runDir); };
    c.mainTitleFont = [=, &settings, &dialogs] {
        changeLabelFont(*screen, settings, dialogs, FontTarget::MainTitle);
    };
    c.subtitleFont = [=, &settings, &dialogs] {
        changeLabelFont(*screen, settings, dialogs, FontTarget::Subtitle);
    };
    c.announcementFont = [=, &settings, &dialogs] {
        changeLabelFont(*screen, settings, dialogs, FontTarget::Announcement);
    };
    c.abandonWinner = [this, screen, session] { abandonWinner(*screen, *session, *m_drawCycle); };
    // The answer does not matter here: OK ends the process, Cancel leaves everything as it was.
    RunLock* lock = m_runLock.get();
    c.exit = [&dialogs, &desktop, lock, session] {
        confirmExit(dialogs, desktop, [lock, session] {
            session->audit.reveal();
            lock->endCleanly();
        });
    };
    return c;
}

Shell::~Shell()
{
    m_session->desktop.setScreenChanged({});
}

void Shell::setCelebration(Celebration* celebration)
{
    m_celebration = celebration;
    m_drawCycle->setCelebration(celebration);
    m_settingsPanel->setCelebration(celebration);
}

void Shell::start()
{
    Session& session = *m_session;
    const QString folder = session.desktop.programFolder();
    // Before the lock, the settings or anything else touches the folder: a program opened
    // inside a zip runs from the system's temporary folder, and a draw there would lose its
    // results when the system cleans it.
    if (isInTemporaryFolder(folder, session.desktop.temporaryFolders())) {
        session.dialogs.message(
            QStringLiteral("抽奖程序是从临时文件夹运行的，那里的抽奖结果会被系统自动删除。\r\n"
                           "请先把压缩包解压到桌面等文件夹，再运行其中的 prizedraw.exe"),
            QStringLiteral("提示"), MessageStyle::OkError);
        session.desktop.exitProcess(0);
        return;
    }
    // Before anything is read or written: a second copy must not touch the folder.
    RunLock::Outcome locked = m_runLock->take();
    // A folder that refuses files (a read-only stick) holds no lock: it stands beside the
    // results in the work folder, so that a second copy is turned away and a crash is told.
    if (locked == RunLock::Outcome::Unavailable && !session.results.eventFolderTakesResults())
        locked = m_runLock->takeIn(session.results.fallbackFolder());
    if (locked == RunLock::Outcome::HeldByAnother) {
        session.dialogs.message(
            QStringLiteral("抽奖程序已经在这个文件夹中运行。\r\n请使用已经打开的抽奖窗口。"),
            QStringLiteral("提示"));
        RunLock::callHolder(m_runLock->folder());
        session.desktop.exitProcess(0);
        return;
    }
    // Writes that a crash of an earlier run cut short left their new files behind.
    removeUnfinishedWrites(folder);
    session.settings.startFromShippedLook();
    m_startUp->chooseRememberedScreen();
    m_startUp->startUp();
    m_resultsNotices->tellWhereResultsGo();
    // A lock file deleted by hand while the program runs would let a second copy write the
    // same results: each write makes sure the lock is still this copy's.
    RunLock* lock = m_runLock.get();
    session.results.setBeforeWrite([lock] { lock->keep(); });
    // Once per program run, after the company title's box, and only after a run that did not
    // end through the exit confirmation; a Save's start-up never asks.
    session.audit.load();
    const bool resumed =
        m_runLock->lastRunCrashed() && offerToResume(session.results, session.state, session.store,
                                                     session.poolText, session.dialogs);
    // A resumed run goes on with its round's seed and pick count; a fresh run first reveals a
    // round that a crash left open, and commits to a new seed before its first winner.
    if (resumed)
        session.audit.recordResume(session.results.fileBytes());
    else
        session.audit.reveal();
    tellDesignatedConflicts(session);
    // The line beside the chooser says, until the first roll, that the run before's results
    // will be kept under their own name at this run's first winner: the morning after,
    // nobody wonders where last night's list went.
    if (const QString note = m_resultsNotices->earlierResultsNote(); !note.isEmpty())
        m_drawCycle->showProgressLine(note, true);
    m_screen->show();
    m_screen->activateWindow();
    m_screen->超级按钮->setFocus();

    auto* watcher = new QFileSystemWatcher({m_runLock->path()}, m_screen.get());
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, m_screen.get(), [this, watcher] {
        // Deleted or replaced: taken again at once rather than at the next winner, and
        // watched again (a deleted file leaves the watch list).
        if (!m_runLock->holdsItsFile()) {
            m_runLock->keep();
            watcher->addPath(m_runLock->path());
            return;
        }
        comeForward();
    });
}

void Shell::comeForward()
{
    MainScreen& screen = *m_screen;
    screen.setWindowState(screen.windowState() & ~Qt::WindowMinimized);
    screen.show();
    screen.raise();
    screen.activateWindow();
}

} // namespace pd
