#include "data/PrizePictureFinder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace pd {

namespace {
// The event folder may be a big folder (a desktop, a USB stick's root): the search looks at
// this many entries at most and never follows links to other folders.
constexpr int kMostEntries = 20000;

// The file of that name in the folder, whatever its letter case; the name is compared as it
// is, never read as a wildcard pattern.
QString fileIn(const QDir& dir, const QString& fileName)
{
    for (const QString& entry : dir.entryList(QDir::Files, QDir::Name))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}
} // namespace

PrizePictureFinder::PrizePictureFinder(QString eventFolder) : m_eventFolder(std::move(eventFolder))
{
}

QString PrizePictureFinder::locate(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    if (QFileInfo(stored).isFile())
        return stored;
    if (const auto known = m_standIns.constFind(stored); known != m_standIns.cend())
        return *known;
    const qsizetype cut = qMax(stored.lastIndexOf(u'\\'), stored.lastIndexOf(u'/'));
    const QString fileName = stored.mid(cut + 1);
    const QString found = fileName.isEmpty() ? QString() : search(fileName);
    m_standIns.insert(stored, found);
    return found;
}

QString PrizePictureFinder::search(const QString& fileName) const
{
    const QDir event(m_eventFolder);
    // The event folder itself first, whatever the letter case of the name.
    if (const QString here = fileIn(event, fileName); !here.isEmpty())
        return here;

    const QString photos = QFileInfo(event.filePath(QStringLiteral("photo"))).absoluteFilePath();
    QDirIterator it(m_eventFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    QStringList folders;
    int seen = 0;
    while (it.hasNext() && ++seen <= kMostEntries) {
        const QString folder = QFileInfo(it.next()).absoluteFilePath();
        if (folder == photos || folder.startsWith(photos + u'/'))
            continue;
        folders << folder;
    }
    // Shallow folders before deep ones, then by name, so the same folder always gives the
    // same picture.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        const auto depthA = a.count(u'/');
        const auto depthB = b.count(u'/');
        return depthA != depthB ? depthA < depthB : a < b;
    });
    for (const QString& folder : folders) {
        if (const QString found = fileIn(QDir(folder), fileName); !found.isEmpty())
            return found;
    }
    return {};
}

} // namespace pd
