// Stop to announcement for big photos: the time the Stop itself takes (the announcement and a
// picture in the frame are there when it returns) and the time until the winner's own photo
// replaces its preview, for camera photos of 12, 48 (baseline and progressive) and 196
// megapixels, each with an embedded preview as cameras write them.
#include "app/StartUp.h"
#include "bench/BenchFigures.h"
#include "bench/BenchShell.h"
#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "media/PictureDecoder.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

using bench::note;
using bench::percentile;
using bench::print;

namespace {
// For each photo kind, times how long a Stop holds the user-interface thread and how long until
// the winner's full photo fills the frame. main writes an event folder with one camera photo and a
// one-tier settings file, starts the shell over it and chooses that tier. Each round then runs
// start, one picker tick and Stop, and after the Stop pumps events and the global thread pool
// until the frame's picture has the photo's scaled size. msOf turns a timer's elapsed nanoseconds
// into milliseconds, and the medians and maxima are printed per kind.
double msOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Stops measured per photo."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption smokeOption(QStringLiteral("smoke"),
                                         QStringLiteral("Small photos, to see that it runs."));
    parser.addOptions({roundsOption, smokeOption});
    parser.process(app);
    // toInt gives 0 for a missing or non-numeric value, so the clamp means every kind measures at
    // least one Stop.
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    const bool smoke = parser.isSet(smokeOption);

    struct Kind
    {
        const char* name;
        QSize size;
        bool progressive;
    };
    // Sizes are in pixels: 4000 x 3000 is 12 million pixels and 16000 x 12250 is 196 million.
    const QList<Kind> kinds =
        smoke ? QList<Kind>{{"2mp", {1600, 1200}, false}, {"2mp_progressive", {1600, 1200}, true}}
              : QList<Kind>{{"12mp", {4000, 3000}, false},
                            {"48mp", {8000, 6000}, false},
                            {"48mp_progressive", {8000, 6000}, true},
                            {"196mp", {16000, 12250}, false}};

    for (const Kind& kind : kinds) {
        // Each kind gets fresh event and working folders, so nothing left by an earlier kind is
        // read.
        QTemporaryDir event;
        QTemporaryDir cwd;
        QDir::setCurrent(cwd.path());
        QDir().mkpath(event.filePath(QStringLiteral("photo")));
        // The last argument asks for an embedded preview, which bench_winners.cpp varies as
        // withPreview.
        pd::writeWholeFile(event.filePath(QStringLiteral("photo/甲.jpg")),
                           bench::cameraPhoto(kind.size, kind.progressive, true));
        // The single tier is named A with a count of 1000, and the last key turns on repeats, so
        // the one person in the photo folder can be drawn in every round.
        pd::writeWholeFile(event.filePath(QStringLiteral("peizhi.a")),
                           "[zbt]\r\n" + pd::toLocal8(pd::tierDesignName(1)) + "=A\r\n" +
                               pd::toLocal8(pd::tierDesignName(1) + QStringLiteral("人数")) +
                               "=1000\r\n" + pd::toLocal8(QStringLiteral("是否允许重复=真\r\n")));
        bench::BenchShell program(event.path());
        pd::Shell& shell = *program.shell;
        shell.startUp().startUp();
        // The text must match the tier name written into the settings above before chooseTier
        // picks it up.
        shell.screen().组合框1->setEditText(QStringLiteral("A"));
        shell.tierChooser().chooseTier(true);
        shell.screen().show();
        pd::PictureBox* frame = shell.screen().图片框_照片;

        std::vector<double> announced;
        std::vector<double> photoShown;
        for (int round = 0; round < rounds; ++round) {
            pd::DrawCycle& cycle = shell.drawCycle();
            cycle.startStop();
            cycle.pickerTick();
            QElapsedTimer timer;
            timer.start();
            cycle.startStop(); // Stop: announcement and a picture when it returns
            announced.push_back(msOf(timer));
            // KeepAspectRatio gives the largest size that fits in the frame: a 4000 x 3000 photo
            // in a 1000 x 600 frame gives 800 x 600.
            const QSize photoSize = kind.size.scaled(frame->size(), Qt::KeepAspectRatio);
            // The loop ends when the frame holds a picture of that size, or after 30 seconds, so a
            // photo that never arrives records about 30000 ms and does not hang the run.
            while (frame->picture().size() != photoSize && timer.elapsed() < 30000) {
                // Events run for up to 5 ms so results from workers reach the frame, then the pool
                // gets at most 1 ms, keeping each turn of the loop short.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThreadPool::globalInstance()->waitForDone(1);
            }
            photoShown.push_back(msOf(timer));
            // Re-enabling the tick and putting the ordinal back to 1 lets every round start like
            // the first.
            cycle.reenableTick();
            shell.session().state.nextOrdinal = 1;
        }
        // The printed names take the kind's name, as in stop_to_announcement_12mp_median.
        const QByteArray name(kind.name);
        print("stop_to_announcement_" + name + "_median", percentile(announced, 0.5), "ms");
        print("stop_to_announcement_" + name + "_max", percentile(announced, 1), "ms");
        print("stop_to_full_photo_" + name + "_median", percentile(photoShown, 0.5), "ms");
    }
    note(QStringLiteral("%1 stops per photo").arg(rounds));
    return 0;
}
