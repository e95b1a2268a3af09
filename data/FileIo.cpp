#include "data/FileIo.h"

#include "data/NativeFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace pd {

namespace {

QByteArray newFileName(QByteArrayView fileName)
{
    return unfinishedWriteName(fileName, QRandomGenerator::global()->generate());
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
}

// A folder that refuses new files may still let its files be written. Only a growing file
// is written there, by adding the new bytes after the old ones; a failed addition is cut
// off again, so the file holds its old version or the new one, never less.
bool appendInPlace(const QByteArray& target, QByteArrayView bytes, Durability durability)
{
    const std::optional<native::ReadFile> file = native::ReadFile::open(target);
    if (!file || file->size() > bytes.size())
        return false;
    QByteArray old(qsizetype(file->size()), Qt::Uninitialized);
    if (!file->readAt(0, old.data(), old.size()) || !bytes.startsWith(old))
        return false;
    return native::writeAtEnd(target, old.size(), bytes.sliced(old.size()),
                              durability == Durability::Synced);
}

} // namespace

QByteArray unfinishedWriteName(QByteArrayView fileName, quint32 tag)
{
    const QByteArray suffix = ".new-" + QByteArray::number(tag, 16);
    qsizetype keep = qMin(fileName.size(), kLongestFileNameBytes - 1 - suffix.size());
    // Never half a character: a continuation byte (10xxxxxx) is not where one starts.
    while (keep > 0 && keep < fileName.size() &&
           (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80)
        --keep;
    return '.' + fileName.first(keep).toByteArray() + suffix;
}

QByteArray readWholeFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return maxBytes >= 0 ? file.read(maxBytes) : file.readAll();
}

std::optional<FileSnapshot> readRegularFile(const QString& path)
{
    const std::optional<native::ReadFile> file = native::ReadFile::open(native::rawPath(path));
    if (!file)
        return std::nullopt;
    std::optional<QByteArray> bytes = file->readUpTo();
    if (!bytes)
        return std::nullopt;
    return FileSnapshot{*std::move(bytes), file->modifiedNs()};
}

NewFile createNewFile(const QString& path, QByteArrayView bytes, qint64 modifiedNs,
                      Durability durability)
{
    const QByteArray target = native::rawPath(path);
    if (native::statusOf(target).kind != native::Kind::Missing)
        return NewFile::Exists;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray temporary =
        target.first(slash + 1) + newFileName(QByteArrayView(target).sliced(slash + 1));
    const bool synced = durability == Durability::Synced;
    if (native::writeNewFile(temporary, bytes, synced, modifiedNs) != native::Created::Yes)
        return NewFile::Failed;
    // The file gets its name only when nothing has it: a copy made meanwhile is never
    // replaced.
    bool exists = false;
    const bool named = native::addName(temporary, target, &exists);
    native::removeFile(temporary);
    if (!named)
        return exists ? NewFile::Exists : NewFile::Failed;
    if (synced)
        native::syncFolder(folderOf(target));
    return NewFile::Created;
}

void removeUnfinishedWrites(const QString& folder)
{
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*.new-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString suffix = name.section(QStringLiteral(".new-"), -1);
        bool hex = false;
        suffix.toULongLong(&hex, 16);
        if (hex && !isSymlink(dir.filePath(name)))
            dir.remove(name);
    }
}

bool syncFileSystemOf(const QString& folder)
{
    return native::syncFileSystemOf(native::rawPath(folder));
}

bool isMarkedReadOnly(const QString& path)
{
    const native::Status status = native::statusOf(native::rawPath(path));
    return status.kind != native::Kind::Missing && status.kind != native::Kind::Link &&
           status.readOnly;
}

bool isSymlink(const QString& path)
{
    return native::statusOf(native::rawPath(path)).kind == native::Kind::Link;
}

bool writeWholeFile(const QString& path, QByteArrayView bytes, Durability durability)
{
    const QByteArray target = native::rawPath(path);
    if (target.isEmpty())
        return false;
    const native::Status old = native::statusOf(target);
    const bool regular = old.kind == native::Kind::Regular;
    if (old.kind != native::Kind::Missing && !regular && old.kind != native::Kind::Link)
        return false; // a folder or a device in the file's place
    if (regular && old.readOnly)
        return false;

    // The new file sits beside the old one, so that the rename stays within one file system.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.first(slash + 1);
    const QByteArray base = target.sliced(slash + 1);
    const bool synced = durability == Durability::Synced;
    QByteArray temporary;
    native::Created created = native::Created::Exists;
    for (int attempt = 0; attempt < 16 && created == native::Created::Exists; ++attempt) {
        temporary = folder + newFileName(base);
        created = native::writeNewFile(temporary, bytes, synced, -1, &old);
    }
    if (created == native::Created::Refused)
        return regular && appendInPlace(target, bytes, durability);
    if (created != native::Created::Yes)
        return false;
    // The folder is not synced after the rename: that doubled the cost of a Stop's write
    // (a second journal commit, 12 ms instead of 8 at the median on a busy disk, 87 instead of
    // 24 at worst). Until the journal commits the rename, a power cut brings back the previous
    // version of the file, whole; any later synced write commits it.
    if (!native::replaceWith(temporary, target)) {
        native::removeFile(temporary);
        return false;
    }
    return true;
}

QString workSubfolderFor(const QString& workFolder, QStringView kind, const QString& eventFolder)
{
    const QFileInfo event(eventFolder);
    const QString path =
        event.canonicalFilePath().isEmpty() ? event.absoluteFilePath() : event.canonicalFilePath();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    const QString name = event.fileName().isEmpty() ? QStringLiteral("event") : event.fileName();
    return workFolder + u'/' + kind.toString() + u'/' + name + u'-' + hash;
}

} // namespace pd
