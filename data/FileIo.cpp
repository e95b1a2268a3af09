#include "data/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pd {

namespace {

// Closes a POSIX file descriptor when it goes out of scope, unless released.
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
    // Closes now and tells whether the close reported no error (NFS reports late there).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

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

bool syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : path.first(slash);
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// A folder that refuses new files may still let its files be written. Only a growing file
// is written there, by adding the new bytes after the old ones; a failed addition is cut
// off again, so the file holds its old version or the new one, never less.
bool appendInPlace(const QByteArray& target, QByteArrayView bytes, Durability durability)
{
    Fd file(::open(target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat st
    {
    };
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > bytes.size())
        return false;
    QByteArray old(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < old.size()) {
        const ssize_t n = ::pread(file.get(), old.data() + got, size_t(old.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    if (!bytes.startsWith(old))
        return false;
    const bool written = writeAll(file.get(), bytes.sliced(old.size()), off_t(old.size())) &&
                         (durability == Durability::Cached || ::fsync(file.get()) == 0);
    if (!written) {
        if (::ftruncate(file.get(), off_t(old.size())) == 0)
            ::fsync(file.get());
        return false;
    }
    return file.close();
}

QByteArray newFileName(QByteArrayView fileName)
{
    return unfinishedWriteName(fileName, QRandomGenerator::global()->generate());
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
    const QByteArray raw = QFile::encodeName(path);
    Fd file(::open(raw.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st
    {
    };
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileSnapshot snapshot;
    snapshot.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        snapshot.bytes.append(buffer, qsizetype(n));
    }
    return snapshot;
}

NewFile createNewFile(const QString& path, QByteArrayView bytes, qint64 modifiedNs,
                      Durability durability)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(target.constData(), &st) == 0)
        return NewFile::Exists;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray temporary =
        target.first(slash + 1) + newFileName(QByteArrayView(target).sliced(slash + 1));
    Fd file(
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return NewFile::Failed;
    const timespec times[2] = {
        {0, UTIME_OMIT}, {time_t(modifiedNs / 1'000'000'000), long(modifiedNs % 1'000'000'000)}};
    const bool complete = writeAll(file.get(), bytes, 0) && ::futimens(file.get(), times) == 0 &&
                          (durability == Durability::Cached || ::fsync(file.get()) == 0) &&
                          file.close();
    if (!complete) {
        ::unlink(temporary.constData());
        return NewFile::Failed;
    }
    // link() refuses an existing name, so a copy made meanwhile is never replaced. File
    // systems without links (a FAT stick) get a rename after a last look at the name.
    NewFile result = NewFile::Created;
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
    } else if (errno == EEXIST) {
        result = NewFile::Exists;
    } else if (::lstat(target.constData(), &st) == 0) {
        result = NewFile::Exists;
    } else if (::rename(temporary.constData(), target.constData()) != 0) {
        result = NewFile::Failed;
    }
    if (result != NewFile::Created) {
        ::unlink(temporary.constData());
        return result;
    }
    if (durability == Durability::Synced)
        syncFolderOf(target);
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
    const Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::syncfs(dir.get()) == 0 && ::fsync(dir.get()) == 0;
}

bool isMarkedReadOnly(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink())
        return false;
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                              | QFileDevice::WriteOther;
    return (info.permissions() & anyWrite) == 0;
}

bool isSymlink(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool writeWholeFile(const QString& path, QByteArrayView bytes, Durability durability)
{
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty())
        return false;
    struct stat old
    {
    };
    const bool exists = ::lstat(target.constData(), &old) == 0;
    const bool regular = exists && S_ISREG(old.st_mode);
    if (exists && !regular && !S_ISLNK(old.st_mode))
        return false; // a folder or a device in the file's place
    if (regular && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;

    // The new file sits beside the old one, so that the rename stays within one file system.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.first(slash + 1);
    const QByteArray base = target.sliced(slash + 1);
    const mode_t mode = regular ? (old.st_mode & 07777) : 0666;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder + newFileName(base);
        // O_EXCL with O_NOFOLLOW: a link planted under the temporary name is never followed.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const bool folderRefuses = errno == EACCES || errno == EPERM || errno == EROFS;
        return folderRefuses && regular && appendInPlace(target, bytes, durability);
    }
    Fd file(fd);
    // The creation mode passed the umask; an existing file keeps its own permissions.
    if (regular)
        ::fchmod(fd, mode);
    const bool complete = writeAll(fd, bytes, 0) &&
                          (durability == Durability::Cached || ::fsync(fd) == 0) && file.close();
    // The folder is not synced after the rename: that doubled the cost of a Stop's write
    // (a second journal commit, 12 ms instead of 8 at the median on a busy disk, 87 instead of
    // 24 at worst). Until the journal commits the rename, a power cut brings back the previous
    // version of the file, whole; any later synced write commits it.
    if (!complete || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace pd
