/*
 * Turns the count of earlier winners into a single OK/Cancel question and, on OK, lets resumeRun
 * restore the drawing state and the pool text in place.
 */
#include "draw/ui/ResumeQuestion.h"

#include "draw/Resume.h"
#include "platform/Platform.h"

namespace pd {

bool offerToResume(ResultsLog& results, DrawState& state, const TierStore& tiers, QString& poolText,
                   Dialogs& dialogs)
{
    const qsizetype earlier = earlierWinners(results);
    if (earlier == 0)
        return false;
    const QString question =
        QStringLiteral("发现上次的抽奖结果（%1 名中奖人）。继续上次的抽奖吗？").arg(earlier);
    if (dialogs.message(question, QString(), MessageStyle::OkCancel) != MessageAnswer::Ok)
        return false;
    // resumeRun returns the cut-short last line, or an empty string when the file ended cleanly;
    // the notice never changes the true result.
    const QString damaged = resumeRun(results, state, tiers, poolText);
    if (!damaged.isEmpty()) {
        dialogs.message(
            QStringLiteral("上次抽奖结果的最后一行不完整（可能是断电造成的）：\r\n%1\r\n"
                           "这一行保留在抽奖结果中，新的结果从下一行开始。")
                .arg(damaged),
            QStringLiteral("提示"));
    }
    return true;
}

} // namespace pd
