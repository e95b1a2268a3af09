#include "draw/ui/Abandon.h"

#include "draw/Session.h"
#include "draw/ui/DrawCycle.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"

#include <utility>

namespace pd {

namespace {
// The place goes back to the winner's tier: the chosen tier's count, or the count a resumed or
// closed tier stands at.
void giveBack(MainScreen& screen, Session& session, DrawCycle& cycle,
              const DrawState::Winner& winner);
// Asks which of the latest batch's winners gives up.
void abandonBatchWinner(MainScreen& screen, Session& session, DrawCycle& cycle);
} // namespace

void abandonWinner(MainScreen& screen, Session& session, DrawCycle& cycle)
{
    DrawState& state = session.state;
    if (!state.currentWinner && !state.batchWinners.isEmpty()) {
        abandonBatchWinner(screen, session, cycle);
        return;
    }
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
    giveBack(screen, session, cycle, winner);
    session.results.appendAbandonLine();
    // The frame as it stands before a draw: hidden until the next Start shows it.
    screen.图片框_照片->clearPicture();
    screen.图片框_照片->hide();
    screen.透明标签_恭喜->clear();
}

namespace {

void giveBack(MainScreen& screen, Session& session, DrawCycle& cycle,
              const DrawState::Winner& winner)
{
    DrawState& state = session.state;
    const TierStore& tiers = session.store;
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
}

void abandonBatchWinner(MainScreen& screen, Session& session, DrawCycle& cycle)
{
    DrawState& state = session.state;
    QStringList items;
    for (qsizetype i = 0; i < state.batchWinners.size(); ++i)
        items.append(QStringLiteral("%1. %2").arg(i + 1).arg(state.batchWinners[i].name));
    const std::optional<int> chosen = session.dialogs.chooseItem(
        QStringLiteral("确定放弃当前奖项？"), QStringLiteral("哪一位中奖人放弃奖项？"), items);
    if (!chosen || *chosen < 0 || *chosen >= state.batchWinners.size())
        return;
    const DrawState::Winner winner = state.batchWinners.takeAt(*chosen);
    giveBack(screen, session, cycle, winner);
    session.results.appendAbandonLine(winner.name);
    // Her tile waits, empty, for the redraw that the next press makes.
    screen.批量网格->setTile(winner.tile, QImage(), QString());
    screen.批量网格->refresh();
    state.redraws.append(winner);
}

} // namespace

} // namespace pd
