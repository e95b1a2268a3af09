// Who may win a tier. A tier may be limited to some groups and may leave some groups out, a
// group being a value of one column of the imported roster (部门 unless the operator picks
// another); a roster column 参与 (or 是否参与) holding 否 keeps a person out of every tier. A
// photo without a roster entry belongs to no group: she may win every tier that is not
// limited to groups.
#pragma once

#include "data/ImportRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pd {

// One participant as the roster describes her, by the key (nameKey) of the name the draw
// announces.
struct PersonGroup
{
    QString group;
    bool takesPart = true;
    bool operator==(const PersonGroup&) const = default;
};
using GroupsByName = QHash<QString, PersonGroup>;

// A tier's rules as the settings hold them: group names separated by "、", commas,
// semicolons or blanks.
struct TierLimits
{
    QStringList only;
    QStringList except;
    bool isOpen() const { return only.isEmpty() && except.isEmpty(); }
};
TierLimits tierLimitsOf(QStringView onlyText, QStringView exceptText);

// Why a tier has nobody left to draw, beyond the draw's own reasons.
enum class Shut {
    None,
    // Everyone left said no (参与 = 否).
    NobodyTakesPart,
    // Nobody left is in the groups the tier is limited to.
    NobodyInGroups,
    // Everyone left is in a group the tier leaves out.
    AllLeftOut,
};

struct Eligible
{
    QStringList pool;
    // Set when pool is empty though the pool given was not: the rule that emptied it.
    Shut shut = Shut::None;
};

// The participants' groups from the imported rosters' details: each person's value in the
// column of that label (blanks and letter case aside); for 部门 the roster's department where
// no column of that label was kept.
GroupsByName groupsOf(const QHash<QString, PersonDetails>& details, const QString& column);

// Whether the entry of that name may win a tier with these limits.
bool mayWin(const QString& name, const TierLimits& limits, const GroupsByName& groups);

// The entries of a pool that may win a tier with these limits, in the pool's order.
Eligible eligibleOf(const QStringList& pool, const TierLimits& limits, const GroupsByName& groups);

} // namespace pd
