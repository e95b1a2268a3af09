/*
 * Lists, in one message box, each designated-winner conflict that designatedConflicts finds
 * between the tier settings and the results standing so far. A conflict is either a name set for
 * two places, or a past winner while repeats are off. When there are no conflicts, no box opens.
 */
#include "draw/ui/DesignatedReport.h"

#include "draw/DrawRound.h"
#include "draw/Session.h"

#include <QStringList>

namespace pd {

namespace {

// "一等奖倒数第1名": slot 1 is the tier's last place, slot 3 the third-last.
QString placeText(const TierStore& tiers, int tier, int slot)
{
    return QStringLiteral("%1倒数第%2名").arg(tiers.name(tier)).arg(slot);
}

} // namespace

void tellDesignatedConflicts(Session& session)
{
    const TierStore& tiers = session.store;
    const QList<DesignatedConflict> conflicts =
        designatedConflicts(tiers, session.results.standing());
    // With no conflicts the operator sees nothing.
    if (conflicts.isEmpty())
        return;
    QStringList lines;
    for (const DesignatedConflict& c : conflicts) {
        if (c.kind == DesignatedConflict::Kind::TwoPlaces) {
            // The other place is named first and this one second; the closing note follows
            // allowRepeats.
            lines.append(
                QStringLiteral("“%1”被指定在两个名额：%2和%3。%4")
                    .arg(c.name, placeText(tiers, c.otherTier, c.otherSlot),
                         placeText(tiers, c.tier, c.slot),
                         tiers.allowRepeats()
                             ? QStringLiteral("允许重复中奖，两个名额都会宣布此人。")
                             : QStringLiteral("不允许重复中奖，后抽到的名额将随机抽取。")));
        } else {
            lines.append(QStringLiteral("“%1”已经中奖（%2），不允许重复中奖，%3将随机抽取。")
                             .arg(c.name, c.wonTier, placeText(tiers, c.tier, c.slot)));
        }
    }
    // Each conflict is one line, joined by CR LF, and a blank line sets the closing hint apart.
    session.dialogs.message(lines.join(QStringLiteral("\r\n")) +
                                QStringLiteral("\r\n\r\n如需更改，请修改指定中奖人后保存。"),
                            QStringLiteral("指定中奖人"));
}

} // namespace pd
