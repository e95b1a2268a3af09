// The photo folder as the name pool: every *.jpg file in "<run dir>/photo" is one
// participant, named by the file name's text before its first ".".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace pd {

// A photo file larger than this is a photo without a picture: it is never read.
inline constexpr qint64 kLargestPhotoBytes = 200LL * 1024 * 1024;

class PhotoCatalogue final
{
public:
    explicit PhotoCatalogue(QString runDir);

    // Appends name + CR LF for every photo file, in the folder's own order, then writes the
    // whole pool text to "<run dir>/title.txt" (a failed write is silent). Also remembers
    // where each name's photo is on disk.
    void buildPool(QString& poolText);

    // The names of the photos in the folder now, as a build would list them; nothing is
    // written and the catalogue is left as it is.
    QStringList namesInFolder() const;

    // The text of a file name before its first "." (after any folder part).
    static QString nameOfPhotoFile(QStringView fileName);
    // A photo is a ".jpg" or ".jpeg" file, in any letter case.
    static bool isPhotoFileName(QByteArrayView fileName);

    // The path of a name's photo: the file found for the name by the last build when Qt can
    // open it by that path, otherwise "<run dir>/photo/" + name + ".jpg" in the letter case
    // found on disk. readPhoto finds photos whose file names are not valid UTF-8 as well.
    QString photoPathOf(QStringView name) const;

    // The bytes of a name's photo, at most maxBytes when given; empty when there is no such
    // file, it cannot be read, it is not a regular file or it is larger than
    // kLargestPhotoBytes.
    QByteArray readPhoto(QStringView name, qint64 maxBytes = -1) const;

    // The handler of the menu item that opens the photo folder for the operator.

    QString photoFolder() const;

private:
    // Appends the entries of the folder's photos to poolText, remembering their paths.
    void scanFolder(QString& poolText);
    QList<QByteArray> candidatePaths(QStringView name) const;

    QString m_runDir;
    // The raw path (file system bytes) of the first photo file of each name.
    QHash<QString, QByteArray> m_rawPaths;
};

} // namespace pd
