#include "media/FireworksMovies.h"
#include "media/MovieRenderer.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QPainter>

#include <QTest>

#include <algorithm>

namespace {

pd::MovieRenderer rendererOf(int number)
{
    const std::optional<pd::Movie> movie = pd::readMovie(pd::fireworksMovie(number));
    if (!movie)
        qFatal("movie %d does not read", number);
    return pd::MovieRenderer(*movie);
}

int litPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            lit += (line[x] & 0x00FFFFFF) != 0;
    }
    return lit;
}

// Share of pixels brighter than half of full luminance in a part of the frame.
double brightShare(const QImage& image, const QRect& area)
{
    int bright = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = line[x];
            const double luminance =
                (0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p)) / 255.0;
            bright += luminance >= 0.5;
        }
    }
    return double(bright) / double(area.width() * area.height());
}

// The most flashes in any one-second window, over the whole frame and each quarter of it.
// A transition is a rise or fall of the bright share by at least a tenth of the area from
// the last turning point; two opposing transitions make one flash.
int maxFlashesPerSecond(const QList<QImage>& frames, int frameRate)
{
    if (frames.isEmpty())
        return 0;
    const QRect whole = frames.first().rect();
    const int w = whole.width() / 2;
    const int h = whole.height() / 2;
    const QList<QRect> areas = {whole, QRect(0, 0, w, h), QRect(w, 0, w, h), QRect(0, h, w, h),
                                QRect(w, h, w, h)};
    int worst = 0;
    for (const QRect& area : areas) {
        QList<int> transitions;
        double extreme = brightShare(frames.first(), area);
        int direction = 0;
        for (qsizetype f = 1; f < frames.size(); ++f) {
            const double share = brightShare(frames[f], area);
            // Follow the current rise or fall to its turning point.
            if ((direction > 0 && share > extreme) || (direction < 0 && share < extreme))
                extreme = share;
            if (std::abs(share - extreme) >= 0.1) {
                direction = share > extreme ? 1 : -1;
                transitions.append(int(f));
                extreme = share;
            }
        }
        for (int start = 0; start < frames.size(); ++start) {
            const auto inWindow = std::count_if(transitions.begin(), transitions.end(), [&](int f) {
                return f >= start && f < start + frameRate;
            });
            worst = std::max(worst, int(inWindow / 2));
        }
    }
    return worst;
}

QImage redScreen(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0));
    return image;
}

// The layer laid over an opaque picture as a compositor lays the overlay's window over the
// screen: each channel is the layer's plus the picture's times one minus the layer's alpha,
// saturating.
QImage over(const QImage& picture, const QImage& layer)
{
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < shown.height(); ++y) {
        auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const int keep = 255 - qAlpha(from[x]);
            const auto channel = [&](int light, int beneath) {
                return std::min(255, light + (beneath * keep + 127) / 255);
            };
            to[x] =
                qRgb(channel(qRed(from[x]), qRed(to[x])), channel(qGreen(from[x]), qGreen(to[x])),
                     channel(qBlue(from[x]), qBlue(to[x])));
        }
    }
    return shown;
}

// The layer added to the picture as the overlay paints it over its copy of the screen when
// no compositor runs.
QImage added(const QImage& picture, const QImage& layer)
{
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shown);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.drawImage(0, 0, layer);
    return shown;
}

// Pixels of after darker than before in some channel by more than a rounding step, and
// pixels brighter in some channel.
struct Darkened
{
    qint64 darker = 0;
    qint64 brighter = 0;
};
Darkened darkened(const QImage& before, const QImage& after)
{
    Darkened d;
    for (int y = 0; y < before.height(); ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < before.width(); ++x) {
            d.darker += qRed(a[x]) < qRed(b[x]) - 1 || qGreen(a[x]) < qGreen(b[x]) - 1 ||
                        qBlue(a[x]) < qBlue(b[x]) - 1;
            d.brighter +=
                qRed(a[x]) > qRed(b[x]) || qGreen(a[x]) > qGreen(b[x]) || qBlue(a[x]) > qBlue(b[x]);
        }
    }
    return d;
}

// Share of pixels whose colour distance, root mean square over the channels, exceeds 12 %
// of full scale: how an image comparison with a 12 % fuzz counts changed pixels.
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

QList<QImage> strobe(int period, int count)
{
    QList<QImage> frames;
    for (int f = 0; f < count; ++f) {
        QImage image(64, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill((f / period) % 2 ? Qt::white : Qt::black);
        frames.append(image);
    }
    return frames;
}

} // namespace

