#include "bench/BenchShell.h"

#include <QDir>

namespace bench {

BenchShell::BenchShell(const QString& eventFolder, QSize screen)
{
    desktop.runDir = eventFolder;
    desktop.work = QDir(eventFolder).filePath(QStringLiteral("work"));
    desktop.waitOverrideMs = 0;
    if (screen.isValid())
        desktop.screen = screen;
    shell = std::make_unique<pd::Shell>(dialogs, desktop, sound, random);
}

} // namespace bench
