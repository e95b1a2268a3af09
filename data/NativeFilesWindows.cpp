/*
 * Carries out the native file calls on Windows with the wide Win32 API. Raw paths are UTF-8 and
 * are turned into wide strings at each call. Each handle stays in the local Handle guard until it
 * is handed to a ReadFile or FileLock, which keep it as a qintptr and close it in their
 * destructors. Reads and writes pass an explicit position in an OVERLAPPED on a synchronous
 * handle, in chunks a DWORD can count. Reparse points are opened as themselves through
 * FILE_FLAG_OPEN_REPARSE_POINT unless following is asked for, and durability comes from
 * FlushFileBuffers and MOVEFILE_WRITE_THROUGH.
 */
#include "data/NativeFiles.h"

#include <QDir>

#include <windows.h>

#include <limits>
#include <string>
#include <utility>

namespace pd::native {

namespace {

// FILETIME counts 100-nanosecond steps from 1601.
constexpr qint64 kUnixEpochIn1601 = 116444736000000000LL;

// Raw paths here are UTF-8 (see rawPath), so decoding them gives back the wide name the system
// uses.
std::wstring wide(const QByteArray& path)
{
    return QString::fromUtf8(path).toStdWString();
}

// Joins the two halves into a count of 100-ns ticks, moves its origin from 1601 to 1970 and scales
// it to nanoseconds. For example, kUnixEpochIn1601 + 10 ticks gives 1000 ns.
qint64 nanoseconds(const FILETIME& t)
{
    const qint64 ticks = qint64((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    return (ticks - kUnixEpochIn1601) * 100;
}

FILETIME fileTimeOf(qint64 ns)
{
    // The reverse of nanoseconds, which drops anything below 100 ns. For example, 1250 ns becomes
    // 12 ticks after the epoch, and reading it back gives 1200.
    const quint64 ticks = quint64(ns / 100 + kUnixEpochIn1601);
    return FILETIME{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
}

// Closes a handle when it goes out of scope, unless released.
class Handle final
{
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle()
    {
        if (valid())
            ::CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, while other calls use null; both
    // count as no handle.
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE get() const { return m_h; }
    HANDLE release() { return std::exchange(m_h, INVALID_HANDLE_VALUE); }
    // release runs first, so the destructor never closes the handle again, whatever CloseHandle
    // returns.
    bool close() { return ::CloseHandle(release()) != 0; }

private:
    HANDLE m_h;
};

// Lets others read, write, delete or rename a file this code holds open, so a look at a file never
// blocks another program or a later rename.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Each WriteFile takes its position from the OVERLAPPED, so the handle's file pointer plays no
// part. Chunks are capped at 1 GiB so that the count fits a DWORD. A write of 0 bytes is a failure
// rather than an endless loop.
bool writeAll(HANDLE h, QByteArrayView bytes, qint64 offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at{};
        const quint64 position = quint64(offset + done);
        at.Offset = DWORD(position & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(position >> 32);
        const DWORD chunk = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data() + done, chunk, &written, &at) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

// UTF-8 holds every character of a Windows name, and pathOf reverses this conversion.
QByteArray rawPath(const QString& path)
{
    return path.toUtf8();
}

QString pathOf(QByteArrayView raw)
{
    return QString::fromUtf8(raw);
}

namespace {

// The path in the system's code page, or empty where the code page lacks a character of it.
QByteArray inCodePage(const std::wstring& path)
{
    if (path.empty())
        return {};
    // With WC_NO_BEST_FIT_CHARS, lossy is set for any character that has no exact code-page form.
    // Such a path is rejected rather than being turned into a look-alike or '?', which could name
    // another file.
    BOOL lossy = FALSE;
    // The first call, with no buffer, only measures the size needed.
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(),
                                           int(path.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), int(path.size()), bytes.data(),
                          size, nullptr, &lossy);
    return lossy ? QByteArray() : bytes;
}

} // namespace

// Tries the full path in the code page first, then its 8.3 short form. A volume that keeps no
// short names gives back the long name, which fails the code-page check again and leaves the
// result empty.
QByteArray narrowPath(const QString& path)
{
    const std::wstring full = QDir::toNativeSeparators(path).toStdWString();
    if (QByteArray bytes = inCodePage(full); !bytes.isEmpty())
        return bytes;
    // The first call returns the length needed, including the terminating null, and the second
    // returns the length written without it. A result of size or more means the path changed
    // between the two calls.
    const DWORD size = ::GetShortPathNameW(full.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring shortPath(size, L'\0');
    const DWORD written = ::GetShortPathNameW(full.c_str(), shortPath.data(), size);
    if (written == 0 || written >= size)
        return {};
    shortPath.resize(written);
    return inCodePage(shortPath);
}

Status statusOf(const QByteArray& path, bool followLinks)
{
    Status status;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all. FILE_READ_ATTRIBUTES with
    // kShareAll lets the call succeed on files that others hold open.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const Handle h(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                 OPEN_EXISTING, flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valid() || !::GetFileInformationByHandle(h.get(), &info))
        return status;
    const DWORD a = info.dwFileAttributes;
    // A reparse point counts as a Link only when links are not followed. GetFileType tells disk
    // files from pipes and devices, which become Other.
    status.kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) && !followLinks ? Kind::Link
                  : (a & FILE_ATTRIBUTE_DIRECTORY)                   ? Kind::Folder
                  : ::GetFileType(h.get()) == FILE_TYPE_DISK         ? Kind::Regular
                                                                     : Kind::Other;
    status.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    status.modifiedNs = nanoseconds(info.ftLastWriteTime);
    status.readOnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
    // Mixes the volume serial number into the file index, so one value tells apart files on
    // different volumes.
    status.identity = (quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
                      (quint64(info.dwVolumeSerialNumber) * 0x9E3779B97F4A7C15ULL);
    return status;
}

// Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open. GetFileType refuses pipes and
// devices, and the attribute check refuses a reparse point opened as itself.
std::optional<ReadFile> ReadFile::open(const QByteArray& path, bool followLinks)
{
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    Handle h(::CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valid() || ::GetFileType(h.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(h.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return std::nullopt;
    ReadFile file;
    file.m_size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    file.m_modifiedNs = nanoseconds(info.ftLastWriteTime);
    // From here on, the ReadFile owns the handle and its destructor closes it.
    file.m_handle = reinterpret_cast<qintptr>(h.release());
    return file;
}

// Leaves -1 in the moved-from object, so only one of the two closes the handle.
ReadFile::ReadFile(ReadFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_size(other.m_size),
      m_modifiedNs(other.m_modifiedNs)
{
}

ReadFile::~ReadFile()
{
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

// Reads at the offset in chunks of at most 1 GiB. A read that returns 0 bytes, meaning the end of
// the file came before size, is a failure.
bool ReadFile::readAt(qint64 offset, char* data, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        OVERLAPPED at{};
        const quint64 position = quint64(offset + done);
        at.Offset = DWORD(position & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(position >> 32);
        DWORD got = 0;
        const DWORD chunk = DWORD(qMin<qint64>(size - done, 1 << 30));
        if (!::ReadFile(reinterpret_cast<HANDLE>(m_handle), data + done, chunk, &got, &at) ||
            got == 0)
            return false;
        done += got;
    }
    return true;
}

// The buffer is sized to the bound at the start and cut back to what was read, so a file that
// shrank gives its shorter content. ERROR_HANDLE_EOF from a read at the end is that case rather
// than an error. Chunks are 1 MiB.
std::optional<QByteArray> ReadFile::readUpTo(qint64 limit) const
{
    const qint64 want = qMin(limit >= 0 ? limit : std::numeric_limits<qint64>::max(), m_size);
    QByteArray bytes(qsizetype(want), Qt::Uninitialized);
    qint64 done = 0;
    while (done < want) {
        OVERLAPPED at{};
        at.Offset = DWORD(quint64(done) & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(quint64(done) >> 32);
        DWORD got = 0;
        const DWORD chunk = DWORD(qMin<qint64>(want - done, 1 << 20));
        if (!::ReadFile(reinterpret_cast<HANDLE>(m_handle), bytes.data() + done, chunk, &got,
                        &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

Created writeNewFile(const QByteArray& path, QByteArrayView bytes, bool sync, qint64 modifiedNs,
                     const Status*)
{
    const std::wstring name = wide(path);
    // Share mode 0 keeps others from opening the file until it is complete. CREATE_NEW fails on
    // any name that is already taken.
    Handle h(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return Created::Exists;
        return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? Created::Refused
                                                                            : Created::Failed;
    }
    bool complete = writeAll(h.get(), bytes, 0);
    if (complete && modifiedNs >= 0) {
        const FILETIME t = fileTimeOf(modifiedNs);
        // Only the last-write time is set; the null pointers leave the creation and access times
        // as they are.
        complete = ::SetFileTime(h.get(), nullptr, nullptr, &t) != 0;
    }
    complete = complete && (!sync || ::FlushFileBuffers(h.get())) && h.close();
    // After a successful h.close() the handle is no longer valid, so it is closed here only when
    // an earlier step failed. The handle must be closed before DeleteFileW, because the file was
    // opened without delete sharing.
    if (!complete) {
        if (h.valid())
            h.close();
        ::DeleteFileW(name.c_str());
        return Created::Failed;
    }
    return Created::Yes;
}

// MOVEFILE_REPLACE_EXISTING overwrites the target name, and MOVEFILE_WRITE_THROUGH returns only
// once the move is on the disk, which is why syncFolder has nothing to do here.
bool replaceWith(const QByteArray& from, const QByteArray& to)
{
    return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool addName(const QByteArray& from, const QByteArray& to, bool* exists)
{
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    *exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    return false;
}

bool removeFile(const QByteArray& path)
{
    return ::DeleteFileW(wide(path).c_str()) != 0;
}

bool writeAtEnd(const QByteArray& path, qint64 offset, QByteArrayView bytes, bool sync)
{
    // FILE_SHARE_READ alone keeps others from writing while the bytes go in. A reparse point
    // opened as itself is refused by the attribute check, along with folders.
    const Handle h(::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valid() || !::GetFileInformationByHandle(h.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    if (writeAll(h.get(), bytes, offset) && (!sync || ::FlushFileBuffers(h.get())))
        return true;
    // On failure the end of the file is set back at offset, and that cut is flushed.
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (::SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h.get()))
        ::FlushFileBuffers(h.get());
    return false;
}

bool syncFolder(const QByteArray&)
{
    // Renames are made with MOVEFILE_WRITE_THROUGH: they are on the disk when they return.
    return true;
}

bool syncFileSystemOf(const QByteArray& folder)
{
    // Flushing a whole volume takes an administrator; the folder's files are flushed one by
    // one instead (name cards: a few hundred milliseconds for a thousand).
    bool all = true;
    for (const FolderFile& file : regularFilesOf(folder)) {
        const Handle h(::CreateFileW(wide(folder + '/' + file.name).c_str(), GENERIC_WRITE,
                                     kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
        // all comes last so that a failed file does not stop the flushing of the files after it.
        all = h.valid() && ::FlushFileBuffers(h.get()) && all;
    }
    return all;
}

QList<FolderFile> regularFilesOf(const QByteArray& folder)
{
    QList<FolderFile> files;
    WIN32_FIND_DATAW found{};
    // FindExInfoBasic leaves out short names, and FIND_FIRST_EX_LARGE_FETCH fetches more entries
    // per call. Entries are turned into UTF-8 so that they match rawPath.
    const HANDLE search =
        ::FindFirstFileExW(wide(folder + "/*").c_str(), FindExInfoBasic, &found,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        // Skipping folders also drops "." and "..".
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        files.append({QString::fromWCharArray(found.cFileName).toUtf8(),
                      qint64((quint64(found.nFileSizeHigh) << 32) | found.nFileSizeLow)});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return files;
}

FileLock::Outcome FileLock::take(const QByteArray& path, bool* existed)
{
    const std::wstring name = wide(path);
    *existed = ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    Handle h(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!h.valid())
        return Outcome::Unavailable;
    OVERLAPPED whole{};
    // Locks one byte at offset 0. Every take locks that same byte, so it is enough to exclude
    // another taker. With LOCKFILE_FAIL_IMMEDIATELY a held lock fails at once with
    // ERROR_LOCK_VIOLATION.
    if (!::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &whole))
        return ::GetLastError() == ERROR_LOCK_VIOLATION ? Outcome::HeldByAnother
                                                        : Outcome::Unavailable;
    m_handle = reinterpret_cast<qintptr>(h.release());
    return Outcome::Taken;
}

void FileLock::removeAndRelease(const QByteArray& path)
{
    if (m_handle == -1)
        return;
    // Opened with FILE_SHARE_DELETE: the file goes when the handle closes.
    ::DeleteFileW(wide(path).c_str());
    ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(m_handle, -1)));
}

bool FileLock::holdsFileAt(const QByteArray& path) const
{
    if (m_handle == -1)
        return false;
    const Handle named(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named.valid())
        return false;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    // When either cannot be told, the lock is taken to hold: a second lock on the same
    // file would only fail.
    if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(m_handle), &a) ||
        !::GetFileInformationByHandle(named.get(), &b))
        return true;
    // The same volume and the same file index mean the same file. A file deleted or replaced under
    // the path gives another index, or fails to open above.
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

FileLock::~FileLock()
{
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

void touch(const QByteArray& path)
{
    // The holder then brings its window forward: Windows lets a process take the foreground
    // only when the one in front allows it.
    ::AllowSetForegroundWindow(ASFW_ANY);
    // SetFileTime needs no more than FILE_WRITE_ATTRIBUTES, and kShareAll lets the touch work
    // while the holder keeps the file open. The null pointers change only the last-write time.
    const Handle h(::CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid())
        return;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ::SetFileTime(h.get(), nullptr, nullptr, &now);
}

} // namespace pd::native
