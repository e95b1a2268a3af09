/*
 * Lookups and counters over DrawState that find, limit, close and resume tiers, each reading names
 * and winner counts from the TierStore at the call. Tiers are numbered 1..kTierCount but the
 * arrays start at 0, hence every tier - 1; a text that names no tier leaves the state as it was.
 */
#include "draw/DrawState.h"

#include "data/Text.h"
#include "draw/TierStore.h"
#include "settings/SettingsKeys.h"

#include <algorithm>
#include <limits>

namespace pd {

namespace {

// Clamping before the cast makes a 64-bit value past either end of the int range saturate instead
// of wrapping.
int clampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

} // namespace

// The scan stops at the first match, so a later tier with the same name is never found here.
std::optional<int> findTierByName(const TierStore& tiers, QStringView text)
{
    for (int n = 1; n <= kTierCount; ++n) {
        if (tiers.name(n) == text)
            return n;
    }
    return std::nullopt;
}

bool isTierClosed(const DrawState& state, const TierStore& tiers, int tier)
{
    if (tier < 1 || tier > kTierCount)
        return false;
    return numbersEqual(state.completedCount[tier - 1], numberOf(tiers.winnerCount(tier)));
}

bool isAnyTierNamedClosed(const DrawState& state, const TierStore& tiers, QStringView text)
{
    for (int n = 1; n <= kTierCount; ++n) {
        if (tiers.name(n) == text && isTierClosed(state, tiers, n))
            return true;
    }
    return false;
}

bool isDrawAllowed(const DrawState& state)
{
    // A winner count of 3 gives tierLimit 4: ordinals 1, 2 and 3 may be drawn, and at 4 the tier
    // is full.
    return state.tierLimit > state.nextOrdinal;
}

void closeTier(DrawState& state, const TierStore& tiers, QStringView chooserText)
{
    if (const auto tier = findTierByName(tiers, chooserText))
        state.completedCount[*tier - 1] = clampToInt(qint64(state.nextOrdinal) - 1);
}

void chooseTierLimit(DrawState& state, const TierStore& tiers, QStringView chooserText)
{
    if (const auto tier = findTierByName(tiers, chooserText))
        state.tierLimit = truncateToInt(numberOf(tiers.winnerCount(*tier)) + 1);
}

void closeTiersDrawnInFull(DrawState& state, const TierStore& tiers,
                           const QStringList& announcedTiers)
{
    for (int n = 1; n <= kTierCount; ++n) {
        // Empty names and later tiers repeating an earlier name are skipped, so only the first
        // tier of a name is closed.
        if (tiers.name(n).isEmpty() || findTierByName(tiers, tiers.name(n)) != n)
            continue;
        const double count = numberOf(tiers.winnerCount(n));
        const qsizetype drawn = announcedTiers.count(tiers.name(n));
        // Only a whole count of at least 1 closes a tier; a count of 5 with 6 standing records 5.
        if (count >= 1 && double(drawn) >= count && numbersEqual(count, truncateToInt(count)))
            state.completedCount[n - 1] = truncateToInt(count);
    }
}

int resumedCountOf(const DrawState& state, const TierStore& tiers, QStringView chooserText)
{
    const auto tier = findTierByName(tiers, chooserText);
    return tier ? state.resumedCount[*tier - 1] : 0;
}

void endResumedCount(DrawState& state, const TierStore& tiers, QStringView chooserText)
{
    if (const auto tier = findTierByName(tiers, chooserText))
        state.resumedCount[*tier - 1] = 0;
}

int rollPeriodOf(QStringView speedText)
{
    return keys::numberIn(keys::rollSpeed(), speedText);
}

} // namespace pd
