/*
 * Turns roster details into a group for each person, and a tier's limit texts into group lists,
 * then filters candidates by them. groupsOf builds the GroupsByName once; mayWin judges one name
 * and eligibleOf a whole pool by the same rules, and eligibleOf also reports which rule emptied
 * the pool.
 */
#include "draw/Eligibility.h"

#include "data/Text.h"

#include <QRegularExpression>
#include <QSet>

namespace pd {

namespace {

QStringList groupsOf(QStringView text)
{
    // Any run of these separators or whitespace splits groups; empty pieces are dropped and
    // repeats are kept once in first order, so "A、B, A" gives A then B.
    static const QRegularExpression separators(QStringLiteral("[、,，;；\\s]+"));
    QStringList groups;
    for (const QString& group : text.toString().split(separators, Qt::SkipEmptyParts)) {
        if (!groups.contains(group))
            groups.append(group);
    }
    return groups;
}

} // namespace

GroupsByName groupsOf(const QHash<QString, PersonDetails>& details, const QString& column)
{
    const QString wanted = nameKey(column).toCaseFolded();
    // Only 部门 or department, after nameKey and case folding, may fall back to the roster's
    // department field.
    const bool department = wanted == u"部门" || wanted == u"department";
    GroupsByName groups;
    groups.reserve(details.size());
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        PersonGroup person;
        person.takesPart = it->takesPart;
        bool found = false;
        for (const auto& [label, value] : it->columns) {
            // The first column whose label matches wins; later columns with the same label are
            // ignored.
            if (nameKey(label).toCaseFolded() == wanted) {
                person.group = value.trimmed();
                found = true;
                break;
            }
        }
        // Without a matching column or fallback the group stays empty, which a list parsed by
        // tierLimitsOf never holds.
        if (!found && department)
            person.group = it->department.trimmed();
        groups.insert(it.key(), person);
    }
    return groups;
}

TierLimits tierLimitsOf(QStringView onlyText, QStringView exceptText)
{
    return {groupsOf(onlyText), groupsOf(exceptText)};
}

bool mayWin(const QString& name, const TierLimits& limits, const GroupsByName& groups)
{
    // Without a roster or an only list, nobody has a group that except could name, so everyone may
    // win.
    if (groups.isEmpty() && limits.only.isEmpty())
        return true;
    // A name missing from groups gets the default PersonGroup: taking part, with an empty group.
    const PersonGroup person = groups.value(nameKey(name));
    return person.takesPart && (limits.only.isEmpty() || limits.only.contains(person.group)) &&
           !limits.except.contains(person.group);
}

Eligible eligibleOf(const QStringList& pool, const TierLimits& limits, const GroupsByName& groups)
{
    Eligible out;
    if (pool.isEmpty())
        return out;
    // No roster and no limit: everyone (a press of a big event without rules costs nothing).
    if (groups.isEmpty() && limits.only.isEmpty()) {
        out.pool = pool;
        return out;
    }
    const QSet<QString> only(limits.only.cbegin(), limits.only.cend());
    const QSet<QString> except(limits.except.cbegin(), limits.except.cend());
    bool anyTakesPart = false;
    bool anyInGroups = false;
    for (const QString& name : pool) {
        const PersonGroup person = groups.value(nameKey(name));
        if (!person.takesPart)
            continue;
        anyTakesPart = true;
        if (!only.isEmpty() && !only.contains(person.group))
            continue;
        anyInGroups = true;
        if (except.contains(person.group))
            continue;
        out.pool.append(name);
    }
    // The reason is the first stage nobody passed: three people taking part, the tier limited to
    // A, all three in B, gives NobodyInGroups.
    if (out.pool.isEmpty())
        out.shut = !anyTakesPart  ? Shut::NobodyTakesPart
                   : !anyInGroups ? Shut::NobodyInGroups
                                  : Shut::AllLeftOut;
    return out;
}

} // namespace pd
