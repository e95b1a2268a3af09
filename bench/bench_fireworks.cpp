// bench_fireworks: the cost of one fireworks frame at 1920 x 1080 as the player makes it
// (the stars simulated and drawn into the layer that holds the last frame, then blended
// over the copy of the main screen where the last frame or this one has stars, as without a
// compositor), over every frame of the seven movies; how much of the screen the fireworks
// visibly change (over the red screen, by more than 12 % of full scale) and how much of it
// is updated a frame; and the time to
// open the overlay; and how often the machine itself holds a thread that never waits (a
// virtual machine's processor taken away), which sets a floor under any frame's worst time.
// Prints one line per measure: "bench <name> <value> <unit>". Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "bench/BenchFigures.h"
#include "media/FireworksMovies.h"
#include "media/MovieRenderer.h"
#include "media/ui/FireworksOverlay.h"
#include "media/ui/MoviePlayer.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/qt/QtPlatform.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Only the screen and the work folder matter to the overlay.
class BenchDesktop final : public pd::Desktop
{
public:
    QSize screenSize() const override { return screen; }
    double dotsPerInch() const override { return 96.0; }
    void openPath(const QString&, std::function<void()>) override {}
    QString programFolder() const override { return work; }
    QString workFolder() const override { return work; }
    qint64 clockMs() const override { return 0; }
    void waitProcessingEvents(int) override {}
    void exitProcess(int) override {}

    QSize screen;
    QString work;
};

// Share of pixels whose colour distance, root mean square over the channels, exceeds 12 %
// of full scale.
double changedShare(const QImage& a, const QImage& b)
{
    qint64 changed = 0;
    const double limit = 0.12 * 255 * 0.12 * 255 * 3;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(la[x]) - qRed(lb[x]);
            const int dg = qGreen(la[x]) - qGreen(lb[x]);
            const int db = qBlue(la[x]) - qBlue(lb[x]);
            changed += dr * dr + dg * dg + db * db > limit;
        }
    }
    return double(changed) / (double(a.width()) * a.height());
}

// A thread that only reads the clock, for five seconds: every gap over 2 ms is time the
// machine gave to something else.
void measureMachinePauses()
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    int pauses = 0;
    qint64 longest = 0;
    while (last < 5'000'000'000) {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - last;
        if (gap > 2'000'000) {
            ++pauses;
            longest = std::max(longest, gap);
        }
        last = now;
    }
    bench::print("machine_pauses_over_2ms", pauses / 5.0, "per_s", 1);
    bench::print("machine_pause_max", static_cast<double>(longest) / 1e6, "ms", 1);
}

void print(const char* name, double value)
{
    bench::print(name, value, "ms", 2);
}

// The main screen beneath the fireworks: a festive picture over the whole screen.
class PictureScreen final : public QWidget
{
public:
    explicit PictureScreen(QSize size) : m_picture(pd::festiveBackground(size, 7)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

// The overlay on a real screen: frames painted a second as the player counts them, and
// different pictures a second as another X client sees them (screen_sampler, beside this
// program), the gaps of a 30 ms timer like the roll's meanwhile, and how long the
// celebration's four-second wait really lasts; over four openings.
int screenRates(const QSize size, const QString& sampler)
{
    QTemporaryDir work;
    BenchDesktop desktop;
    desktop.screen = size;
    desktop.work = work.path() + QStringLiteral("/cache");
    pd::Random random;
    PictureScreen mainWindow(size);
    mainWindow.setWindowFlags(Qt::FramelessWindowHint);
    mainWindow.setGeometry(QRect(QPoint(0, 0), size));
    mainWindow.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    pd::FireworksOverlay overlay(&mainWindow, random, desktop);
    std::vector<double> inside;
    std::vector<double> outside;
    std::vector<double> late;
    std::vector<double> waited;
    for (int round = 0; round < 4; ++round) {
        QProcess watcher;
        watcher.start(sampler, {QStringLiteral("3.5")});
        watcher.waitForStarted();
        overlay.OpenOverlay();
        auto* player = overlay.overlayWindow()->findChild<pd::MoviePlayer*>();
        QElapsedTimer clock;
        clock.start();
        // The roll's pace: a 30 ms timer whose gaps are recorded.
        QTimer roll;
        roll.setTimerType(Qt::PreciseTimer);
        qint64 last = 0;
        QObject::connect(&roll, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last > 0)
                late.push_back(double(now - last));
            last = now;
        });
        roll.start(30);
        // The first quarter second is the overlay opening; the rate is measured after it.
        int from = 0;
        qint64 fromMs = 0;
        QTimer::singleShot(250, [&] {
            from = player->framesPainted();
            fromMs = clock.elapsed();
        });
        QTimer::singleShot(3750, [&] {
            inside.push_back(double(player->framesPainted() - from) * 1000.0 /
                             double(clock.elapsed() - fromMs));
        });
        // The celebration's own four-second wait, as the draw makes it.
        pd::QtDesktop().waitProcessingEvents(4000);
        waited.push_back(double(clock.nsecsElapsed()) / 1e6);
        roll.stop();
        overlay.CloseOverlay();
        watcher.waitForFinished(5000);
        const QList<QByteArray> words = watcher.readAllStandardOutput().split(' ');
        if (words.size() >= 2)
            outside.push_back(words[1].toDouble());
        QApplication::processEvents();
    }
    bench::print("fireworks_screen_frames_inside", bench::percentile(inside, 0.5), "fps", 1);
    if (!outside.empty())
        bench::print("fireworks_screen_pictures_outside", bench::percentile(outside, 0.5), "fps",
                     1);
    bench::print("fireworks_screen_roll_tick_gap_median", bench::percentile(late, 0.5), "ms", 1);
    bench::print("fireworks_screen_roll_tick_gap_p99", bench::percentile(late, 0.99), "ms", 1);
    bench::print("celebration_wait_shortest", bench::percentile(waited, 0), "ms", 1);
    bench::print("celebration_wait_longest", bench::percentile(waited, 1), "ms", 1);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QSize size(1920, 1080);
    if (app.arguments().contains(QStringLiteral("--screen"))) {
        if (QGuiApplication::platformName() != u"xcb") {
            QTextStream(stderr) << "bench_fireworks --screen needs an X display\n";
            return 1;
        }
        return screenRates(QGuiApplication::primaryScreen()->size(),
                           QCoreApplication::applicationDirPath() +
                               QStringLiteral("/screen_sampler"));
    }

