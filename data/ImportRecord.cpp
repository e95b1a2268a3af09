/*
 * Keeps two hidden tab-separated files in the event folder and one CSV table beside them. The
 * import record lists each card an import made, with its size and SHA-256; undoLastImport deletes
 * only the cards whose bytes still match, then drops the record. The roster details are merged by
 * nameKey. addRosterDetails rewrites the hidden details file and then the table, and
 * readRosterDetails lays the table's columns and takesPart over the hidden file's number and
 * department. Every write goes through writeWholeFile, so each file is replaced whole.
 */
#include "data/ImportRecord.h"

#include "data/FileIo.h"
#include "data/NativeFiles.h"
#include "data/Roster.h"
#include "data/Text.h"

#include <QCryptographicHash>
#include <QFile>

namespace pd {

namespace {

const QString kRecordName = QStringLiteral("/.roster-import");
const QByteArray kFirstLine = "PrizeDraw name cards 1";
const QString kDetailsName = QStringLiteral("/.roster-people");
const QByteArray kDetailsFirstLine = "PrizeDraw roster people 1";

// A field of a line of tabs: one line, no tab.
QByteArray fieldOf(const QString& text)
{
    // A tab left in a field would give its line more than three fields, and the readers skip such
    // a line.
    return singleLine(text).replace(u'\t', u' ').toUtf8();
}

// A cell of the participants table: quoted where it holds a comma, a quote or a line break,
// and kept from being a formula when Excel opens the table (a roster cell "=…" stays text).
QString csvCell(const QString& text)
{
    QString cell = singleLine(text);
    // Example: "=SUM(A1)" is written as "'=SUM(A1)", and "-5" as "'-5".
    if (!cell.isEmpty() && QStringView(u"=+-@").contains(cell.front()))
        cell.prepend(u'\'');
    // Inner quotes are doubled inside the wrapping quotes: a"b becomes "a""b".
    if (cell.contains(u',') || cell.contains(u'"') || cell.startsWith(u' ') || cell.endsWith(u' '))
        cell = u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return cell;
}

// A cell as the table holds it, without what keeps it from being a formula.
QString cellOfTable(const QString& cell)
{
    // Undoes csvCell's guard: "'=SUM(A1)" reads back as "=SUM(A1)", while "'" alone or "'x" stays
    // as it is.
    if (cell.size() > 1 && cell.front() == u'\'' && QStringView(u"=+-@").contains(cell.at(1)))
        return cell.sliced(1);
    return cell;
}

} // namespace

RecordedCard recordOfCard(const QString& fileName, QByteArrayView bytes)
{
    // Size and hash come from the same bytes, so == on two records compares name, length and
    // content at once.
    return {fileName, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

bool writeImportRecord(const QString& eventFolder, const QList<RecordedCard>& cards)
{
    // Every line ends in a line feed, so the text ends with an empty line that readImportRecord
    // skips for not having three fields.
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
    // A missing file gives empty bytes, and splitting them still yields one empty line, so first()
    // always has an element; the version check then fails and no cards are returned.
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
        // The check of 32 bytes below (one SHA-256) rejects a hash cut short or damaged.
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
        // readRegularFile does not follow a symbolic link, so a link under a card's name is
        // counted as kept and never deleted.
        const std::optional<FileSnapshot> file = readRegularFile(path);
        if (!file) {
            // A name with something behind it that is not a readable regular file (a folder, a
            // link) is kept; only a name with nothing behind it counts as gone.
            if (QFile::exists(path) || isSymlink(path))
                ++undone.kept;
            else
                ++undone.gone;
            continue;
        }
        // A photo put under the card's name has another size or hash and stays.
        if (recordOfCard(card.fileName, file->bytes) == card &&
            native::removeFile(native::rawPath(path)))
            ++undone.removed;
        else
            ++undone.kept;
    }
    // A single sync commits all deletions, and none is made when nothing was deleted.
    if (undone.removed > 0)
        syncFileSystemOf(photoFolder);
    // The record is dropped whatever happened to the cards, so a second undo finds no record and
    // touches no file.
    QFile::remove(eventFolder + kRecordName);
    return undone;
}

QHash<QString, PersonDetails> readRosterDetails(const QString& eventFolder)
{
    QHash<QString, PersonDetails> people;
    const QList<QByteArray> lines = readWholeFile(eventFolder + kDetailsName).split('\n');
    if (lines.first() == kDetailsFirstLine) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split('\t');
            if (fields.size() != 3 || fields[0].isEmpty())
                continue;
            people.insert(nameKey(QString::fromUtf8(fields[0])),
                          {QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2])});
        }
    }
    // The participants table adds every column and who takes no part.
    for (const auto& [name, row] : readParticipantsTable(eventFolder)) {
        // operator[] makes an entry with empty number and department for a person only the table
        // names.
        PersonDetails& details = people[nameKey(name)];
        details.columns = row.columns;
        details.takesPart = row.takesPart;
    }
    return people;
}

