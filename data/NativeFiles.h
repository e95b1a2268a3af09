// The few file-system calls the program makes below Qt, where Qt follows links, blocks on a
// pipe, drops a name that is not UTF-8, or cannot replace a file durably. One implementation
// per system: NativeFilesPosix.cpp (Linux) and NativeFilesWindows.cpp.
//
// Paths are raw: the bytes the file system holds on Linux (a name unpacked from an archive
// made on Windows keeps its GBK bytes, which no QString path can name), UTF-8 on Windows.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pd::native {

QByteArray rawPath(const QString& path);
QString pathOf(QByteArrayView raw);

// A path for a C library that opens it with the system's narrow calls (open() on Linux;
// _open() on Windows, which reads it in the system's code page, so a folder whose name the
// code page lacks is named by its short form). Empty when the system cannot name it so.
QByteArray narrowPath(const QString& path);

enum class Kind { Missing, Regular, Link, Folder, Other };

struct Status
{
    Kind kind = Kind::Missing;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    // Nobody may write it: no write permission at all, or Windows' read-only attribute.
    bool readOnly = false;
    // Tells two files of one path apart (the device and the inode, or the file index).
    quint64 identity = 0;
    // The permission bits, where the system has them.
    quint32 mode = 0;
};
// What the path names itself (a link is a Link), or with followLinks what a link points to.
Status statusOf(const QByteArray& path, bool followLinks = false);

// A regular file opened for reading: never through a link, never a pipe or a device (which
// could block the draw), so what it reads is what the file held.
class ReadFile final
{
public:
    static std::optional<ReadFile> open(const QByteArray& path, bool followLinks = false);
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&&) = delete;
    ReadFile(const ReadFile&) = delete;
    ~ReadFile();

    qint64 size() const { return m_size; }
    qint64 modifiedNs() const { return m_modifiedNs; }
    // Exactly size bytes at offset; false when they cannot be read.
    bool readAt(qint64 offset, char* data, qint64 size) const;
    // From the start, at most limit bytes (all with -1), never more than the file held when
    // opened; nothing on a read error.
    std::optional<QByteArray> readUpTo(qint64 limit = -1) const;

private:
    ReadFile() = default;
    qintptr m_handle = -1;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
};

enum class Created { Yes, Exists, Refused, Failed };
// Creates a file that must not exist yet (never through a link planted under its name) and
// writes the bytes; then, as asked, gives it the permissions of the file it is to replace,
// sets its modification time (>= 0) and syncs it to the disk. Refused: the folder takes no
// new file (read-only, no permission). A failed write removes the file again.
Created writeNewFile(const QByteArray& path, QByteArrayView bytes, bool sync,
                     qint64 modifiedNs = -1, const Status* keepModeOf = nullptr);
// Renames from over to, replacing what to names (a link included, never written through),
// durably where the system offers it.
bool replaceWith(const QByteArray& from, const QByteArray& to);
// Gives the file from the name to as well, only when to names nothing yet; the file keeps the
// name from too. False (with exists set) when to exists.
bool addName(const QByteArray& from, const QByteArray& to, bool* exists);
bool removeFile(const QByteArray& path);
// Adds bytes after the first offset bytes of an existing regular file (not a link), synced as
// asked; on a failure cuts the file back to offset bytes.
bool writeAtEnd(const QByteArray& path, qint64 offset, QByteArrayView bytes, bool sync);
// Commits a folder's entries (a rename into it) to the disk.
bool syncFolder(const QByteArray& folder);
// Commits everything written to the folder's file system so far, and the folder's entries.
bool syncFileSystemOf(const QByteArray& folder);

// A regular file of a folder (links to one count), by its raw name.
struct FolderFile
{
    QByteArray name;
    qint64 size = 0;
};
// The folder's regular files in the file system's order; nothing for a missing folder.
QList<FolderFile> regularFilesOf(const QByteArray& folder);

// An exclusive lock on a file, held while this lives (and released by the system when the
// process ends, however it ends).
class FileLock final
{
public:
    enum class Outcome { Taken, HeldByAnother, Unavailable };
    // Creates the file when missing; existed tells whether it was there before.
    Outcome take(const QByteArray& path, bool* existed);
    // Removes the file, then lets the lock go.
    void removeAndRelease(const QByteArray& path);
    // Whether the file at path is the one this lock holds (not deleted, not replaced).
    bool holdsFileAt(const QByteArray& path) const;
    ~FileLock();

private:
    qintptr m_handle = -1;
};
// Changes the file's time, as a signal to whoever watches it.
void touch(const QByteArray& path);

} // namespace pd::native
