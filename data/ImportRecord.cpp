#include "data/ImportRecord.h"

#include "data/FileIo.h"
#include "data/NativeFiles.h"

#include <QCryptographicHash>
#include <QFile>

namespace pd {

namespace {

const QString kRecordName = QStringLiteral("/.roster-import");
const QByteArray kFirstLine = "PrizeDraw name cards 1";

} // namespace

RecordedCard recordOfCard(const QString& fileName, QByteArrayView bytes)
{
    return {fileName, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

bool writeImportRecord(const QString& eventFolder, const QList<RecordedCard>& cards)
{
    QByteArray text = kFirstLine + '\n';
    for (const RecordedCard& card : cards) {
        // Card names hold no line break and no tab: they are cleaned to one line, tabs to
        // blanks.
        text += QByteArray::number(card.size) + '\t' + card.hash.toHex() + '\t' +
                card.fileName.toUtf8() + '\n';
    }
    return writeWholeFile(eventFolder + kRecordName, text);
}

QList<RecordedCard> readImportRecord(const QString& eventFolder)
{
    const QList<QByteArray> lines = readWholeFile(eventFolder + kRecordName).split('\n');
    QList<RecordedCard> cards;
    if (lines.first() != kFirstLine)
        return cards;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const qint64 size = fields[0].toLongLong(&ok);
        const QByteArray hash = QByteArray::fromHex(fields[1]);
        const QString fileName = QString::fromUtf8(fields[2]);
        // Only a file of the photo folder itself is ever named here.
        if (ok && hash.size() == 32 && !fileName.isEmpty() && !fileName.contains(u'/') &&
            !fileName.startsWith(u'.'))
            cards.append({fileName, size, hash});
    }
    return cards;
}

UndoneImport undoLastImport(const QString& eventFolder, const QString& photoFolder)
{
    UndoneImport undone;
    const QList<RecordedCard> cards = readImportRecord(eventFolder);
    undone.recorded = !cards.isEmpty();
    for (const RecordedCard& card : cards) {
        const QString path = photoFolder + u'/' + card.fileName;
        const std::optional<FileSnapshot> file = readRegularFile(path);
        if (!file) {
            if (QFile::exists(path) || isSymlink(path))
                ++undone.kept;
            else
                ++undone.gone;
            continue;
        }
        if (recordOfCard(card.fileName, file->bytes) == card &&
            native::removeFile(native::rawPath(path)))
            ++undone.removed;
        else
            ++undone.kept;
    }
    if (undone.removed > 0)
        syncFileSystemOf(photoFolder);
    QFile::remove(eventFolder + kRecordName);
    return undone;
}

} // namespace pd