class TestMovieRenderer : public QObject
{
    Q_OBJECT
private slots:
    void movieTable()
    {
        QVERIFY(pd::fireworksMovie(0).isEmpty());
        QVERIFY(pd::fireworksMovie(8).isEmpty());
        for (int number = 1; number <= pd::kFireworksMovieCount; ++number)
            QVERIFY2(pd::readMovie(pd::fireworksMovie(number)).has_value(),
                     qPrintable(QString::number(number)));
    }

    void eachMovie_data()
    {
        QTest::addColumn<int>("number");
        for (int number = 1; number <= pd::kFireworksMovieCount; ++number)
            QTest::addRow("movie %d", number) << number;
    }

    // About four seconds on pure black, with sparks once the first shell has burst.
    void eachMovie()
    {
        QFETCH(int, number);
        const pd::MovieRenderer renderer = rendererOf(number);
        const pd::Movie& movie = renderer.movie();
        QVERIFY(movie.background == pd::MovieColour{});
        const double seconds = double(movie.frameCount) / movie.frameRate;
        QVERIFY2(seconds >= 3.5 && seconds <= 4.5, qPrintable(QString::number(seconds)));

        const QSize size(480, 270);
        const QImage first = renderer.renderFrame(0, size);
        QCOMPARE(first.pixel(0, 0), qRgb(0, 0, 0));
        QVERIFY(litPixels(first) < size.width() * size.height() / 100);

        const pd::FireworkShell& shell = movie.shells.first();
        const int afterBurst = shell.launchFrame + shell.riseFrames + 8;
        const QImage burst = renderer.renderFrame(afterBurst, size);
        QVERIFY2(litPixels(burst) > 300, qPrintable(QString::number(litPixels(burst))));
        // Most of the sky stays black.
        QVERIFY(litPixels(burst) < size.width() * size.height() / 4);
    }

    void sameFrameGivesSameImage()
    {
        const pd::MovieRenderer renderer = rendererOf(7);
        const QSize size(320, 180);
        const QImage first = renderer.renderFrame(50, size);
        for (int frame : {90, 3, 49, 51})
            renderer.renderFrame(frame, size);
        QCOMPARE(renderer.renderFrame(50, size), first);
        QCOMPARE(rendererOf(7).renderFrame(50, size), first);
        QVERIFY(renderer.renderFrame(51, size) != first);
    }

    // The player keeps one layer and clears only where the last frame drew: every frame
    // drawn that way must equal the frame drawn alone, or stars would be left behind.
    void frameOverTheLastEqualsTheFrameAlone_data() { eachMovie_data(); }
    void frameOverTheLastEqualsTheFrameAlone()
    {
        QFETCH(int, number);
        const pd::MovieRenderer renderer = rendererOf(number);
        const QSize size(480, 270);
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QImage alone(size, QImage::Format_ARGB32_Premultiplied);
        QRegion drawn;
        bool starsSeen = false;
        for (int frame = 0; frame < renderer.movie().frameCount; frame += 3) {
            drawn = renderer.renderLayer(layer, frame, drawn);
            renderer.renderInto(alone, frame, true);
            QVERIFY2(layer == alone, qPrintable(QString::number(frame)));
            starsSeen = starsSeen || litPixels(alone) > 0;
        }
        QVERIFY(starsSeen);
    }

    // A full-screen frame with many stars is drawn in bands shared by two threads; the
    // picture is the one a single thread draws.
    void bandsDrawTheSamePicture()
    {
        const pd::MovieRenderer shared = rendererOf(7);
        pd::MovieRenderer alone = rendererOf(7);
        alone.setOneThread(true);
        const QSize size(1920, 1080);
        int busiest = 0;
        for (int frame = 0; frame < shared.movie().frameCount; frame += 12) {
            const QImage banded = shared.renderFrame(frame, size);
            QVERIFY2(banded == alone.renderFrame(frame, size), qPrintable(QString::number(frame)));
            busiest = std::max(busiest, litPixels(banded));
        }
        QVERIFY(busiest > size.width() * size.height() / 20);
    }

