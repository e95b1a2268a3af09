/*
 * Asks through a message box whether to quit, defaulting to Cancel; only an OK answer runs the
 * optional beforeExit step, then ends the process with code 0.
 */
#include "app/ExitGuard.h"

namespace pd {

bool confirmExit(Dialogs& dialogs, Desktop& desktop, const std::function<void()>& beforeExit)
{
    const MessageAnswer answer = dialogs.message(
        QStringLiteral("程序退出后再运行，将重新开始抽奖！本次的抽奖结果不会丢失：再次抽奖时，"
                       "它们另存为“抽奖结果-日期-时间.txt”。确定退出程序吗？"),
        QStringLiteral("确定退出吗？"), MessageStyle::OkCancel, DefaultButton::Cancel);
    // Any answer other than OK returns false and changes nothing.
    if (answer != MessageAnswer::Ok)
        return false;
    if (beforeExit)
        beforeExit();
    desktop.exitProcess(0);
    return true;
}

} // namespace pd
