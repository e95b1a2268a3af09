// The results as a workbook, "抽奖结果.xlsx", for the operator who hands them on in a
// spreadsheet: one row per line of the results text, with the time each was announced.
#pragma once

#include "draw/ResultsLog.h"

#include <QList>
#include <QString>

namespace pd {

// Writes the rows under the header 序号, 姓名, 奖项, 状态, 时间 into a workbook at path (状态
// reads 中奖 or 放弃, so that a filter on it counts the prizes given), replacing it only once
// the whole workbook is made (as the results text is). With details, two more columns 工号 and
// 部门 (an event with an imported roster: HR tells namesakes and cards apart by them). Returns
// whether the file now holds them.
bool writeResultsWorkbook(const QString& path, const QList<ResultRow>& rows, bool details = false);

} // namespace pd
