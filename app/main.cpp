#include "app/Shell.h"
#include "media/ui/FireworksOverlay.h"
#include "platform/Random.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/SdlSound.h"
#include "screen/FontFaces.h"
#include "screen/MainScreen.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("prizedraw"));
    // Under Wayland a window carries no icon of its own: the compositor finds it through the
    // desktop file of this name (prizedraw.desktop beside the program, or the menu entry
    // made by add-to-menu.sh).
    QGuiApplication::setDesktopFileName(QStringLiteral("prizedraw"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/prizedraw.png")));
    pd::installChineseTranslations();
    // The faces standing for the design's, for a check of a package on a machine of unknown
    // fonts (a Windows without Office), where the screen alone does not tell which face drew.
    if (const QString report = qEnvironmentVariable("PRIZEDRAW_FONT_REPORT"); !report.isEmpty()) {
        QFile file(report);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(pd::designFaceReport().toUtf8());
    }

    pd::QtDialogs dialogs;
    pd::QtDesktop desktop;
    pd::SdlSound sound;
    pd::Random random;
    pd::Shell shell(dialogs, desktop, sound, random);
    dialogs.setParentWindow(&shell.screen());
    pd::FireworksOverlay fireworks(&shell.screen(), random, desktop);
    shell.setCelebration(&fireworks);
    shell.start();
    return app.exec();
}
