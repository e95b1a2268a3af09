#include "draw/ui/Abandon.h"

#include "draw/Session.h"
#include "draw/ui/DrawCycle.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"

#include <utility>

namespace pd {

void abandonWinner(MainScreen& screen, Session& session, DrawCycle& cycle)
{
    DrawState& state = session.state;
    const TierStore& tiers = session.store;
    if (!state.currentWinner) {
        session.dialogs.message(QStringLiteral("现在没有可以放弃的中奖人。"), QString());
        return;
    }
    const MessageAnswer answer =
        session.dialogs.message(QStringLiteral("确定放弃当前中奖人的奖项吗？"),
                                QStringLiteral("确定放弃当前奖项？"), MessageStyle::OkCancel);
    if (answer != MessageAnswer::Ok)
        return;
    const DrawState::Winner winner = *std::exchange(state.currentWinner, std::nullopt);
    if (winner.count == state.countsStarted) {
        state.nextOrdinal -= 1;
        cycle.updateProgress(state.nextOrdinal - 1, false);
        closeTier(state, tiers, screen.chooserText());
    } else if (const auto tier = findTierByName(tiers, winner.tierText)) {
        // The winner is not of the count the chosen tier counts now: the run goes on with an
        // earlier one, or a tier was chosen (or the settings saved) since.
        const int i = *tier - 1;
        if (state.resumedCount[i] > 0)
            state.resumedCount[i] -= 1;
        if (isTierClosed(state, tiers, *tier))
            state.completedCount[i] -= 1;
    }
    session.results.appendAbandonLine();
    // The frame as it stands before a draw: hidden until the next Start shows it.
    screen.图片框_照片->clearPicture();
    screen.图片框_照片->hide();
    screen.透明标签_恭喜->clear();
}

} // namespace pd
