// Whole-file reads and writes shared by every part that keeps a file in the event folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pd {

// The longest file name the file system takes, in bytes (ext4, and a stick's vfat in
// characters).
inline constexpr int kLongestFileNameBytes = 255;

// All bytes of a file (at most maxBytes when given); empty when it cannot be read.
QByteArray readWholeFile(const QString& path, qint64 maxBytes = -1);

// A regular file's bytes and modification time (nanoseconds since the epoch).
struct FileSnapshot
{
    QByteArray bytes;
    qint64 modifiedNs = 0;
};

// The bytes of a regular file, never read through a symbolic link; nothing when the path
// names no regular file or it cannot be read.
std::optional<FileSnapshot> readRegularFile(const QString& path);

// Whether a write waits until the bytes are on the disk. Files that hold the event's record
// (results, settings) do; copies that can be made again (previews, movies) need not.
enum class Durability { Synced, Cached };

// Creates or replaces a file with exactly these bytes. The bytes go to a new file beside it
// that replaces the old one by a rename only once every byte was written, flushed and (when
// Synced) synced, so a crash, a power cut or a full disk leaves the old file whole. A symbolic link
// in the file's place is replaced by a regular file, never written through. A file marked read-only
// is not replaced, as on Windows. When only the folder refuses new files, a file is written in
// place, and only when the new bytes extend the old ones (a growing record): the file then never
// holds less than its previous version. Returns whether the file now holds the bytes.
bool writeWholeFile(const QString& path, QByteArrayView bytes,
                    Durability durability = Durability::Synced);

enum class NewFile { Created, Exists, Failed };

// Creates a file that must not exist yet, holding exactly these bytes (synced unless Cached)
// and carrying the given modification time. An existing file of that name is never touched
// (Exists).
NewFile createNewFile(const QString& path, QByteArrayView bytes, qint64 modifiedNs,
                      Durability durability = Durability::Synced);

// The name of the hidden new file that stands beside a file while it is written:
// ".<name>.new-<hex>". The copy of the file's name is cut at a UTF-8 character boundary so that
// the whole fits kLongestFileNameBytes however long the file's own name is.
QByteArray unfinishedWriteName(QByteArrayView fileName, quint32 tag);

// Removes what writes cut short by a crash left in a folder: the hidden new files
// (".<name>.new-<hex>") that were never renamed over their file.
void removeUnfinishedWrites(const QString& folder);

// Commits to the disk everything written to the file system of a folder so far, and the
// folder's own entries: one sync for many files written Cached.
bool syncFileSystemOf(const QString& folder);

// A file that nobody may write to (no write permission bit at all), which is how a file
// set read-only by hand looks here. Root passes every permission check, so the bits are
// tested rather than access().
bool isMarkedReadOnly(const QString& path);

// The path names a symbolic link (whatever it points to, if anything).
bool isSymlink(const QString& path);

// The folder under the work folder that keeps one kind of thing (kind: "results", "audit")
// for one event folder: the event folder's name tells the operator whose it is, and the hash
// of its path keeps apart two event folders of the same name (a copy on a stick and on the
// disk).
QString workSubfolderFor(const QString& workFolder, QStringView kind, const QString& eventFolder);

} // namespace pd
