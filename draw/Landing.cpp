#include "draw/Landing.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pd {

namespace {

// The slowing roll's picture times before the landing's end: the first interval is the roll's
// period, and the interval grows smoothly (with the square of the time gone) to a fifth of the
// landing, at most 800 ms, near its end.
QList<int> slowingTimes(int landingMs, int periodMs)
{
    const int first = std::max(periodMs, 16);
    const double last = std::clamp(landingMs / 5.0, double(first), 800.0);
    QList<int> times;
    int t = first;
    int step = first;
    while (t < landingMs) {
        times.append(t);
        const double gone = double(t) / landingMs;
        // Whole milliseconds that never shrink, so that rounding cannot make one shorter.
        step = std::max(step, int(std::lround(first + (last - first) * gone * gone)));
        t += step;
    }
    return times;
}

} // namespace

QList<LandingTile> planLanding(int landingMs, int periodMs, const QList<LandingWinner>& winners,
                               const QStringList& pool, std::minstd_rand& look)
{
    QSet<QString> drawn;
    for (const LandingWinner& w : winners)
        drawn.insert(w.name);
    QStringList standIns;
    for (const QString& name : pool) {
        if (!drawn.contains(name))
            standIns.append(name);
    }
    if (standIns.isEmpty())
        standIns = pool;

    const QList<int> slowing = slowingTimes(landingMs, periodMs);
    QList<LandingTile> plan;
    const qsizetype count = winners.size();
    for (qsizetype i = 0; i < count; ++i) {
        LandingTile tile;
        tile.tile = winners.at(i).tile;
        // The tiles land one after another, the last at the landing's end.
        const int landsAt = int(std::lround(double(landingMs) * double(i + 1) / double(count)));
        for (const int t : slowing) {
            if (t < landsAt)
                tile.atMs.append(t);
        }
        // The landing's own interval is no shorter than the one before it: its last stand-in
        // gives way when it would be (the interval then spans both, longer than either).
        const auto interval = [&tile](qsizetype k) {
            return tile.atMs.at(k) - (k > 0 ? tile.atMs.at(k - 1) : 0);
        };
        if (!tile.atMs.isEmpty() && landsAt - tile.atMs.last() < interval(tile.atMs.size() - 1))
            tile.atMs.removeLast();
        QString shown;
        for (qsizetype k = 0; k < tile.atMs.size(); ++k) {
            QString name = winners.at(i).name;
            if (!standIns.isEmpty()) {
                std::uniform_int_distribution<qsizetype> any(0, standIns.size() - 1);
                name = standIns.at(any(look));
                // Never the same face twice in a row, where there is another.
                if (name == shown && standIns.size() > 1)
                    name = standIns.at((standIns.indexOf(name) + 1) % standIns.size());
            }
            tile.names.append(name);
            shown = name;
        }
        tile.atMs.append(landsAt);
        tile.names.append(winners.at(i).name);
        plan.append(tile);
    }
    return plan;
}

} // namespace pd
