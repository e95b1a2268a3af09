// The results as a workbook, "抽奖结果.xlsx", for the operator who hands them on in a
// spreadsheet: one row per line of the results text, with the time each was announced.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace pd {

struct ResultRow
{
    QString name;
    QString tier;
    // When the line was announced; invalid for lines an earlier run wrote.
    QDateTime time;
    // An abandon note: the winner above gave the prize up.
    bool abandon = false;
};

// Writes the rows under the header 序号, 姓名, 奖项, 时间 into a workbook at path, replacing
// it only once the whole workbook is made (as the results text is). Returns whether the file
// now holds them.
bool writeResultsWorkbook(const QString& path, const QList<ResultRow>& rows);

} // namespace pd
