/*
 * Sorts a photo folder's files for a roster import. Photo files that are empty or a name card cut
 * short go to unfinished; other photo files go to photoNames; pictures of other kinds go to
 * unusedPictures. scanPhotoFolder lists the folder by raw bytes and names each photo as
 * PhotoCatalogue does. It asks holdsNoPhotoYet only about file names that are valid UTF-8, and
 * holdsNoPhotoYet compares the file's first bytes with nameCardHead.
 */
#include "data/PhotoFolderScan.h"

#include "data/NativeFiles.h"
#include "data/PhotoCatalogue.h"
#include "data/Text.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace pd {

namespace {

// Cards are some 100 KB; a larger file is someone's photo and is not opened to look.
constexpr qint64 kLargestNameCard = 4LL * 1024 * 1024;

bool holdsNoPhotoYet(const QByteArray& path)
{
    const std::optional<native::ReadFile> file = native::ReadFile::open(path);
    if (!file)
        return false;
    if (file->size() == 0)
        return true;
    if (file->size() > kLargestNameCard)
        return false;
    static const QByteArray head = nameCardHead();
    // Reads only as many bytes as both the head and the file have, so a file shorter than the head
    // is compared with the head's start.
    QByteArray start(qMin<qsizetype>(head.size(), qsizetype(file->size())), Qt::Uninitialized);
    if (!file->readAt(0, start.data(), start.size()) || !head.startsWith(start))
        return false;
    // The file stops inside the head itself, so it is a card cut short.
    if (start.size() < head.size())
        return true;
    char end[2];
    // A whole head without the JPEG end marker FF D9 as its last two bytes, or with those bytes
    // unreadable, is a card whose write stopped early.
    return !file->readAt(file->size() - 2, end, 2) || end[0] != '\xFF' || end[1] != '\xD9';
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
    // Counts no extension unless a dot exists and something comes before it.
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
    // The segment length counts its two length bytes plus the mark, high byte first: a 19-byte
    // mark gives 21, written as 0x00 0x15.
    const int length = int(mark.size()) + 2;
    head.append(char(length >> 8));
    head.append(char(length & 0xFF));
    head.append(mark);
    return head;
}

PhotoFolderScan scanPhotoFolder(const QString& folder)
{
    PhotoFolderScan scan;
    const QByteArray raw = native::rawPath(folder);
    for (const native::FolderFile& file : native::regularFilesOf(raw)) {
        const QByteArrayView fileRaw(file.name);
        if (fileRaw.startsWith('.') || fileRaw.contains('\r') || fileRaw.contains('\n'))
            continue;
        const QString fileName = fromUtf8OrLocal8(fileRaw);
        if (!PhotoCatalogue::isPhotoFileName(fileRaw)) {
            if (isUnusedPicture(fileRaw))
                scan.unusedPictures.append(fileName);
            continue;
        }
        const QString name = entryName(PhotoCatalogue::nameOfPhotoFile(fileName));
        if (name.isEmpty())
            continue;
        // Only a name this program can write again is made again; a file whose name is not
        // UTF-8 stays a photo.
        if (isValidUtf8(fileRaw) && holdsNoPhotoYet(raw + '/' + file.name))
            scan.unfinished.insert(nameKey(name), fileName);
        else
            scan.photoNames.append(name);
    }
    // Only the unused pictures are sorted; photoNames keep the folder's own order.
    std::sort(scan.unusedPictures.begin(), scan.unusedPictures.end());
    return scan;
}

bool holdsNoPhotoYet(const QString& path)
{
    return holdsNoPhotoYet(native::rawPath(path));
}

} // namespace pd
