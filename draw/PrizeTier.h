// One prize tier as the settings panel holds it: every field is the text of a panel field.
#pragma once

#include "settings/SettingsKeys.h"

#include <QString>

#include <array>

namespace pd {

inline constexpr int kTierCount = 8;
inline constexpr int kDesignatedSlots = 3;

struct PrizeTier
{
    QString name;
    // Typed text, read as a number where it is used (empty reads as 0).
    QString winnerCount;
    QString picturePath;
    // Winners drawn by one press, as typed ("每次抽取人数"); read through batchSizeOf.
    QString perPress;
    // Seconds the roll slows down for after the Stop, as typed; read through landingSecondsOf.
    QString landing;
    // The groups the tier is limited to, and those it leaves out, as typed; read through
    // tierLimitsOf.
    QString only;
    QString except;
    // designated[0] is slot 1 (the last draw of the tier), [1] slot 2, [2] slot 3.
    std::array<QString, kDesignatedSlots> designated;
};

// The design name of tier 1..8 ("特等奖", "一等奖" … "七等奖"): the initial name and picture
// text, and the word the settings keys of that tier number are made of. Empty outside 1..8.
using keys::tierDesignName;

using keys::kMaxBatch;
// The winners one press draws, from the typed text: 1 when empty or no number, at most
// kMaxBatch.
int batchSizeOf(QStringView text);
using keys::kMaxLanding;
// The landing's seconds, from the typed text: 0 (a stop at once) when empty or no number, at
// most kMaxLanding.
int landingSecondsOf(QStringView text);

} // namespace pd
