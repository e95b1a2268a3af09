/*
 * Carries out the menu's background commands for the event folder runDir. A picture or an mp3
 * chosen through Dialogs is copied byte for byte to a fixed path under runDir. After each picture
 * change or removal, the file at that path is decoded again and shown on the main screen.
 * Switching the music sets the screen's flag and stores the choice in the settings.
 */
#include "screen/BackgroundCommands.h"

#include "data/FileIo.h"
#include "data/SettingsFile.h"
#include "data/Text.h"
#include "media/PictureDecoder.h"
#include "screen/MainScreen.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>

namespace pd {

namespace {
// Byte for byte. A source that cannot be read leaves the old copy in place rather than
// replacing it by nothing.
void copyOver(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    // A read that failed partway is caught here, so a truncated source never replaces the existing
    // copy.
    if (in.error() != QFileDevice::NoError)
        return;
    writeWholeFile(target, bytes);
}

void showBackground(MainScreen& screen, const QString& runDir)
{
    // The picture covers the larger of window and screen in each direction: a 800x600 window on a
    // 1920x1080 screen decodes for 1920x1080, and a 2000x500 window for 2000x1080.
    screen.setBackgroundPicture(
        decodePictureToCover(readWholeFile(backgroundPicturePath(runDir)),
                             screen.size().expandedTo(screen.screenSize())));
}
} // namespace

QString backgroundPicturePath(const QString& runDir)
{
    return runDir + QStringLiteral("/底图.jpg");
}

QString backgroundMusicPath(const QString& runDir)
{
    return runDir + QStringLiteral("/wav/bjyy.mp3");
}

void changeBackgroundPicture(MainScreen& screen, Dialogs& dialogs, const QString& runDir)
{
    // The "label|pattern" form that QtDialogs::qtFilterOf turns into a Qt name filter.
    const std::optional<QString> chosen = dialogs.openFile(QStringLiteral("图形文件(*.jpg)|*.jpg"));
    if (!chosen)
        return;
    copyOver(*chosen, backgroundPicturePath(runDir));
    showBackground(screen, runDir);
}

void removeBackgroundPicture(MainScreen& screen, const QString& runDir)
{
    // The display is refreshed from the now absent file, whatever the decoder makes of that.
    QFile::remove(backgroundPicturePath(runDir));
    showBackground(screen, runDir);
}

void changeBackgroundMusic(Dialogs& dialogs, const QString& runDir)
{
    // The folder is made before the dialog so the copy has a place to land; mkpath also succeeds
    // when it already exists.
    QDir(runDir).mkpath(QStringLiteral("wav"));
    const std::optional<QString> chosen = dialogs.openFile(QStringLiteral("音乐文件(*.mp3)|*.mp3"));
    // A "wav" that links elsewhere would take the copy outside the event folder.
    if (!chosen || isSymlink(runDir + QStringLiteral("/wav")))
        return;
    copyOver(*chosen, backgroundMusicPath(runDir));
}

void switchBackgroundMusic(MainScreen& screen, const SettingsFile& settings, bool on)
{
    // The screen's flag is set before the choice is stored.
    screen.setMusicSwitch(on);
    keys::writeTruth(settings, keys::music(), on);
}

} // namespace pd
