#include "app/Shell.h"
#include "app/VerifyCommand.h"
#include "data/FileIo.h"
#include "media/ui/FireworksOverlay.h"
#include "platform/Random.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/SdlSound.h"
#include "screen/FontFaces.h"
#include "screen/MainScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>

namespace {

// "--verify FOLDER": the draw's replay, without the show.
int verify(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // A Windows program without a console: the report goes beside the audit file, the verdict
    // into a box.
    QApplication app(argc, argv);
    pd::installChineseTranslations();
    const QString folder = pd::verifyFolderOf(QCoreApplication::arguments()).value_or(QString());
    const pd::VerifyOutcome outcome = pd::verifyEventFolder(folder);
    const QString report = folder + u'/' + QString::fromUtf16(pd::kVerifyReportName);
    const bool written = pd::writeWholeFile(
        report, (outcome.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    const QString verdict =
        (outcome.ok ? QStringLiteral("验证通过：") : QStringLiteral("验证没有通过：")) +
        outcome.lines.value(outcome.lines.size() - 1) +
        (written ? QStringLiteral("\r\n报告：%1").arg(QDir::toNativeSeparators(report))
                 : QString());
    if (outcome.ok)
        QMessageBox::information(nullptr, QStringLiteral("抽奖验证"), verdict);
    else
        QMessageBox::warning(nullptr, QStringLiteral("抽奖验证"), verdict);
    return outcome.ok ? 0 : 1;
#else
    QCoreApplication app(argc, argv);
    const QString folder = pd::verifyFolderOf(QCoreApplication::arguments()).value_or(QString());
    const pd::VerifyOutcome outcome = pd::verifyEventFolder(folder);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (const QString& line : outcome.lines)
        out << line << '\n';
    return outcome.ok ? 0 : 1;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--verify") == 0)
            return verify(argc, argv);
    }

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
