// A press of a hundred winners over a big folder, in the program's own objects: how long a
// roll tick takes with its repaint of the grid (the updates a second it leaves room for), and
// how long the batch's Stop takes until the announcement, the grid's names and both files are
// there. Photos without an embedded preview, their previews prepared first, as after the
// program has been open a while.
#include "app/StartUp.h"
#include "bench/BenchFigures.h"
#include "bench/BenchShell.h"
#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using bench::note;
using bench::percentile;
using bench::print;

namespace {
// Turns the nanoseconds of QElapsedTimer into milliseconds.
double msOf(qint64 ns)
{
    return double(ns) / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption peopleOption(QStringLiteral("people"),
                                          QStringLiteral("Names in the folder."),
                                          QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption batchOption(QStringLiteral("batch"),
                                         QStringLiteral("Winners a press."), QStringLiteral("n"),
                                         QStringLiteral("100"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Presses measured."), QStringLiteral("n"),
                                          QStringLiteral("12"));
    const QCommandLineOption ticksOption(QStringLiteral("ticks"), QStringLiteral("Ticks a press."),
                                         QStringLiteral("n"), QStringLiteral("60"));
    parser.addOptions({peopleOption, batchOption, roundsOption, ticksOption});
    parser.process(app);
    // Text that is not a number gives 0, so each option falls to its floor; the batch is also
    // capped at kMaxBatch, and is at least 2.
    const int people = qMax(1, parser.value(peopleOption).toInt());
    const int batch = qBound(2, parser.value(batchOption).toInt(), pd::kMaxBatch);
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    const int ticks = qMax(1, parser.value(ticksOption).toInt());

    QTemporaryDir event;
    QTemporaryDir cwd;
    QDir::setCurrent(cwd.path());
    const QString photos = event.filePath(QStringLiteral("photo"));
    QDir().mkpath(photos);
    // A hundred different photos, linked under every name.
    pd::PhotoOptions options;
    // 640 x 800 photos without an embedded preview, so that every preview must be prepared by
    // decoding the whole photo.
    options.size = QSize(640, 800);
    options.preview = false;
    // Only the first min(people, 100) names get photo files of their own. Each later name is a
    // hard link to one of them: i = 250 gives 员工251.jpg linked to 员工51.jpg (250 % 100 + 1). A
    // failed link ends the run with status 1.
    const int distinct = qMin(people, 100);
    for (int i = 0; i < people; ++i) {
        const QString path = photos + QStringLiteral("/员工%1.jpg").arg(i + 1);
        if (i < distinct) {
            pd::writeWholeFile(path, pd::makePhoto(QString::number(i), quint32(i + 1), options));
        } else {
            const QByteArray from =
                QFile::encodeName(photos + QStringLiteral("/员工%1.jpg").arg(i % distinct + 1));
            if (::link(from.constData(), QFile::encodeName(path).constData()) != 0)
                return 1;
        }
    }
    // One tier named A with batch × 1000 winners and batch winners per press, a 560 x 665 photo
    // frame, and two flags set true. With the defaults, 12 presses of 100 take 1,200 of the
    // 100,000 winners, so the tier never runs out.
    pd::writeWholeFile(event.filePath(QStringLiteral("peizhi.a")),
                       pd::toLocal8(QStringLiteral("[zbt]\r\n特等奖=A\r\n特等奖人数=%1\r\n"
                                                   "特等奖每次人数=%2\r\n是否允许重复=真\r\n"
                                                   "禁用特效=真\r\n照片图片宽=560\r\n"
                                                   "照片图片高=665\r\n")
                                        .arg(batch * 1000)
                                        .arg(batch)));
    // A 1920 x 1080 screen for the layout.
    bench::BenchShell program(event.path(), QSize(1920, 1080));
    pd::Shell& shell = *program.shell;
    // startUp() runs before the window is shown, and shell.start() is not called.
    shell.startUp().startUp();
    pd::MainScreen& screen = shell.screen();
    screen.show();
    QElapsedTimer preparing;
    preparing.start();
    // Waits up to ten minutes (600,000 ms) for the previews to go idle. Events are processed in 20
    // ms slices with 5 ms sleeps between them, so the workers are not contended.
    while (!shell.session().previews.isIdle() && preparing.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    note(QStringLiteral("%1 names over %2 photos, previews prepared in %3 s")
             .arg(people)
             .arg(distinct)
             .arg(double(preparing.elapsed()) / 1000.0, 0, 'f', 1));
    // Tier A is chosen by putting its name in the chooser's text and then choosing the tier, as
    // the operator would.
    screen.组合框1->setEditText(QStringLiteral("A"));
    shell.tierChooser().chooseTier(true);

    pd::DrawCycle& cycle = shell.drawCycle();
    pd::BatchGrid* grid = screen.批量网格;
    std::vector<double> tickMs;
    std::vector<double> paintMs;
    std::vector<double> stopMs;
    QElapsedTimer timer;
    // Each press runs a Start, a number of timed ticks and a timed Stop, then re-enables the tick
    // so the next Start is accepted.
    for (int round = 0; round < rounds; ++round) {
        cycle.startStop(); // Start
        for (int t = 0; t < ticks; ++t) {
            timer.start();
            cycle.pickerTick();
            // picked marks the end of the tick alone: tickMs includes the grid's repaint, and
            // paintMs is the repaint only.
            const qint64 picked = timer.nsecsElapsed();
            grid->repaint();
            tickMs.push_back(msOf(timer.nsecsElapsed()));
            paintMs.push_back(msOf(timer.nsecsElapsed() - picked));
        }
        timer.start();
        // The Stop's time also includes the repaint that puts the winners' names on the grid.
        cycle.startStop(); // Stop: the winners announced, on the grid and on disk
        grid->repaint();
        stopMs.push_back(msOf(timer.nsecsElapsed()));
        // A grid without one tile per winner of the press ends the run with status 1.
        if (grid->tileCount() != batch)
            return 1;
        cycle.reenableTick();
    }
    print("batch_roll_tick_median", percentile(tickMs, 0.5), "ms");
    print("batch_roll_tick_p99", percentile(tickMs, 0.99), "ms");
    print("batch_roll_paint_median", percentile(paintMs, 0.5), "ms");
    // The possible updates per second come from the p99 tick: a p99 of 4 ms gives 250 per second.
    print("batch_roll_updates_possible_per_s", 1000.0 / percentile(tickMs, 0.99), "per_s", 1);
    print("batch_stop_to_announcement_median", percentile(stopMs, 0.5), "ms");
    print("batch_stop_to_announcement_max", percentile(stopMs, 1), "ms");
    // The grid's size and name pixel size are noted, so figures from different runs can be
    // compared.
    note(QStringLiteral("%1 tiles, %2 presses of %3 ticks, grid %4x%5, names %6 px")
             .arg(batch)
             .arg(rounds)
             .arg(ticks)
             .arg(grid->width())
             .arg(grid->height())
             .arg(grid->namePixelSize()));
    return 0;
}
