// A reader of workbooks (.xlsx, a zip of XML parts): the rows of the first sheet, its shared
// and inline strings resolved, read as the parts unpack and never held whole. Rosters are read
// through it, and so is the results workbook this program writes.
#pragma once

#include "data/Problem.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pd {

// A cell of a table; a row holds only the cells that hold something, so a row whose one
// cell sits far to the right costs one cell, not a thousand.
struct TableCell
{
    // What a cell holds: text, or something with nothing to read in it.
    enum class Kind : char { Text, FormulaWithoutResult, Error };
    int column = 0;
    QString text;
    Kind kind = Kind::Text;
};
using TableRow = QList<TableCell>;

// Whether the text holds anything but blanks.
bool hasText(QStringView text);
// The cell of the row in that column; null when the row holds nothing there.
const TableCell* cellAt(const TableRow& row, int column);

struct WorkbookReading
{
    // Told now and then while the shared strings are read (0 of 1: the rows are still to
    // come); returning false stops the reading (cancelled).
    std::function<bool(qint64 done, qint64 total)> progress;
    // A workbook with more shared strings is refused (a roster's limit of cells).
    qint64 mostStrings = 10'000'000;
};

struct SheetReadOutcome
{
    // Why the workbook cannot be read; empty when it was read.
    Problem problem;
    bool cancelled = false;
};

// Reads the first sheet of the workbook in bytes: opened is told the size the sheet unpacks to
// before its first row, then addRow gets each row with the bytes unpacked so far (returning
// false stops the reading). opened is not called when the sheet cannot be opened.
SheetReadOutcome readFirstSheet(QByteArrayView bytes, const WorkbookReading& reading,
                                const std::function<void(qint64 sheetSize)>& opened,
                                const std::function<bool(TableRow&& row, qint64 unpacked)>& addRow);

// The texts of one column of a workbook's first sheet, the one whose first row reads header:
// one text per row below it, in the rows' order (empty where a row has none). Nothing when the
// bytes are not a readable workbook or no column has that header. How the results workbook
// written by this program is read back.
std::optional<QStringList> workbookColumn(QByteArrayView bytes, QStringView header);

} // namespace pd
