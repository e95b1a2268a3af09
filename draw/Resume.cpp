#include "draw/Resume.h"

#include "draw/DrawRound.h"
#include "draw/DrawState.h"
#include "draw/ResultsLog.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"

namespace pd {

qsizetype earlierWinners(const ResultsLog& results)
{
    return standingAnnouncements(results.previousResults()).size();
}

QString resumeRun(ResultsLog& results, DrawState& state, const TierStore& tiers, QString& poolText)
{
    const QString damaged = results.continuePreviousRun();

    // Everyone the earlier run announced (abandoned winners too, who stay out as they would
    // have in that run) left the pool there. A pick that a designated winner replaced did not:
    // the pick file records her, and she goes on being drawn.
    const QStringList lines = results.results().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList names;
    for (const QString& text : lines) {
        const ResultLine line = parseResultLine(text);
        if (line.kind == ResultLine::Kind::Winner)
            names.append(line.name);
    }
    for (const QString& name : std::as_const(names)) {
        if (state.takenOut.contains(name))
            continue;
        state.takenOut.append(name);
        if (!tiers.allowRepeats())
            removePoolEntry(poolText, name);
    }

    // Each tier stands where its standing winners put it.
    const QList<Announcement> standing = results.standing();
    QStringList tierTexts;
    for (const Announcement& announcement : standing) {
        tierTexts.append(announcement.tier);
        if (const auto tier = findTierByName(tiers, announcement.tier))
            state.resumedCount[*tier - 1] += 1;
    }
    closeTiersDrawnInFull(state, tiers, tierTexts);

    // The winner announced last, unless the earlier run took that one back already.
    if (!lines.isEmpty() && parseResultLine(lines.last()).kind == ResultLine::Kind::Winner)
        state.latest = {DrawState::Winner{standing.last().name, standing.last().tier}};
    state.latestGrid = false;
    state.gaveUp = givenUpAnnouncements(results.results());
    return damaged;
}

} // namespace pd