    std::vector<double> frameMs;
    double updatedSum = 0;
    int updatedFrames = 0;
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    QImage clean(size, QImage::Format_ARGB32_Premultiplied);
    clean.fill(QColor(255, 0, 0));
    QImage shown = clean;
    QElapsedTimer clock;
    double weakestPeak = 100;
    double weakestMean = 100;
    for (int number = 1; number <= pd::kFireworksMovieCount; ++number) {
        const auto movie = pd::readMovie(pd::fireworksMovie(number));
        if (!movie) {
            QTextStream(stderr) << "movie " << number << " does not read\n";
            return 1;
        }
        const pd::MovieRenderer renderer(*movie);
        std::vector<double> own;
        layer.fill(Qt::transparent);
        shown = clean;
        QRegion drawn;
        double peak = 0;
        double sum = 0;
        for (int frame = 0; frame < movie->frameCount; ++frame) {
            clock.start();
            const QRegion previous = drawn;
            drawn = renderer.renderLayer(layer, frame, previous);
            {
                QPainter painter(&shown);
                for (const QRect& r : previous | drawn) {
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                    painter.drawImage(r, clean, r);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter.drawImage(r, layer, r);
                }
            }
            own.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            qint64 updated = 0;
            for (const QRect& r : previous | drawn)
                updated += qint64(r.width()) * r.height();
            updatedSum += double(updated) / (double(size.width()) * size.height());
            ++updatedFrames;
            const double share = changedShare(clean, shown);
            peak = std::max(peak, share);
            sum += share;
        }
        const double mean = sum / movie->frameCount;
        weakestPeak = std::min(weakestPeak, peak);
        weakestMean = std::min(weakestMean, mean);
        QTextStream(stdout) << "movie " << number << " frame median "
                            << QString::number(bench::percentile(own, 0.5), 'f', 2) << " ms, p99 "
                            << QString::number(bench::percentile(own, 0.99), 'f', 2) << " ms, max "
                            << QString::number(*std::max_element(own.begin(), own.end()), 'f', 2)
                            << " ms; screen changed: peak " << QString::number(peak * 100, 'f', 1)
                            << " %, mean " << QString::number(mean * 100, 'f', 1) << " %\n";
        frameMs.insert(frameMs.end(), own.begin(), own.end());
    }
    print("fireworks_frame_median", bench::percentile(frameMs, 0.5));
    print("fireworks_frame_p99", bench::percentile(frameMs, 0.99));
    // The share of the screen sent to the screen a frame: where the last frame or this one
    // drew.
    bench::print("fireworks_updated_mean", updatedSum * 100 / updatedFrames, "%", 1);
    bench::print("fireworks_changed_peak_weakest_movie", weakestPeak * 100, "%", 1);
    bench::print("fireworks_changed_mean_weakest_movie", weakestMean * 100, "%", 1);

    QTemporaryDir work;
    BenchDesktop desktop;
    desktop.screen = size;
    desktop.work = work.path() + QStringLiteral("/cache");
    pd::Random random;
    QWidget mainWindow;
    mainWindow.resize(size);
    mainWindow.show();
    pd::FireworksOverlay overlay(&mainWindow, random, desktop);
    std::vector<double> openMs;
    for (int i = 0; i < 21; ++i) {
        clock.start();
        overlay.OpenOverlay();
        openMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        overlay.CloseOverlay();
        QApplication::processEvents();
    }
    print("overlay_open", bench::percentile(openMs, 0.5));
    measureMachinePauses();
    return 0;
}
