/*
 * Carries out the native file calls on Linux with POSIX and Linux system calls on raw byte paths;
 * Qt is used only to turn a QString into those bytes and back. Each descriptor stays in the local
 * Fd guard until it is handed to a ReadFile or FileLock, which close it in their destructors.
 * Reads and writes go through pread and pwrite at explicit offsets, so no call depends on a shared
 * file position, and each loop retries after EINTR. Files that are read, extended or locked are
 * opened with O_NOFOLLOW, and where the type matters it is checked with fstat on the opened
 * descriptor rather than on the path.
 */
#include "data/NativeFiles.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <utility>

namespace pd::native {

namespace {

// Folds a stat time into one count of nanoseconds since the Unix epoch; for example, 2 s and 500
// ns give 2'000'000'500.
qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Closes a file descriptor when it goes out of scope, unless closed before.
class Fd final
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to a new owner, after which the destructor closes nothing.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now and tells whether the close reported no error (NFS reports late there).
    bool close()
    {
        // The descriptor is marked closed before close runs, so the destructor never closes it a
        // second time, even when close fails.
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

// Continues after a short write from the point where it stopped. A write of 0 bytes counts as a
// failure, so the loop cannot spin forever.
bool writeAll(int fd, QByteArrayView bytes, off_t offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads exactly size bytes. An end of file before that point (pread giving 0) is a failure, so a
// file that shrank after opening never fills only part of the buffer.
bool readAll(int fd, char* data, qint64 size, off_t offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

// QFile::encodeName gives the bytes Qt itself passes to the system for this path, and decodeName
// in pathOf reverses it.
QByteArray rawPath(const QString& path)
{
    return QFile::encodeName(path);
}

QString pathOf(QByteArrayView raw)
{
    return QFile::decodeName(raw.toByteArray());
}

// open() takes the same bytes as every other call here, so the narrow path is the raw path.
QByteArray narrowPath(const QString& path)
{
    return QFile::encodeName(path);
}

// A failed stat or lstat (a missing path, or no permission on a folder along the way) leaves the
// default status: Kind::Missing with zeros.
Status statusOf(const QByteArray& path, bool followLinks)
{
    struct stat st
    {
    };
    Status status;
    if ((followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return status;
    status.kind = S_ISREG(st.st_mode)   ? Kind::Regular
                  : S_ISLNK(st.st_mode) ? Kind::Link
                  : S_ISDIR(st.st_mode) ? Kind::Folder
                                        : Kind::Other;
    status.size = st.st_size;
    status.modifiedNs = nanoseconds(st.st_mtim);
    // Root passes every permission check: the bits are what tells a file set read-only.
    status.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // Mixes the device into the inode number, so one 64-bit value tells apart files on different
    // devices that share an inode number.
    status.identity = quint64(st.st_dev) * 0x9E3779B97F4A7C15ULL ^ quint64(st.st_ino);
    // Keeps the set-user-ID, set-group-ID and sticky bits along with the permissions, and
    // writeNewFile gives them back with fchmod.
    status.mode = st.st_mode & 07777;
    return status;
}

// Opens the file first and checks its type on the descriptor. A file swapped in after some earlier
// look at the path is therefore judged by what was actually opened. Without followLinks,
// O_NOFOLLOW makes open fail on a link.
std::optional<ReadFile> ReadFile::open(const QByteArray& path, bool followLinks)
{
    // O_NONBLOCK keeps a pipe in the file's place from blocking; the type check refuses it.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    Fd fd(::open(path.constData(), flags));
    struct stat st
    {
    };
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    ReadFile file;
    // From here on, the ReadFile owns the descriptor and its destructor closes it.
    file.m_handle = fd.release();
    file.m_size = qMax<qint64>(st.st_size, 0);
    file.m_modifiedNs = nanoseconds(st.st_mtim);
    return file;
}

// Leaves -1 in the moved-from object, so only one of the two closes the descriptor.
ReadFile::ReadFile(ReadFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_size(other.m_size),
      m_modifiedNs(other.m_modifiedNs)
{
}

ReadFile::~ReadFile()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

bool ReadFile::readAt(qint64 offset, char* data, qint64 size) const
{
    return readAll(int(m_handle), data, size, off_t(offset));
}

// Reads in chunks of 64 KiB up to the smaller of limit and the size seen at open. For example,
// limit 100 on a 40-byte file reads 40 bytes, and a negative limit reads the whole size. A file
// that shrank stops at pread's 0 and keeps what was read.
std::optional<QByteArray> ReadFile::readUpTo(qint64 limit) const
{
    const qint64 want = qMin(limit >= 0 ? limit : std::numeric_limits<qint64>::max(), m_size);
    QByteArray bytes;
    bytes.reserve(qsizetype(want));
    char buffer[65536];
    while (bytes.size() < want) {
        const ssize_t n = ::pread(int(m_handle), buffer,
                                  size_t(qMin<qint64>(qint64(sizeof buffer), want - bytes.size())),
                                  off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

Created writeNewFile(const QByteArray& path, QByteArrayView bytes, bool sync, qint64 modifiedNs,
                     const Status* keepModeOf)
{
    // O_EXCL with O_NOFOLLOW: a link planted under the name is never followed.
    Fd fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    // EEXIST covers an existing file and also a link planted under the name, which O_EXCL refuses.
    // Permission errors and a read-only file system become Refused; anything else becomes Failed.
    if (fd.get() < 0) {
        if (errno == EEXIST)
            return Created::Exists;
        return errno == EACCES || errno == EPERM || errno == EROFS ? Created::Refused
                                                                   : Created::Failed;
    }
    // The creation mode passed the umask; a replaced file keeps its own permissions.
    if (keepModeOf && keepModeOf->kind == Kind::Regular)
        ::fchmod(fd.get(), mode_t(keepModeOf->mode));
    bool complete = writeAll(fd.get(), bytes, 0);
    // The time is set after the bytes because writing would move the modification time again.
    // UTIME_OMIT leaves the access time untouched.
    if (complete && modifiedNs >= 0) {
        const timespec times[2] = {
            {0, UTIME_OMIT},
            {time_t(modifiedNs / 1'000'000'000), long(modifiedNs % 1'000'000'000)}};
        complete = ::futimens(fd.get(), times) == 0;
    }
    // The sync comes before the close, so the bytes are on the disk when Yes is returned. An error
    // from close also counts, since some network file systems report write failures only at that
    // point.
    complete = complete && (!sync || ::fsync(fd.get()) == 0) && fd.close();
    // A file left after any failed step is removed, so a later call never sees Exists because of
    // this attempt.
    if (!complete) {
        ::unlink(path.constData());
        return Created::Failed;
    }
    return Created::Yes;
}

// rename replaces the target name in one step and replaces a link itself rather than what it
// points to. Making the new entry durable takes a later syncFolder on the folder.
bool replaceWith(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData()) == 0;
}

bool addName(const QByteArray& from, const QByteArray& to, bool* exists)
{
    *exists = false;
    // link() refuses an existing name, so a file made meanwhile is never replaced. File
    // systems without links (a FAT stick) get a rename after a last look at the name.
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    struct stat st
    {
    };
    // If lstat finds anything under to, the name also counts as taken. A link that failed for some
    // other reason therefore never leads to a rename over an existing file.
    if (errno == EEXIST || ::lstat(to.constData(), &st) == 0) {
        *exists = true;
        return false;
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    // The rename took the first name away; the caller removes it either way.
    return true;
}

bool removeFile(const QByteArray& path)
{
    return ::unlink(path.constData()) == 0;
}

// Writes at the given offset rather than at the current end, so any tail beyond offset is
// overwritten. On failure, ftruncate cuts the file back to offset and that cut is synced.
bool writeAtEnd(const QByteArray& path, qint64 offset, QByteArrayView bytes, bool sync)
{
    Fd fd(::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st
    {
    };
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // close is checked as well, for errors that are reported late.
    if (writeAll(fd.get(), bytes, off_t(offset)) && (!sync || ::fsync(fd.get()) == 0))
        return fd.close();
    if (::ftruncate(fd.get(), off_t(offset)) == 0)
        ::fsync(fd.get());
    return false;
}

bool syncFolder(const QByteArray& folder)
{
    // O_DIRECTORY refuses anything but a folder. An fsync on the folder commits the entries
    // created or renamed in it.
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

bool syncFileSystemOf(const QByteArray& folder)
{
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // syncfs flushes the whole file system that holds the folder, and then the folder's own fsync
    // commits its entries.
    return dir.get() >= 0 && ::syncfs(dir.get()) == 0 && ::fsync(dir.get()) == 0;
}

QList<FolderFile> regularFilesOf(const QByteArray& folder)
{
    QList<FolderFile> files;
    DIR* opened = ::opendir(folder.constData());
    if (!opened)
        return files;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, &::closedir);
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st
        {
        };
        // fstatat is called without AT_SYMLINK_NOFOLLOW, so a link to a regular file is listed
        // with its target's size. The dot entries, subfolders and dangling links fail this test
        // and are left out.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            files.append({QByteArray(entry->d_name), qint64(st.st_size)});
    }
    return files;
}

// existed is read before open can create the file, so it tells whether a lock file was already
// there. With LOCK_NB, flock fails at once with EWOULDBLOCK while another open file description
// holds the lock.
FileLock::Outcome FileLock::take(const QByteArray& path, bool* existed)
{
    struct stat st
    {
    };
    *existed = ::lstat(path.constData(), &st) == 0;
    Fd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        return Outcome::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::Unavailable;
    m_handle = fd.release();
    return Outcome::Taken;
}

// The name is unlinked before the descriptor closes. Closing first would let another process lock
// this file in between, only to lose the file's name to the unlink.
void FileLock::removeAndRelease(const QByteArray& path)
{
    if (m_handle < 0)
        return;
    ::unlink(path.constData());
    ::close(int(std::exchange(m_handle, -1)));
}

// Compares the device and inode of the held descriptor with those of the name. A file deleted or
// replaced under the path yields a different inode, or no entry at all.
bool FileLock::holdsFileAt(const QByteArray& path) const
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return m_handle >= 0 && ::fstat(int(m_handle), &held) == 0 &&
           ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

FileLock::~FileLock()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

// Null times set both times to now. AT_SYMLINK_NOFOLLOW touches a link itself rather than its
// target.
void touch(const QByteArray& path)
{
    ::utimensat(AT_FDCWD, path.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
}

} // namespace pd::native
