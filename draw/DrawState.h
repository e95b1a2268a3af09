// The run-time state of the draw and the rules that count, close and re-open tiers. The
// state lives in memory for one run; the tier data are read from the TierStore at the
// moment of each check.
#pragma once

#include "draw/Eligibility.h"
#include "draw/PrizeTier.h"
#include "draw/ResultsLog.h"

#include <QStringList>

#include <array>
#include <optional>

namespace pd {

class TierStore;

struct DrawState
{
    // Winners of each tier (index 0 is tier 1) when it was last closed or corrected by an
    // abandon; not the running count of the current tier.
    std::array<int, kTierCount> completedCount{};
    // Winner count of the chosen tier plus 1, cut toward zero.
    int tierLimit = 0;
    // Ordinal within the chosen tier of the next winner to be announced. Set through
    // restartOrdinals, which counts each start of a new count.
    int nextOrdinal = 1;
    int countsStarted = 0;
    // Candidates of the current roll, taken from the name pool text at Start: those who may
    // win the tier.
    QStringList pool;
    // The participants' groups and whether they take part, from the imported rosters (a
    // photo without a roster entry is in none).
    GroupsByName groups;
    int rollPeriodMs = 30;
    // 1-based index into pool of the latest random pick; 0 before the first.
    int pickIndex = 0;
    // Every name taken out of the name pool text by a Stop of this run (or of the run it goes
    // on with), once per removal. With repeats off they stay out of every rebuilt pool.
    QStringList takenOut;
    // Going on with an earlier run: the winners each tier (index 0 is tier 1) stood at. A
    // choice of the tier continues from there until its first winner of this run; choosing it
    // again after that restarts its count, as re-choosing a tier always does.
    std::array<int, kTierCount> resumedCount{};

    // An announced winner of the latest press, whom the abandon command may take back.
    struct Winner
    {
        QString name;
        // The tier chooser's text when the winner was announced.
        QString tierText;
        // countsStarted then: the winner belongs to the count that nextOrdinal still counts
        // only while no new count started (-1: a winner of an earlier run).
        int count = -1;
        // The ordinal the winner was drawn for, and the tile that shows her (0 for the photo
        // frame of a one-winner press).
        int ordinal = 0;
        int tile = 0;
    };
    // The latest press's winners that still stand, in tile order (one for a one-winner press,
    // or the last winner of the run this one goes on with); emptied as they are taken back.
    QList<Winner> latest;
    // The latest press drew several (a grid): the abandon command asks which winner gives up,
    // and her tile waits for a redraw.
    bool latestGrid = false;
    // A grid's winners taken back: the next press of their tier and count fills their tiles.
    QList<Winner> redraws;
    // Winners who gave their prize up (this run or the run it goes on with): a designated
    // winner among them is not there and is not announced again, her place is drawn at random.
    QList<Announcement> gaveUp;

    // Starts a new count of the chosen tier at this ordinal (1 when a tier is chosen, and at
    // start-up).
    void restartOrdinals(int ordinal = 1)
    {
        nextOrdinal = ordinal;
        ++countsStarted;
    }
};

// The first tier 1..8 whose name equals the text exactly; an empty text matches an empty name.
std::optional<int> findTierByName(const TierStore& tiers, QStringView text);

// The tier's completed count equals its winner count read as a number (with the tolerance).
bool isTierClosed(const DrawState& state, const TierStore& tiers, int tier);

// Whether any tier with this exact name is closed: the check in front of every press, which
// looks at every tier of the name, not only the first.
bool isAnyTierNamedClosed(const DrawState& state, const TierStore& tiers, QStringView text);

bool isDrawAllowed(const DrawState& state);

// Slot k (1..3) belongs to the draw whose ordinal is tierLimit - k.

// When the chooser text names a tier: its completed count becomes nextOrdinal - 1.
void closeTier(DrawState& state, const TierStore& tiers, QStringView chooserText);

// Choosing a tier: when the chooser text names a tier, tierLimit = its winner count + 1, cut
// toward zero; otherwise tierLimit keeps the value of the last tier chosen.
void chooseTierLimit(DrawState& state, const TierStore& tiers, QStringView chooserText);

// Going on with an earlier run: every tier whose standing winners (counted by the tier text
// they were announced under) reach its winner count starts closed.
void closeTiersDrawnInFull(DrawState& state, const TierStore& tiers,
                           const QStringList& announcedTiers);

// The count an earlier run left the tier of this text at, which a choice of it continues
// (0 for none, and for a text that names no tier).
int resumedCountOf(const DrawState& state, const TierStore& tiers, QStringView chooserText);
// A winner of this run in the tier of this text: from now on its count is this run's own.
void endResumedCount(DrawState& state, const TierStore& tiers, QStringView chooserText);

// The picker period from the roll speed text: its number cut toward zero, 30 when empty.
int rollPeriodOf(QStringView speedText);

} // namespace pd
