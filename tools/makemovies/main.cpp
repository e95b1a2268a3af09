// Writes the seven fireworks movies that the program carries: makemovies <folder>.
// Each is four seconds at 60 frames a second, drawn for 1920 x 1080 on black. The shells
// burst across the whole width and the upper three quarters of the screen, each about a
// third of the screen's height across at its widest, several alight at any moment.

#include "media/MovieFormat.h"

#include <QDir>
#include <QFile>
#include <QPoint>

#include <cstdio>

namespace {

using pd::BurstType;
using pd::FireworkShell;
using pd::Movie;
using pd::MovieColour;

// Colours that stand out on a red screen and on photos; red itself only as a second colour,
// where the star's white core and dark edge carry it.
constexpr MovieColour kRed{255, 70, 60};
constexpr MovieColour kGold{255, 200, 60};
constexpr MovieColour kBlue{90, 150, 255};
constexpr MovieColour kGreen{90, 255, 120};
constexpr MovieColour kPurple{190, 110, 255};
constexpr MovieColour kWhite{255, 250, 235};
constexpr MovieColour kSilver{215, 225, 255};
constexpr MovieColour kOrange{255, 150, 40};
constexpr MovieColour kCyan{80, 230, 255};
constexpr MovieColour kPink{255, 130, 210};

constexpr int kFrameRate = 60;
constexpr int kFrames = 240;

// How each kind of shell is made: stars, speed for a burst a third of the screen high
// across, burn time and climb.
struct Kind
{
    BurstType type;
    int particles;
    int speed;
    int life;
    int rise;
};

constexpr Kind kPeony{BurstType::Peony, 200, 460, 96, 36};
constexpr Kind kWillow{BurstType::Willow, 200, 600, 150, 40};
constexpr Kind kRing{BurstType::Ring, 120, 430, 90, 34};
constexpr Kind kPalm{BurstType::Palm, 24, 390, 100, 44};
constexpr Kind kCrossette{BurstType::Crossette, 44, 420, 100, 36};
constexpr Kind kChrysanthemum{BurstType::Chrysanthemum, 220, 490, 108, 38};
constexpr Kind kCrackle{BurstType::Crackle, 240, 520, 100, 36};

struct Shot
{
    double second; // launch time
    int x;
    int y;
    Kind kind;
    MovieColour first;
    MovieColour second_;
    double size = 1.0; // share of the kind's speed and stars
};

// A small generator of its own, so the movies never change with a library's.
class Steps
{
public:
    explicit Steps(unsigned seed) : m_state(seed) {}
    int between(int low, int high)
    {
        m_state = m_state * 1103515245u + 12345u;
        return low + static_cast<int>((m_state >> 8) % static_cast<unsigned>(high - low + 1));
    }

private:
    unsigned m_state;
};

// Burst points spread over the sky: the width cut in columns visited in a shuffled order,
// so that successive shells land far apart, at heights over the upper three quarters.
QList<QPoint> spread(int count, unsigned seed)
{
    Steps steps(seed);
    constexpr int columns = 7;
    static const int order[columns] = {3, 0, 5, 2, 6, 1, 4};
    QList<QPoint> points;
    for (int i = 0; i < count; ++i) {
        const int column = order[(i + static_cast<int>(seed)) % columns];
        const int x = 180 + column * 260 + steps.between(-70, 70);
        const int y = (i % 2 == 0 ? 200 : 440) + steps.between(-60, 120);
        points.append(QPoint(x, y));
    }
    return points;
}

Movie movieOf(int number, const QList<Shot>& shots)
{
    Movie movie;
    movie.width = 1920;
    movie.height = 1080;
    movie.frameRate = kFrameRate;
    movie.frameCount = kFrames;
    movie.background = {0, 0, 0};
    movie.gravity = 160;
    int index = 0;
    for (const Shot& shot : shots) {
        FireworkShell shell;
        shell.launchFrame = static_cast<int>(shot.second * kFrameRate);
        shell.riseFrames = shot.kind.rise;
        shell.x = shot.x;
        shell.y = shot.y;
        shell.type = shot.kind.type;
        shell.first = shot.first;
        shell.second = shot.second_;
        shell.particles = static_cast<int>(shot.kind.particles * shot.size);
        shell.speed = static_cast<int>(shot.kind.speed * shot.size);
        shell.lifeFrames = shot.kind.life;
        shell.seed = static_cast<std::uint32_t>(number * 100003 + ++index * 7919);
        movie.shells.append(shell);
    }
    return movie;
}

// Shells of the kinds and colours given, launched one after another at the interval over
// the spread points.
QList<Shot> volley(int count, double from, double every, unsigned seed, const QList<Kind>& kinds,
                   const QList<std::pair<MovieColour, MovieColour>>& colours)
{
    const QList<QPoint> points = spread(count, seed);
    QList<Shot> shots;
    for (int i = 0; i < count; ++i) {
        const auto& [first, second] = colours[i % colours.size()];
        shots.append({from + every * i, points[i].x(), points[i].y(), kinds[i % kinds.size()],
                      first, second});
    }
    return shots;
}

QList<Movie> allMovies()
{
    QList<Movie> movies;
    // 1: peonies in many colours all over the sky.
    movies.append(movieOf(1, volley(16, 0.0, 0.19, 1, {kPeony},
                                    {{kGold, kWhite},
                                     {kCyan, kSilver},
                                     {kGreen, kGold},
                                     {kPink, kWhite},
                                     {kBlue, kSilver},
                                     {kPurple, kPink},
                                     {kWhite, kGold},
                                     {kOrange, kGold}})));
    // 2: golden willows drooping slowly, with white ones between.
    movies.append(movieOf(
        2, volley(16, 0.0, 0.17, 2, {kWillow},
                  {{kGold, kOrange}, {kWhite, kGold}, {kSilver, kWhite}, {kGold, kWhite}})));
    // 3: tilted rings, each with a small heart of another colour.
    {
        QList<Shot> shots = volley(16, 0.0, 0.18, 3, {kRing},
                                   {{kCyan, kCyan},
                                    {kPink, kPink},
                                    {kGreen, kGreen},
                                    {kGold, kGold},
                                    {kPurple, kPurple},
                                    {kWhite, kWhite}});
        const qsizetype rings = shots.size();
        for (qsizetype i = 0; i < rings; ++i) {
            Shot heart = shots[i];
            heart.kind = kPeony;
            heart.first = i % 2 ? kWhite : kGold;
            heart.second_ = kSilver;
            heart.size = 0.5;
            shots.append(heart);
        }
        movies.append(movieOf(3, shots));
    }
    // 4: palm trees: a visible trunk, heavy fronds, and a golden crown inside.
    {
        QList<Shot> shots = volley(16, 0.0, 0.17, 4, {kPalm},
                                   {{kGold, kOrange},
                                    {kGreen, kGold},
                                    {kOrange, kRed},
                                    {kSilver, kWhite},
                                    {kCyan, kWhite}});
        const qsizetype palms = shots.size();
        for (qsizetype i = 0; i < palms; ++i) {
            Shot crown = shots[i];
            crown.kind = kChrysanthemum;
            crown.first = kGold;
            crown.second_ = kWhite;
            crown.size = 0.8;
            shots.append(crown);
        }
        movies.append(movieOf(4, shots));
    }
    // 5: crossettes that split in four, between crackling peonies.
    movies.append(movieOf(5, volley(20, 0.0, 0.15, 5, {kCrossette, kCrackle},
                                    {{kWhite, kRed},
                                     {kGold, kGold},
                                     {kGold, kGreen},
                                     {kWhite, kWhite},
                                     {kSilver, kBlue},
                                     {kGold, kWhite},
                                     {kWhite, kPurple},
                                     {kGold, kGold}})));
    // 6: chrysanthemums whose long-tailed stars change colour.
    movies.append(movieOf(6, volley(14, 0.0, 0.22, 6, {kChrysanthemum},
                                    {{kSilver, kRed},
                                     {kGold, kGreen},
                                     {kWhite, kBlue},
                                     {kGold, kPurple},
                                     {kSilver, kCyan}})));
    // 7: the finale: shells of every kind in quick succession.
    {
        QList<Shot> shots =
            volley(36, 0.0, 0.085, 7,
                   {kPeony, kChrysanthemum, kRing, kWillow, kCrossette, kCrackle, kPalm},
                   {{kGold, kWhite},
                    {kCyan, kSilver},
                    {kPink, kWhite},
                    {kGreen, kGold},
                    {kWhite, kRed},
                    {kBlue, kSilver},
                    {kPurple, kPink},
                    {kOrange, kGold}});
        for (Shot& shot : shots)
            shot.size = 0.75;
        movies.append(movieOf(7, shots));
    }
    return movies;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: makemovies <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fputs("makemovies: cannot create the folder\n", stderr);
        return 1;
    }
    const QList<Movie> movies = allMovies();
    for (qsizetype i = 0; i < movies.size(); ++i) {
        QFile file(folder.filePath(QStringLiteral("fireworks%1.pdfw").arg(i + 1)));
        const QByteArray bytes = pd::writeMovie(movies[i]);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "makemovies: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