bool addRosterDetails(const QString& eventFolder,
                      const QList<std::pair<QString, PersonDetails>>& people)
{
    if (people.isEmpty())
        return true;
    // The names as written before, so that the file stays readable; keyed as the draw
    // compares names.
    QHash<QString, std::pair<QString, PersonDetails>> all;
    QStringList order;
    const QList<QByteArray> lines = readWholeFile(eventFolder + kDetailsName).split('\n');
    if (lines.first() == kDetailsFirstLine) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split('\t');
            if (fields.size() != 3 || fields[0].isEmpty())
                continue;
            const QString name = QString::fromUtf8(fields[0]);
            // order holds each key once, at its first line; a repeated name overwrites the entry
            // but keeps that place.
            if (!all.contains(nameKey(name)))
                order.append(nameKey(name));
            all.insert(nameKey(name),
                       {name, {QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2])}});
        }
    }
    // New people overwrite existing entries in place or are appended, so a later import wins
    // without reordering the file.
    for (const auto& [name, details] : people) {
        if (!all.contains(nameKey(name)))
            order.append(nameKey(name));
        all.insert(nameKey(name), {name, details});
    }
    QByteArray text = kDetailsFirstLine + '\n';
    for (const QString& key : std::as_const(order)) {
        const auto& [name, details] = all.value(key);
        text += fieldOf(name) + '\t' + fieldOf(details.number) + '\t' +
                fieldOf(details.department) + '\n';
    }
    // The table is rewritten only after the hidden file was; if that write fails, the table stays
    // as it was and false is returned.
    return writeWholeFile(eventFolder + kDetailsName, text) &&
           addToParticipantsTable(eventFolder, people);
}

QList<std::pair<QString, PersonDetails>> readParticipantsTable(const QString& eventFolder)
{
    QList<std::pair<QString, PersonDetails>> rows;
    const QByteArray bytes =
        readWholeFile(eventFolder + u'/' + QString::fromUtf16(kParticipantsTableName));
    if (bytes.isEmpty())
        return rows;
    const Roster table = rosterOfBytes(bytes, RosterFormat::Text);
    // The name's column is the first one, as the table is written.
    for (const RosterPerson& person : table.people) {
        PersonDetails details;
        // Column 0 holds the name, so details start at column 1; cells missing from a short row
        // are left out.
        for (qsizetype c = 1; c < table.columns.size() && c < person.cells.size(); ++c)
            details.columns.append({table.columns.at(c), cellOfTable(person.cells.at(c))});
        details.takesPart = person.takesPart;
        rows.append({cellOfTable(person.name), details});
    }
    return rows;
}

bool addToParticipantsTable(const QString& eventFolder,
                            const QList<std::pair<QString, PersonDetails>>& people)
{
    QList<std::pair<QString, PersonDetails>> rows = readParticipantsTable(eventFolder);
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < rows.size(); ++i)
        at.insert(nameKey(rows.at(i).first), i);
    for (const auto& person : people) {
        const QString key = nameKey(person.first);
        if (at.contains(key)) {
            // A row with the same key is replaced whole, its name's spelling included, and keeps
            // its position.
            rows[at.value(key)] = person;
        } else {
            at.insert(key, rows.size());
            rows.append(person);
        }
    }
    // The columns of every roster imported, in the order they were first seen.
    QStringList columns;
    for (const auto& [name, details] : std::as_const(rows)) {
        for (const auto& [label, value] : details.columns) {
            if (!columns.contains(label))
                columns.append(label);
        }
    }
    // The header lists every label seen. A person without a label gets an empty cell, and a person
    // with one label twice gets its last value.
    QString text = QStringLiteral("姓名");
    for (const QString& label : std::as_const(columns))
        text += u',' + csvCell(label);
    text += QStringLiteral("\r\n");
    for (const auto& [name, details] : std::as_const(rows)) {
        QString line = csvCell(name);
        for (const QString& label : std::as_const(columns)) {
            QString value;
            for (const auto& [l, v] : details.columns) {
                if (l == label)
                    value = v;
            }
            line += u',' + csvCell(value);
        }
        text += line + QStringLiteral("\r\n");
    }
    return writeWholeFile(eventFolder + u'/' + QString::fromUtf16(kParticipantsTableName),
                          "\xEF\xBB\xBF" + text.toUtf8());
}

} // namespace pd
