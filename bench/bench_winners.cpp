// The winners view over 300 winners with big phone photos, at 1920 x 1080: how long opening
// it and turning a page hold the user-interface thread (the view painted once), and how long
// until the first page's photos have all arrived, for photos with an embedded preview as
// phones write them and for photos without one, which workers decode.
#include "app/StartUp.h"
#include "bench/BenchFigures.h"
#include "bench/BenchShell.h"
#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "draw/ui/WinnersView.h"
#include "media/PictureDecoder.h"
#include "screen/MainScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThreadPool>

using bench::note;
using bench::percentile;
using bench::print;

namespace {
// Times the winners view for photos with and without an embedded preview. For each case, main
// writes count copies of one photo under numbered names, a results file naming each of them as a
// winner of tier A, and settings naming tier 1 A, then starts the shell at 1920 x 1080. It times
// open plus one repaint, then pumps events and the thread pool until pagePending finds no tile of
// the current page still Pending, and finally times each page turn together with its repaint. msOf
// turns elapsed nanoseconds into milliseconds.
double msOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// This returns true while any name on the current page still has a Pending tile picture, and false
// for a page with no names, which ends the wait at once.
bool pagePending(const pd::WinnersView& view)
{
    for (const QString& name : view.pageNames(view.currentPage())) {
        if (view.tilePicture(name) == pd::WinnersView::TilePicture::Pending)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("Winners."),
                                         QStringLiteral("n"), QStringLiteral("300"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Photo size, WxH."),
                                        QStringLiteral("size"), QStringLiteral("4000x3000"));
    parser.addOptions({countOption, sizeOption});
    parser.process(app);
    // A zero or non-numeric --count still gives one winner.
    const int count = qMax(1, parser.value(countOption).toInt());
    // "4000x3000" splits into 4000 and 3000; a value without an x gives a height of 0, because
    // value(1) is empty and toInt returns 0.
    const QStringList wh = parser.value(sizeOption).split(u'x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());

    for (const bool withPreview : {true, false}) {
        QTemporaryDir event;
        QTemporaryDir cwd;
        QDir::setCurrent(cwd.path());
        QDir().mkpath(event.filePath(QStringLiteral("photo")));
        // One photo is encoded once and written under every name, so all tiles decode the same
        // bytes.
        const QByteArray photo = bench::cameraPhoto(size, false, withPreview);
        QString results;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("员工%1").arg(i);
            pd::writeWholeFile(
                event.filePath(QStringLiteral("photo/") + name + QStringLiteral(".jpg")), photo);
            // Each results line names one winner, 员工1 to 员工count, followed by the tier A.
            results += name + QStringLiteral("  ------  A\r\n");
        }
        pd::writeWholeFile(event.filePath(QStringLiteral("抽奖结果.txt")), pd::toLocal8(results));
        pd::writeWholeFile(event.filePath(QStringLiteral("peizhi.a")),
                           "[zbt]\r\n" + pd::toLocal8(pd::tierDesignName(1)) + "=A\r\n");
        bench::BenchShell program(event.path(), QSize(1920, 1080));
        pd::Shell& shell = *program.shell;
        shell.startUp().startUp();
        // Right after start-up: the roll's previews are still being made on workers, which the
        // view's own decoding competes with.
        shell.session().results.continuePreviousRun();
        shell.screen().resize(1920, 1080);
        shell.screen().show();
        shell.screen().组合框1->setEditText(QStringLiteral("A"));
        pd::WinnersView& view = shell.winnersView();

        QElapsedTimer timer;
        timer.start();
        view.open();
        view.repaint();
        const double opened = msOf(timer);
        // The 60-second cap ends the wait if a tile stays Pending, so allPhotos then reads about
        // 60000 ms.
        while (pagePending(view) && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThreadPool::globalInstance()->waitForDone(1);
        }
        const double allPhotos = msOf(timer);

        std::vector<double> turns;
        // There is one forward turn per page after the first, pageCount() minus 1 in all.
        for (int page = 1; page < view.pageCount(); ++page) {
            timer.restart();
            view.turnPage(1);
            // The repaint is inside the timing so painting the new page counts as part of the
            // turn.
            view.repaint();
            turns.push_back(msOf(timer));
        }
        // Waiting with no timeout lets every decode finish before the scope ends and the shell and
        // its folders go away.
        QThreadPool::globalInstance()->waitForDone();

        const QByteArray kind = withPreview ? "embedded_preview" : "no_preview";
        print("winners_open_" + kind, opened, "ms");
        print("winners_first_page_photos_" + kind, allPhotos, "ms");
        print("winners_page_turn_" + kind + "_median", percentile(turns, 0.5), "ms");
        print("winners_page_turn_" + kind + "_max", percentile(turns, 1), "ms");
        print("winners_pages_" + kind, view.pageCount(), "pages", 0);
    }
    note(QStringLiteral("%1 winners, photos of %2 x %3")
             .arg(count)
             .arg(size.width())
             .arg(size.height()));
    return 0;
}