    // The fireworks fill the screen as the room sees them. Laid over the red screen at
    // 1920 x 1080, the share of the screen that visibly changes (by more than 12 % of full
    // scale, as an image comparison with that fuzz counts it) peaks at 6 % or more and is
    // 4 % or more on average over the four seconds, by light alone (red light on the red
    // screen adds nothing); over a festive red and gold picture as much.
    void fillsTheScreen_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("picture");
        for (int number = 1; number <= pd::kFireworksMovieCount; ++number) {
            QTest::addRow("movie %d on red", number) << number << false;
            QTest::addRow("movie %d on a picture", number) << number << true;
        }
    }
    void fillsTheScreen()
    {
        QFETCH(int, number);
        QFETCH(bool, picture);
#ifdef PRIZEDRAW_ONE_MOVIE_AT_FULL_SIZE
        if (number != pd::kFireworksMovieCount || picture)
            QSKIP("measured in the normal build");
#endif
        const pd::MovieRenderer renderer = rendererOf(number);
        const QSize size(1920, 1080);
        const QImage clean = picture ? pd::festiveBackground(size, 7).convertToFormat(
                                           QImage::Format_ARGB32_Premultiplied)
                                     : redScreen(size);
        double peak = 0;
        double sum = 0;
        int samples = 0;
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        // Every other frame: a thirtieth of a second apart.
        for (int frame = 0; frame < renderer.movie().frameCount; frame += 2, ++samples) {
            renderer.renderInto(layer, frame, true);
            const double share = changedShare(clean, over(clean, layer));
            peak = std::max(peak, share);
            sum += share;
        }
        const double mean = sum / samples;
        qInfo("movie %d: peak %.1f %%, mean %.1f %%", number, peak * 100, mean * 100);
        QVERIFY2(peak >= 0.06, qPrintable(QString::number(peak)));
        QVERIFY2(mean >= 0.04, qPrintable(QString::number(mean)));
    }

    // Light only adds: over plain red, white (a title's letters) and a festive picture, with a
    // compositor's blend and with the overlay's own, no pixel of any frame ends darker in any
    // channel than the screen beneath it; a star leaves no dark halo.
    void lightNeverDarkens_data()
    {
        eachMovie_data();
    }
    void lightNeverDarkens()
    {
        QFETCH(int, number);
        const pd::MovieRenderer renderer = rendererOf(number);
        const QSize size(480, 270);
        QImage white(size, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        QImage dim(size, QImage::Format_ARGB32_Premultiplied);
        dim.fill(QColor(140, 150, 160));
        const QList<QImage> screens = {
            redScreen(size), white, dim,
            pd::festiveBackground(size, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied)};
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        qint64 brighter = 0;
        for (int frame = 0; frame < renderer.movie().frameCount; frame += 6) {
            renderer.renderInto(layer, frame, true);
            for (int s = 0; s < screens.size(); ++s) {
                for (bool compositor : {true, false}) {
                    const QImage shown =
                        compositor ? over(screens[s], layer) : added(screens[s], layer);
                    const Darkened d = darkened(screens[s], shown);
                    QVERIFY2(d.darker == 0, qPrintable(QStringLiteral("frame %1, screen %2%3: %4 "
                                                                      "pixels darker")
                                                           .arg(frame)
                                                           .arg(s)
                                                           .arg(compositor ? " composited" : "")
                                                           .arg(d.darker)));
                    brighter += d.brighter;
                }
            }
        }
        QVERIFY(brighter > 0);
    }

    // Seven shows, not one show seven times: at any moment two movies differ over a good
    // part of the area their fireworks cover.
    void moviesDiffer()
    {
        const QSize size(320, 180);
        const QImage clean = redScreen(size);
        for (int a = 1; a <= pd::kFireworksMovieCount; ++a) {
            for (int b = a + 1; b <= pd::kFireworksMovieCount; ++b) {
                const pd::MovieRenderer first = rendererOf(a);
                const pd::MovieRenderer second = rendererOf(b);
                double apart = 0;
                for (int frame : {60, 120, 180}) {
                    QImage one(size, QImage::Format_ARGB32_Premultiplied);
                    QImage two(size, QImage::Format_ARGB32_Premultiplied);
                    first.renderInto(one, frame, true);
                    second.renderInto(two, frame, true);
                    apart += changedShare(over(clean, one), over(clean, two));
                }
                QVERIFY2(apart / 3 >= 0.03,
                         qPrintable(QStringLiteral("%1 and %2: %3").arg(a).arg(b).arg(apart / 3)));
            }
        }
    }

    void flashCounterCatchesStrobes()
    {
        QCOMPARE(maxFlashesPerSecond(strobe(3, 60), 30), 5);
        QCOMPARE(maxFlashesPerSecond(strobe(15, 60), 30), 1);
        QCOMPARE(maxFlashesPerSecond(strobe(100, 60), 30), 0);
    }

    // People sensitive to flashing light may be in the room: no more than three flashes of a
    // large area in any second.
    void noMovieFlashes_data()
    {
        eachMovie_data();
    }
    void noMovieFlashes()
    {
        QFETCH(int, number);
        const pd::MovieRenderer renderer = rendererOf(number);
        QList<QImage> frames;
        for (int frame = 0; frame < renderer.movie().frameCount; ++frame)
            frames.append(renderer.renderFrame(frame, QSize(192, 108)));
        QVERIFY(maxFlashesPerSecond(frames, renderer.movie().frameRate) <= 3);
    }
};

QTEST_MAIN(TestMovieRenderer)
#include "test_movierenderer.moc"
