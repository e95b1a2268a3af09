// A roster of the people at the event, as companies keep it: a workbook (.xlsx) or a text
// table (.csv, .txt) with one column of names, or a header row naming the column of names
// (姓名, 名字, name) and optionally one of departments (部门, department). Only the first
// sheet of a workbook is read.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pd {

// A roster file larger than this is not a roster: it is refused before it is read.
inline constexpr qint64 kLargestRosterBytes = 64LL * 1024 * 1024;

struct RosterPerson
{
    QString name;
    QString department;
    bool operator==(const RosterPerson&) const = default;
};

struct Roster
{
    QList<RosterPerson> people;
    // Rows that hold something but no name (blank rows are not counted).
    int skippedRows = 0;
    // Why the file gives no roster, in words for the operator; empty when it gives one.
    QString problem;
};

// The rows of a text table: cells split at the delimiter the first line uses (tab, comma or
// semicolon; none gives one column), with quoted cells as spreadsheets write them. Bytes in
// UTF-8 (with or without byte-order mark), UTF-16 with its byte-order mark (a spreadsheet's
// "Unicode text"), or GB18030.
QList<QStringList> readTextTable(QByteArrayView bytes);

// The rows of the first sheet of a workbook, its shared and inline strings resolved; a row
// or column the sheet skips is an empty one. Nothing (with ok false) when the bytes are not
// a workbook.
QList<QStringList> readWorkbookTable(QByteArrayView bytes, bool* ok = nullptr);

// The people of a table: the header row decides the columns when it names them, otherwise
// every row's first cell is a name.
Roster rosterOfTable(const QList<QStringList>& rows);

// Reads a roster file of any of the three kinds.
Roster readRoster(const QString& path);

} // namespace pd
