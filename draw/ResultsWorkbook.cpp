#include "draw/ResultsWorkbook.h"

#include "data/FileIo.h"
#include "data/NativeFiles.h"

#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace pd {

namespace {

// A cell holds at most this many characters.
constexpr qsizetype kLongestCellText = 32767;

lxw_error writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& text,
                    lxw_format* format = nullptr)
{
    if (text.isEmpty())
        return LXW_NO_ERROR;
    const QByteArray utf8 = text.left(kLongestCellText).toUtf8();
    return worksheet_write_string(sheet, row, column, utf8.constData(), format);
}

} // namespace

bool writeResultsWorkbook(const QString& path, const QList<ResultRow>& rows, bool details)
{
    // The workbook is made whole in a scratch folder first; only a finished one replaces
    // the file beside the results, by the same safe write as the results text.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    // The library opens its files by narrow names, in the system's code page on Windows:
    // a scratch folder under a user folder named in Chinese is named by its short form.
    const QString madePath = scratch.filePath(QStringLiteral("results.xlsx"));
    QByteArray tmpdir = native::narrowPath(scratch.path());
    if (tmpdir.isEmpty())
        return false;
    const QByteArray made = tmpdir + "/results.xlsx";
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmpdir.data();
    options.use_zip64 = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(made.constData(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "抽奖结果");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "yyyy-mm-dd hh:mm:ss");
    lxw_format* note = workbook_add_format(book);
    format_set_italic(note);

    bool complete = sheet != nullptr;
    if (complete) {
        worksheet_set_column(sheet, 0, 0, 6, nullptr);
        worksheet_set_column(sheet, 1, 1, 24, nullptr);
        worksheet_set_column(sheet, 2, 2, 16, nullptr);
        worksheet_set_column(sheet, 3, 3, 8, nullptr);
        worksheet_set_column(sheet, 4, 4, 20, nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
        lxw_col_t column = 0;
        for (const char* title : {"序号", "姓名", "奖项", "状态", "时间"})
            complete = complete &&
                       worksheet_write_string(sheet, 0, column++, title, header) == LXW_NO_ERROR;
        if (details) {
            worksheet_set_column(sheet, 5, 5, 12, nullptr);
            worksheet_set_column(sheet, 6, 6, 16, nullptr);
            for (const char* title : {"工号", "部门"})
                complete = complete && worksheet_write_string(sheet, 0, column++, title, header) ==
                                           LXW_NO_ERROR;
        }
    }
    for (qsizetype i = 0; complete && i < rows.size(); ++i) {
        const ResultRow& r = rows[i];
        const auto row = lxw_row_t(i + 1);
        const bool isNote = r.status == ResultRow::Status::Note;
        const QString status = r.status == ResultRow::Status::Won      ? QStringLiteral("中奖")
                               : r.status == ResultRow::Status::GaveUp ? QStringLiteral("放弃")
                                                                       : QString();
        complete = (isNote || worksheet_write_number(sheet, row, 0, double(r.number), nullptr) ==
                                  LXW_NO_ERROR) &&
                   writeText(sheet, row, 1, r.name, isNote ? note : nullptr) == LXW_NO_ERROR &&
                   writeText(sheet, row, 2, r.tier) == LXW_NO_ERROR &&
                   writeText(sheet, row, 3, status) == LXW_NO_ERROR;
        if (complete && r.time.isValid()) {
            const QDate d = r.time.date();
            const QTime t = r.time.time();
            lxw_datetime when{d.year(), d.month(),  d.day(),
                              t.hour(), t.minute(), double(t.second())};
            complete = worksheet_write_datetime(sheet, row, 4, &when, time) == LXW_NO_ERROR;
        }
        // The staff number as text: "00123" keeps its zeros for a lookup.
        if (details)
            complete = complete && writeText(sheet, row, 5, r.staffNumber) == LXW_NO_ERROR &&
                       writeText(sheet, row, 6, r.department) == LXW_NO_ERROR;
    }
    // Closing frees the workbook whatever happened before.
    complete = workbook_close(book) == LXW_NO_ERROR && complete;
    if (!complete)
        return false;
    const std::optional<FileSnapshot> bytes = readRegularFile(madePath);
    // Not synced: the Stop already waits for the results text to reach the disk, which holds
    // every line of the workbook. A power cut may bring back an older workbook, never a
    // damaged one.
    return bytes && !bytes->bytes.isEmpty() &&
           writeWholeFile(path, bytes->bytes, Durability::Cached);
}

} // namespace pd
