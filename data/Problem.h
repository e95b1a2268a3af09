// Why a reading in data/ gave nothing: a code, and the detail the operator's sentence needs.
// data/ says what happened; the layers that talk to the operator put it into words.
#pragma once

#include <QString>

namespace pd {

struct Problem
{
    enum class Code {
        None,
        // The file: not there, too large to be what it claims, not readable, holding nothing.
        FileMissing,
        FileTooLarge,
        FileUnreadable,
        FileEmpty,
        // A workbook of the old binary format (.xls).
        OldWorkbook,
        // A file named .xlsx that is no zip at all.
        NotAWorkbook,
        // A zip that holds no readable sheet, or a sheet cut short.
        DamagedWorkbook,
        // A part that unpacks to more than any roster (limit: its bytes).
        WorkbookUnpacksTooLarge,
        // More shared strings than the limit.
        TooManyStrings,
        // More rows and cells than the limit, passed at row `at`.
        TooManyCells,
        // Bytes that are no text (a picture named .csv).
        NotText,
        // A table without a single name.
        NoNames,
        OutOfMemory,
    };

    Code code = Code::None;
    // The file concerned, where the sentence names it.
    QString path;
    qint64 limit = 0;
    qint64 at = 0;

    bool isEmpty() const { return code == Code::None; }
    bool operator==(const Problem&) const = default;
};

inline Problem problemOf(Problem::Code code, QString path = {}, qint64 limit = 0, qint64 at = 0)
{
    return {code, std::move(path), limit, at};
}

} // namespace pd
