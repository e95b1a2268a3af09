#include "data/PhotoCatalogue.h"

#include "data/FileIo.h"
#include "data/NativeFiles.h"
#include "data/Text.h"
#include "platform/Platform.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <optional>
#include <utility>

namespace pd {

namespace {

// A photo is a ".jpg" file, in any letter case, and a ".jpeg" one: cameras and phones
// write both, and to the operator they are the same kind of photo.
bool isPhotoFileName(QByteArrayView fileName)
{
    const auto endsWith = [fileName](QByteArrayView extension) {
        if (fileName.size() < extension.size())
            return false;
        const QByteArrayView tail = fileName.last(extension.size());
        for (qsizetype i = 0; i < tail.size(); ++i) {
            if ((tail[i] | 0x20) != extension[i])
                return false;
        }
        return true;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}

// File names on disk are UTF-8, except those unpacked from archives made on Windows,
// which keep their GBK bytes (read as GB18030).
bool isValidUtf8(QByteArrayView raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8.decode(raw);
    return !utf8.hasError();
}

// Reads a regular file by its raw path, following a link (a photo may be one). A pipe that
// carries a photo's name never blocks the draw: it is no regular file.
std::optional<QByteArray> readRegularFile(const QByteArray& rawPath, qint64 maxBytes)
{
    const std::optional<native::ReadFile> file = native::ReadFile::open(rawPath, true);
    if (!file)
        return std::nullopt;
    if (file->size() > kLargestPhotoBytes)
        return QByteArray();
    return file->readUpTo(maxBytes);
}

} // namespace

PhotoCatalogue::PhotoCatalogue(QString runDir) : m_runDir(std::move(runDir)) {}

QString PhotoCatalogue::photoFolder() const
{
    return m_runDir + QStringLiteral("/photo");
}

void PhotoCatalogue::buildPool(QString& poolText)
{
    scanFolder(poolText);
    writeWholeFile(m_runDir + QStringLiteral("/title.txt"), toLocal8(poolText));
}

QStringList PhotoCatalogue::namesInFolder() const
{
    PhotoCatalogue scan(m_runDir);
    QString poolText;
    scan.scanFolder(poolText);
    return poolText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void PhotoCatalogue::scanFolder(QString& poolText)
{
    m_rawPaths.clear();
    // Names whose photo is the file "<name>.jpg" itself (in any letter case).
    QSet<QString> exact;
    const QByteArray folder = native::rawPath(photoFolder());
    // QDir would drop the names that are not valid UTF-8, so the folder is listed by bytes.
    for (const native::FolderFile& file : native::regularFilesOf(folder)) {
        const QByteArrayView raw(file.name);
        // A line break in a file name would add entries of its own to the pool.
        if (!isPhotoFileName(raw) || raw.contains('\r') || raw.contains('\n'))
            continue;
        const QString fileName = fromUtf8OrLocal8(raw);
        // The name as the draw holds it (composed as a spreadsheet writes it, never the
        // results' separator); its photo is found by the file's own bytes below.
        const QString name = entryName(nameOfPhotoFile(fileName));
        // "._张三.jpg" (the resource files some systems leave on sticks) and ".jpg" name
        // nobody: a draw would announce an empty name.
        if (name.isEmpty())
            continue;
        poolText += name;
        poolText += QStringLiteral("\r\n");
        // The photo of "q" is q.jpg (or q.jpeg) when there is one; "q.z.JPG" stands in
        // only without it.
        const bool isExact = fileName.count(u'.') == 1;
        if (!m_rawPaths.contains(name) || (isExact && !exact.contains(name))) {
            m_rawPaths.insert(name, folder + '/' + file.name);
            if (isExact)
                exact.insert(name);
        }
    }
}

bool PhotoCatalogue::isPhotoFileName(QByteArrayView fileName)
{
    return pd::isPhotoFileName(fileName);
}

QString PhotoCatalogue::nameOfPhotoFile(QStringView fileName)
{
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
    const QStringView bare = fileName.sliced(slash + 1);
    const qsizetype dot = bare.indexOf(QLatin1Char('.'));
    return (dot < 0 ? bare : bare.first(dot)).toString();
}

QList<QByteArray> PhotoCatalogue::candidatePaths(QStringView name) const
{
    QList<QByteArray> paths;
    const QString key = name.toString();
    if (const auto found = m_rawPaths.constFind(key); found != m_rawPaths.cend())
        paths.append(found.value());
    // A name that was not listed (a designated winner, a photo added since the build) is
    // looked for under the usual path, in either encoding and any case of the extension.
    if (key.contains(QLatin1Char('/')))
        return paths;
    const QByteArray folder = native::rawPath(photoFolder()) + '/';
    for (const QByteArray& encoded : {key.toUtf8(), toLocal8(key)}) {
        for (int variant = 0; variant < 8; ++variant) {
            QByteArray path = folder + encoded + ".jpg";
            for (int letter = 0; letter < 3; ++letter) {
                if (variant & (1 << letter)) {
                    char& c = path[path.size() - 3 + letter];
                    c = char(c - 'a' + 'A');
                }
            }
            if (!paths.contains(path))
                paths.append(path);
        }
        for (const char* extension : {".jpeg", ".JPEG"}) {
            const QByteArray path = folder + encoded + extension;
            if (!paths.contains(path))
                paths.append(path);
        }
    }
    return paths;
}

QString PhotoCatalogue::photoPathOf(QStringView name) const
{
    for (const QByteArray& path : candidatePaths(name)) {
        if (isValidUtf8(path) && native::ReadFile::open(path, true))
            return native::pathOf(path);
    }
    return photoFolder() + QLatin1Char('/') + name.toString() + QStringLiteral(".jpg");
}

QByteArray PhotoCatalogue::readPhoto(QStringView name, qint64 maxBytes) const
{
    for (const QByteArray& path : candidatePaths(name)) {
        if (std::optional<QByteArray> bytes = readRegularFile(path, maxBytes))
            return *std::move(bytes);
    }
    return {};
}

} // namespace pd
