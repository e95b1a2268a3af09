// Replays a draw's audit file: checks each commitment against the revealed seed, rebuilds every
// press's pool from the participants and the recorded removals, draws its picks again with the
// program's own pick rules and the seed, and says for each winner whether the seed drew her or
// the operator designated her, or where the first mismatch is. tools/verify-draw.py does the
// same with Python's standard library alone; the two print the same lines.
#pragma once

#include <QByteArray>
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

AuditReplay replayAudit(const QByteArray& auditText);

} // namespace pd
