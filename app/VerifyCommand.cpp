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
    return arguments.value(at + 1);
}

VerifyOutcome verifyEventFolder(const QString& folder)
{
    QString path = folder;
    if (QFileInfo(folder).isDir())
        path = folder + u'/' + QString::fromUtf16(kAuditFileName);
    if (!QFileInfo::exists(path))
        return {false, {QStringLiteral("no audit file: %1").arg(path)}};
    const AuditReplay replay = replayAudit(readWholeFile(path));
    return {replay.ok, replay.lines};
}

} // namespace pd
