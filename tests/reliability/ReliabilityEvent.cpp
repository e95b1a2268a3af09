/*
 * Builds the reliability tests' draw event and measures memory: startDrawEvent writes the settings
 * and starts a Shell on tier 1, drawOnce then runs one whole draw on that Shell, and
 * peakResidentKb reads this process's peak memory from /proc.
 */
#include "tests/reliability/ReliabilityEvent.h"

#include "app/StartUp.h"
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/MainScreen.h"

#include <QComboBox>
#include <QFile>

namespace pd::test {

Shell& startDrawEvent(TestEvent& event, const QStringList& photos, int count, const Keys& extraKeys)
{
    event.addPhotos(photos);
    Keys keys = extraKeys;
    keys << std::pair{tierDesignName(1), QStringLiteral("一等奖")}
         << std::pair{tierDesignName(1) + QStringLiteral("人数"), QString::number(count)};
    // Rows 2 to 8 get names and zero winners.
    for (int i = 2; i <= 8; ++i)
        keys << std::pair{tierDesignName(i), QStringLiteral("未用%1").arg(i)}
             << std::pair{tierDesignName(i) + QStringLiteral("人数"), QStringLiteral("0")};
    event.writeSettings({{QStringLiteral("zbt"), keys}});
    Shell& shell = event.shell();
    shell.startUp().startUp();
    // The tier is picked by typing its name, not by list index.
    shell.screen().组合框1->setEditText(QStringLiteral("一等奖"));
    shell.tierChooser().chooseTier(true);
    return shell;
}

void drawOnce(Shell& shell, int ticks)
{
    shell.drawCycle().startStop();
    for (int i = 0; i < ticks; ++i)
        shell.drawCycle().pickerTick();
    // Stop only after the ticks; reenableTick then brings the button back for the next draw.
    shell.drawCycle().startStop();
    shell.drawCycle().reenableTick();
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace pd::test
