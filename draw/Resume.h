// Going on after a crash: the results file of the run before holds winners, and this run
// continues that draw (the operator is asked in draw/ui/ResumeQuestion).
#pragma once

#include <QString>

namespace pd {

class ResultsLog;
class TierStore;
struct DrawState;

// The standing winners the run before left (0: nothing to go on with).
qsizetype earlierWinners(const ResultsLog& results);

// Goes on with the run before: the results and the pick log start with the earlier lines (a
// last line cut short is ended and returned, empty when the file ended whole), the earlier
// winners stay out of the name pool unless repeats are allowed, every tier whose winners were
// all drawn starts closed, each tier's first choice continues from its standing winners, and
// the winner announced last can be taken back.
QString resumeRun(ResultsLog& results, DrawState& state, const TierStore& tiers, QString& poolText);

} // namespace pd
