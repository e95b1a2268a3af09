#include "draw/Resume.h"

#include "app/Session.h"
#include "draw/WinnerSelection.h"

#include <QSet>

namespace pd {

bool offerToResume(Session& session)
{
    ResultsLog& results = session.results;
    const QList<Announcement> earlier = standingAnnouncements(results.previousResults());
    if (earlier.isEmpty())
        return false;
    const QString question =
        QStringLiteral("发现上次的抽奖结果（%1 名中奖人）。继续上次的抽奖吗？").arg(earlier.size());
    if (session.dialogs.message(question, QString(), MessageStyle::OkCancel) != MessageAnswer::Ok)
        return false;
    results.continuePreviousRun();

    // Everyone the earlier run announced (abandoned winners too, who stay out as they would
    // have in that run) and every random pick it recorded left the pool there.
    QStringList names;
    for (const QString& line : results.results().split(QStringLiteral("\r\n"))) {
        const qsizetype separator = line.indexOf(QStringLiteral("  ------  "));
        if (separator >= 0)
            names.append(line.first(separator));
    }
    names += results.pickLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    DrawState& state = session.state;
    QSet<QString> seen;
    for (const QString& name : std::as_const(names)) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        state.takenOut.append(name);
        if (!session.store.allowRepeats())
            removePoolEntry(session.poolText, name);
    }

    QStringList tiers;
    for (const Announcement& announcement : results.standing())
        tiers.append(announcement.tier);
    closeTiersDrawnInFull(state, session.store, tiers);
    return true;
}

} // namespace pd
