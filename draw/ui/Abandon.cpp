#include "draw/ui/Abandon.h"
#include "draw/ui/ResultsNotices.h"

#include "draw/Session.h"
#include "draw/ui/DrawCycle.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"

namespace pd {

void abandonWinner(MainScreen& screen, Session& session, DrawCycle& cycle)
{
    DrawRound& round = session.round;
    const DrawState& state = session.state;
    if (round.isDrawing()) {
        session.dialogs.message(QStringLiteral("正在抽奖。请先停止抽奖，再放弃中奖人。"),
                                QStringLiteral("确定放弃当前奖项？"), MessageStyle::Ok);
        return;
    }
    const QList<DrawState::Winner>& latest = round.latestWinners();
    if (latest.isEmpty()) {
        session.dialogs.message(QStringLiteral("现在没有可以放弃的中奖人。"), QString());
        return;
    }
    int index = 0;
    if (round.latestWasGrid()) {
        QStringList items;
        for (qsizetype i = 0; i < latest.size(); ++i)
            items.append(QStringLiteral("%1. %2").arg(i + 1).arg(latest[i].name));
        const std::optional<int> chosen = session.dialogs.chooseItem(
            QStringLiteral("确定放弃当前奖项？"), QStringLiteral("哪一位中奖人放弃奖项？"), items);
        if (!chosen)
            return;
        index = *chosen;
    } else {
        // The operator confirms whom the prize is taken from: the screen may show a later
        // tier's roll or another winner by now.
        const DrawState::Winner& only = latest.first();
        if (session.dialogs.message(QStringLiteral("确定放弃当前中奖人“%1”（%2）的奖项吗？")
                                        .arg(only.name, only.tierText),
                                    QStringLiteral("确定放弃当前奖项？"),
                                    MessageStyle::OkCancel) != MessageAnswer::Ok)
            return;
    }
    const bool grid = round.latestWasGrid();
    const std::optional<DrawState::Winner> winner = round.abandon(index, screen.chooserText());
    if (!winner)
        return;
    if (winner->count == state.countsStarted)
        cycle.updateProgress(state.nextOrdinal - 1, false);
    if (grid) {
        // Her tile waits, empty, for the redraw that the next press makes; the line counts
        // the winners who still stand.
        screen.批量网格->setTile(winner->tile, QImage(), QString());
        screen.批量网格->refresh();
        if (!round.latestWinners().isEmpty())
            screen.透明标签_恭喜->setText(
                batchAnnouncementText(int(round.latestWinners().size()), winner->tierText));
        else
            screen.透明标签_恭喜->clear();
        return;
    }
    // The frame as it stands before a draw: hidden until the next Start shows it.
    screen.图片框_照片->clearPicture();
    screen.图片框_照片->hide();
    screen.透明标签_恭喜->clear();
}

} // namespace pd
