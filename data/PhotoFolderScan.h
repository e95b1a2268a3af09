// The photo folder as a roster import sees it: whose photos are there, which files only look
// like photos (an empty file, a name card cut short by a power cut during an import) and
// which pictures the draw does not use.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace pd {

// The first bytes of every name card: the JPEG start marker and a comment segment naming the
// card, so that a card cut short is known as one and made again.
QByteArray nameCardHead();

struct PhotoFolderScan
{
    // The names of the photos, as the pool lists them.
    QStringList photoNames;
    // Files named as photos that hold no photo yet, by the key (nameKey) of their name.
    QHash<QString, QString> unfinished;
    // Pictures the draw does not use (.png, .heic, ...), by file name.
    QStringList unusedPictures;
};

PhotoFolderScan scanPhotoFolder(const QString& folder);

// The file is empty, or a name card of this program whose bytes stop before its end. A photo
// from anywhere else is a photo, however damaged.
bool holdsNoPhotoYet(const QString& path);

} // namespace pd
