// A process for the fault tests to run as another user or to kill at any moment.
//   reliability_helper results-loop <folder>   rewrites the results file, one winner more
//                                              each time, until it is killed
//   reliability_helper settings-loop <folder>  stores one settings key more each time
//   reliability_helper draw <event> <work> <n> runs n draws of tier 1 over the scripted
//                                              platform, switches to window mode (a settings
//                                              write) and prints the messages shown
//   reliability_helper longrun <event> <work>  starts the program's shell (which offers to go
//                                              on with an earlier run: the answer is OK),
//                                              then draws tier 1 until it is killed, printing
//                                              "announced <name>" once each announcement is
//                                              on the screen
// With PRIZEDRAW_FSIZE_LIMIT set, no file may grow beyond that many bytes (a full disk where
// none can be mounted): writes past it fail instead of raising SIGXFSZ.
#include "app/Shell.h"
#include "app/StartUp.h"
#include "data/SettingsFile.h"
#include "draw/ResultsLog.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "platform/Random.h"
#include "platform/fake/FakePlatform.h"
#include "screen/MainScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

using namespace pd;

namespace {

int resultsLoop(const QString& folder)
{
    ResultsLog log(folder, QString());
    for (int i = 1;; ++i)
        log.appendResultLine(QStringLiteral("获奖者%1").arg(i), QStringLiteral("一等奖"));
}

int settingsLoop(const QString& folder)
{
    const SettingsFile settings(folder);
    for (int i = 1;; ++i) {
        settings.writeKey(u"zbt", QStringLiteral("键%1").arg(i), QStringLiteral("值%1").arg(i));
        settings.writeKey(u"zbt", u"计数", QString::number(i));
    }
}

int draws(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeSound sound;
    Random random;
    desktop.runDir = QString::fromLocal8Bit(argv[2]);
    desktop.work = QString::fromLocal8Bit(argv[3]);
    desktop.waitOverrideMs = 0;
    const int count = QByteArray(argv[4]).toInt();
    Shell shell(dialogs, desktop, sound, random);
    shell.startUp().startUp();
    shell.screen().组合框1->setEditText(QStringLiteral("一等奖"));
    shell.tierChooser().chooseTier(true);
    for (int i = 0; i < count; ++i) {
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        shell.drawCycle().reenableTick();
    }
    shell.screen().setWindowMode();
    for (const ShownMessage& shown : dialogs.messages) {
        const QString text =
            QString(shown.text).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        std::printf("message\t%d\t%s\t%s\n", int(shown.style), qPrintable(shown.caption),
                    qPrintable(text));
    }
    std::printf("results\t%s\n",
                qPrintable(QString(shell.session().results.results())
                               .replace(QStringLiteral("\r\n"), QStringLiteral("|"))));
    return 0;
}

// Draws without end at the pace of a quick operator: a short roll driven by the picker timer,
// Stop, and the next Start as soon as the button is back.
int drawForever(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeSound sound;
    Random random;
    desktop.runDir = QString::fromLocal8Bit(argv[2]);
    desktop.work = QString::fromLocal8Bit(argv[3]);
    desktop.waitOverrideMs = 0;
    Shell shell(dialogs, desktop, sound, random);
    shell.start();
    shell.screen().组合框1->setEditText(QStringLiteral("一等奖"));
    shell.tierChooser().chooseTier(true);
    DrawCycle& cycle = shell.drawCycle();
    for (;;) {
        cycle.startStop();
        QElapsedTimer roll;
        roll.start();
        while (roll.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cycle.startStop();
        // What the Stop announced is on the screen once the handler has returned.
        QCoreApplication::processEvents();
        std::printf("announced\t%s\n", shell.screen().透明标签_中奖人->text().toUtf8().constData());
        std::fflush(stdout);
        cycle.reenableTick();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (const QByteArray limit = qgetenv("PRIZEDRAW_FSIZE_LIMIT"); !limit.isEmpty()) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{rlim_t(limit.toLongLong()), rlim_t(limit.toLongLong())};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return 3;
    }
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "results-loop" && argc == 3)
        return resultsLoop(QString::fromLocal8Bit(argv[2]));
    if (mode == "settings-loop" && argc == 3)
        return settingsLoop(QString::fromLocal8Bit(argv[2]));
    if (mode == "draw" && argc == 5)
        return draws(argc, argv);
    if (mode == "longrun" && argc == 4)
        return drawForever(argc, argv);
    std::fprintf(stderr, "usage: reliability_helper results-loop|settings-loop <folder>\n"
                         "       reliability_helper draw <event> <work> <draws>\n"
                         "       reliability_helper longrun <event> <work>\n");
    return 2;
}
