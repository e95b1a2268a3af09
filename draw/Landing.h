// The landing of a tier that slows down after the Stop: the Stop has fixed and recorded the
// winners; then the roll goes on showing stand-ins from the tier's pool, the pictures coming
// further and further apart, and each tile lands on its winner (a batch's tiles one after
// another across the landing's time, the last at its very end). Only the look: nothing here
// decides who wins.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace pd {

struct LandingTile
{
    // The batch's tile (0 for the one photo frame).
    int tile = 0;
    // When each picture shows, in milliseconds from the Stop; the intervals between them (the
    // first counted from the Stop) never shrink, and the last picture is the landing.
    QList<int> atMs;
    // Who each picture shows: stand-ins, then the winner.
    QStringList names;
};

struct LandingWinner
{
    int tile = 0;
    QString name;
};

// The landing of landingMs for these winners, in the order they fill their tiles, with the
// roll's period as its first interval; stand-ins come from pool (the press's winners left out
// while anyone else is in it), picked with look.
QList<LandingTile> planLanding(int landingMs, int periodMs, const QList<LandingWinner>& winners,
                               const QStringList& pool, std::minstd_rand& look);

} // namespace pd
