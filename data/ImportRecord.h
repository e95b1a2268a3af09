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
    // Every labelled column of the roster but the name's (label, value), in its order.
    QList<std::pair<QString, QString>> columns = {};
    // False where the roster's 参与 column says 否.
    bool takesPart = true;
    bool operator==(const PersonDetails&) const = default;
};
// The participants table beside the results: every column the imported rosters have, one row
// a person under the name the draw announces, in a text table that Excel opens as it is
// (UTF-8 with a byte-order mark, commas, CR LF).
inline constexpr char16_t kParticipantsTableName[] = u"参加者名单.csv";
// The details of every participant the imported rosters named, by the key (nameKey) of the
// name the draw announces: a small hidden file ".roster-people" in the event folder (UTF-8,
// one line a person: name, staff number and department between tabs) and the participants
// table. A later import adds to them and wins where it names the same person.
bool addRosterDetails(const QString& eventFolder,
                      const QList<std::pair<QString, PersonDetails>>& people);
QHash<QString, PersonDetails> readRosterDetails(const QString& eventFolder);
// The participants table's rows (the name the draw announces, its details), in its order;
// and the rows of these people added to it (replacing a row of the same name).
QList<std::pair<QString, PersonDetails>> readParticipantsTable(const QString& eventFolder);
bool addToParticipantsTable(const QString& eventFolder,
                            const QList<std::pair<QString, PersonDetails>>& people);

} // namespace pd
