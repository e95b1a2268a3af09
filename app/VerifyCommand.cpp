/*
 * Finds the folder named after --verify in the arguments, and replays an event folder's audit file
 * against the results files found in that folder.
 */
#include "app/VerifyCommand.h"

#include "data/FileIo.h"
#include "draw/AuditReplay.h"
#include "draw/DrawAudit.h"

#include <QFileInfo>

namespace pd {

std::optional<QString> verifyFolderOf(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--verify"));
    if (at < 0)
        return std::nullopt;
    // value() gives an empty string when --verify is the last argument, so the folder is empty
    // rather than none.
    return arguments.value(at + 1);
}

VerifyOutcome verifyEventFolder(const QString& folder)
{
    // The event folder, or its audit file.
    const QFileInfo given(folder);
    // A path that is not a folder is taken as the audit file itself, and its parent folder as the
    // event whose results files are read.
    const QString event = given.isDir() ? folder : given.path();
    const QString path =
        given.isDir() ? folder + u'/' + QString::fromUtf16(kAuditFileName) : folder;
    if (!QFileInfo::exists(path))
        return {false, {QStringLiteral("no audit file: %1").arg(path)}};
    const AuditReplay replay = replayAudit(readWholeFile(path), resultsFilesIn(event));
    return {replay.ok, replay.lines};
}

} // namespace pd
