// "prizedraw --verify FOLDER": replays the draw of an event folder from its audit file and says
// whether every winner was drawn by the seed or designated by the operator. On Linux the report
// goes to the standard output; on Windows (a program without a console) it is written beside
// the audit file and the verdict shown in a box. The exit status is 0 only when all matches.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pd {

// The folder named after "--verify" in the program's arguments, or none.
std::optional<QString> verifyFolderOf(const QStringList& arguments);

// The name of the report file written beside the audit file.
inline constexpr char16_t kVerifyReportName[] = u"抽奖验证报告.txt";

// Replays the folder's audit file: the report's lines (the last one the verdict) and whether
// everything matches.
struct VerifyOutcome
{
    bool ok = false;
    QStringList lines;
};
VerifyOutcome verifyEventFolder(const QString& folder);

} // namespace pd
