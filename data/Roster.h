// A roster of the people at the event, as companies keep it: a workbook (.xlsx) or a text
// table (.csv, .txt) with one column of names, or a header row naming the column of names
// (姓名, 名字, name) and optionally one of departments (部门, department) and one of staff numbers
// (工号, 员工号, 员工编号, employee id). The header may stand
// below a title row or two, as HR exports put it. Only the first sheet of a workbook is read.
// Every labelled column is kept (a prize may be limited to one of its values), and a column
// 参与 (or 是否参与) holding 否 says the person takes no part in the draw.
#pragma once

#include "data/Problem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pd {

// A roster file larger than this is not a roster: it is refused before it is read.
inline constexpr qint64 kLargestRosterBytes = 64LL * 1024 * 1024;
// The rows and non-blank cells a roster may hold together. A million people with a few
// columns each fit; a sheet of millions of formatted rows or a line of millions of cells is
// refused rather than taking the event computer's memory.
inline constexpr qint64 kMostRosterCells = 10'000'000;
// The header row is looked for among this many non-blank rows at the top.
inline constexpr int kHeaderSearchRows = 10;

struct RosterPerson
{
    QString name;
    QString department;
    // The staff number (工号); empty where the roster has none.
    QString number = {};
    // The person's cell in each of the roster's labelled columns (Roster::columns), trimmed.
    QStringList cells = {};
    // False where the roster's 参与 column says 否.
    bool takesPart = true;
    bool operator==(const RosterPerson&) const = default;
};

struct Roster
{
    QList<RosterPerson> people;
    // The header's labels of the columns kept, as written (the name's column included); none
    // for a roster without a header.
    QStringList columns;
    // The name's column among them (-1 without a header).
    qsizetype nameColumn = -1;
    // Rows that hold something but no name (blank rows are not counted).
    int skippedRows = 0;
    // Of those, rows whose name is a formula the file keeps no result of (what many export
    // tools write): a spreadsheet computes it when it opens the file, this program cannot.
    int formulaRows = 0;
    // The reading was stopped by the caller.
    bool cancelled = false;
    // Why the file gives no roster; empty when it gives one.
    Problem problem;
};

enum class RosterFormat { Text, Workbook };

struct RosterReading
{
    // Told of the bytes read so far out of the total now and then; returning false stops
    // the reading (the roster comes back cancelled). Called on the reading thread.
    std::function<bool(qint64 done, qint64 total)> progress;
    qint64 mostCells = kMostRosterCells;
};

// The people of a roster file's bytes. Text: UTF-8 (with or without byte-order mark),
// UTF-16 with its byte-order mark (a spreadsheet's "Unicode text") or GB18030, cells split at
// the delimiter the first line uses (tab, comma or semicolon; none gives one column), quoted
// as spreadsheets write them. Workbook: the first sheet, its shared and inline strings
// resolved.
Roster rosterOfBytes(QByteArrayView bytes, RosterFormat format, const RosterReading& reading = {});

// Reads a roster file of any of the three kinds.
Roster readRoster(const QString& path, const RosterReading& reading = {});

} // namespace pd
