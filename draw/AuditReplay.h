// Replays a draw's audit file: checks each commitment against the revealed seed, rebuilds every
// press's pool from the participants and the recorded removals, draws its picks again with the
// program's own pick rules and the seed, and says for each winner whether the seed drew her or
// the operator designated her, or where the first mismatch is; and it holds the results files
// to the states the records name. tools/verify-draw.py does the
// same with Python's standard library alone; the two print the same lines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace pd {

struct AuditReplay
{
    // Everything matches: every commitment, every pool, every pick and every winner.
    bool ok = false;
    // One line a winner ("round 1 press 2 一等奖 #1 张三: drawn by the seed"), the first
    // mismatch, and a last line with the counts.
    QStringList lines;
    int drawnBySeed = 0;
    int designated = 0;
};

// A results file of the event folder: "抽奖结果.txt", or one an earlier run's was kept under
// ("抽奖结果-20261213-223000.txt").
struct ResultsFile
{
    QString name;
    QByteArray bytes;
};
QList<ResultsFile> resultsFilesIn(const QString& eventFolder);

// Also checks the results files against the records: each state of the results a record names
// begins one of them, and "抽奖结果.txt" ends where the last such record left it.
AuditReplay replayAudit(const QByteArray& auditText, const QList<ResultsFile>& resultsFiles);
// The audit file and the results files of an event folder.
AuditReplay replayEventFolder(const QString& eventFolder);

} // namespace pd
