/*
 * Decides whether a folder is temporary by comparing paths as lists of case-folded folder names
 * rather than as text. Each temporary folder is split the same way, and the folder counts when its
 * list starts with the temporary's list; failing that, its names are searched for a zip's
 * extraction folder. For example, "C:\Users\A\AppData\Local\Temp\Temp1_x.zip\prize" gives c:,
 * users, a, appdata, local, temp, temp1_x.zip, prize.
 */
#include "data/TemporaryFolder.h"

#include <QRegularExpression>

namespace pd {

namespace {

// The folder names of a path from its root, in case-folded form; "." and ".." resolved.
QStringList segmentsOf(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The long-path prefix "\\?\" names the same folder.
    if (text.startsWith(QLatin1String("//?/")))
        text.remove(0, 4);
    QStringList segments;
    for (const QString& segment : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // A ".." above the root is dropped, so "C:\..\x" gives c:, x.
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        // Windows drops trailing dots and blanks from a name.
        QString name = segment.toCaseFolded();
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        segments << name;
    }
    return segments;
}

bool startsWithSegments(const QStringList& path, const QStringList& prefix)
{
    if (prefix.size() > path.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (path[i] != prefix[i])
            return false;
    }
    return true;
}

bool isZipExtraction(const QStringList& segments)
{
    // Names are already case-folded, so the lower-case pattern also matches Explorer's "Temp1_".
    static const QRegularExpression explorerFolder(QStringLiteral("^temp\\d+_.+\\.zip$"));
    bool belowTemp = false;
    for (const QString& segment : segments) {
        if (segment.endsWith(QLatin1String(".zip")) &&
            (belowTemp || explorerFolder.match(segment).hasMatch()))
            return true;
        if (segment == QLatin1String("temp"))
            belowTemp = true;
    }
    return false;
}

} // namespace

bool isInTemporaryFolder(const QString& folder, const QStringList& temporaryFolders)
{
    const QStringList segments = segmentsOf(folder);
    for (const QString& temporary : temporaryFolders) {
        const QStringList prefix = segmentsOf(temporary);
        // A drive root such as "C:\" gives the single name "c:" and is skipped.
        if (prefix.size() >= 2 && startsWithSegments(segments, prefix))
            return true;
    }
    return isZipExtraction(segments);
}

} // namespace pd
