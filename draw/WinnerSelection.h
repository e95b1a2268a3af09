// Who wins a draw: the candidates of a roll, the random pick of each tick, the winner at
// Stop, and the designated winner that replaces the announced name in a tier's last draws.
// The name pool text holds one entry per participant: the name followed by CR LF.
#pragma once

#include "draw/PrizeTier.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pd {

struct DrawState;
class DrawRandom;
class TierStore;

// Removes every entry of the pool text that names this person (sameName: the same name in
// composed form, blanks aside), with its CR LF; the other entries keep their order. Only a
// whole entry matches: removing "Ann" leaves "Anna". A person with two photos has two
// entries, and both go, so that nobody wins twice with repeats off. Returns how many entries
// were removed.
int removePoolEntry(QString& poolText, QStringView name);

// Removes the entries of every one of these people in one pass over the pool text, as
// removePoolEntry does for each: a batch of a hundred winners out of ten thousand entries.
// Returns how many entries were removed.
int removePoolEntries(QString& poolText, const QStringList& names);

// Start, part one: unless repeats are allowed, takes the 24 designated names of all tiers out
// of the pool text (slot 1 of tiers 1..8, then slot 2, then slot 3), so that none of them can
// come up at random.
void removeDesignatedNames(QString& poolText, const TierStore& tiers);

// Start, part two: the pool text split at every CR LF. An empty stretch between two CR LF
// pairs is an (empty) member; the text after the last CR LF only when it is not empty.
QStringList splitPool(QStringView poolText);

// Both parts of the preparation at Start; state.pool is replaced.
void preparePool(DrawState& state, QString& poolText, const TierStore& tiers);

// One random index 1..N into state.pool, every member equally likely whatever N. A one-member
// pool gives 1 and draws nothing from the generator; an empty pool gives 0 (no index).
int pickRandomIndex(const DrawState& state, DrawRandom& rng);

// The people a press of several draws from a pool: up to count different people (a person
// with two entries is one), every entry of the people left equally likely, none of the
// excluded people; fewer when the pool holds fewer. The pool is not changed.
QStringList drawDistinct(const QStringList& pool, int count, DrawRandom& rng,
                         const QStringList& excluded = {});

// Unless repeats are allowed, takes the names of state.takenOut out of a pool text that was
// just rebuilt from the photo folder, one entry per removal.
void keepTakenOutOfPool(const DrawState& state, QString& poolText, const TierStore& tiers);

// The designated slot (1..3) whose name replaces the announced winner of the draw with this
// ordinal under this tier limit, or none: slot 3 for the third-last draw, slot 2 for the
// second-last, slot 1 for the last, each only when its name is not empty.
std::optional<int> designatedSlotToApply(int ordinal, int tierLimit,
                                         const std::array<QString, kDesignatedSlots>& names);

} // namespace pd
