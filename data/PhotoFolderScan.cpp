#include "data/PhotoFolderScan.h"

#include "data/PhotoCatalogue.h"
#include "data/Text.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace pd {

namespace {

// Cards are some 100 KB; a larger file is someone's photo and is not opened to look.
constexpr qint64 kLargestNameCard = 4LL * 1024 * 1024;

struct OpenFile final
{
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool readAt(int fd, char* data, qsizetype size, off_t offset)
{
    qsizetype done = 0;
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

bool holdsNoPhotoYet(int folder, const char* name)
{
    const OpenFile file{::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    const int fd = file.fd;
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_size == 0)
        return true;
    if (st.st_size > kLargestNameCard)
        return false;
    static const QByteArray head = nameCardHead();
    QByteArray start(qMin<qsizetype>(head.size(), qsizetype(st.st_size)), Qt::Uninitialized);
    if (!readAt(fd, start.data(), start.size(), 0) || !head.startsWith(start))
        return false;
    if (start.size() < head.size())
        return true;
    char end[2];
    return !readAt(fd, end, 2, off_t(st.st_size - 2)) || end[0] != '\xFF' || end[1] != '\xD9';
}

bool isValidUtf8(QByteArrayView raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8.decode(raw);
    return !utf8.hasError();
}

bool isUnusedPicture(QByteArrayView fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    if (dot <= 0)
        return false;
    const QByteArray extension = fileName.sliced(dot + 1).toByteArray().toLower();
    for (const char* kind : {"png", "gif", "bmp", "heic", "heif", "webp", "tif", "tiff"}) {
        if (extension == kind)
            return true;
    }
    return false;
}

} // namespace

QByteArray nameCardHead()
{
    static const QByteArray mark = "PrizeDraw name card";
    QByteArray head("\xFF\xD8\xFF\xFE", 4);
    const int length = int(mark.size()) + 2;
    head.append(char(length >> 8));
    head.append(char(length & 0xFF));
    head.append(mark);
    return head;
}

PhotoFolderScan scanPhotoFolder(const QString& folder)
{
    PhotoFolderScan scan;
    DIR* opened = ::opendir(QFile::encodeName(folder).constData());
    if (!opened)
        return scan;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, &::closedir);
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView raw(entry->d_name);
        if (raw.startsWith('.') || raw.contains('\r') || raw.contains('\n'))
            continue;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QString fileName = fromUtf8OrLocal8(raw);
        if (!PhotoCatalogue::isPhotoFileName(raw)) {
            if (isUnusedPicture(raw))
                scan.unusedPictures.append(fileName);
            continue;
        }
        const QString name = entryName(PhotoCatalogue::nameOfPhotoFile(fileName));
        if (name.isEmpty())
            continue;
        // Only a name this program can write again is made again; a file whose name is not
        // UTF-8 stays a photo.
        if (isValidUtf8(raw) && holdsNoPhotoYet(::dirfd(dir.get()), entry->d_name))
            scan.unfinished.insert(nameKey(name), fileName);
        else
            scan.photoNames.append(name);
    }
    std::sort(scan.unusedPictures.begin(), scan.unusedPictures.end());
    return scan;
}

bool holdsNoPhotoYet(const QString& path)
{
    return holdsNoPhotoYet(AT_FDCWD, QFile::encodeName(path).constData());
}

} // namespace pd
