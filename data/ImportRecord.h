// What the last roster import made, so that "撤销上次导入" removes exactly those cards: a
// small hidden file in the event folder, one line per card with its size and hash, so that a
// card changed or replaced since (the operator put a real photo in its place) is left alone.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace pd {

struct RecordedCard
{
    // The card's file name in the photo folder.
    QString fileName;
    qint64 size = 0;
    // SHA-256 of its bytes.
    QByteArray hash;
    bool operator==(const RecordedCard&) const = default;
};

// The record as a card's bytes give it.
RecordedCard recordOfCard(const QString& fileName, QByteArrayView bytes);

// Replaces the record of the last import; returns whether it was written.
bool writeImportRecord(const QString& eventFolder, const QList<RecordedCard>& cards);
// The cards of the last import; empty when there is no record.
QList<RecordedCard> readImportRecord(const QString& eventFolder);

struct UndoneImport
{
    // There was a record with cards in it.
    bool recorded = false;
    int removed = 0;
    // Cards changed or replaced since the import: kept.
    int kept = 0;
    // Cards no longer in the folder.
    int gone = 0;
};

// Removes the cards of the last import that are still as it made them, then the record.
UndoneImport undoLastImport(const QString& eventFolder, const QString& photoFolder);

// What an imported roster says of a participant, for the results workbook (HR matches
// namesakes and cards by it).
struct PersonDetails
{
    QString number;
    QString department;
    bool operator==(const PersonDetails&) const = default;
};
// The details of every participant the imported rosters named, by the key (nameKey) of the
// name the draw announces: a small hidden file ".roster-people" in the event folder (UTF-8,
// one line a person: name, staff number and department between tabs). A later import adds
// to it and wins where it names the same person.
bool addRosterDetails(const QString& eventFolder,
                      const QList<std::pair<QString, PersonDetails>>& people);
QHash<QString, PersonDetails> readRosterDetails(const QString& eventFolder);

} // namespace pd
