// The question at start after a crash: the results file of the run before holds winners, and
// the operator decides once whether this run continues that draw. Only a run that did not end
// through the exit confirmation is asked (the caller knows, through the run lock).
#pragma once

#include <QString>

namespace pd {

class Dialogs;
class ResultsLog;
class TierStore;
struct DrawState;

// Asks when the results file holds standing winners of the run before (OK goes on, Cancel
// starts afresh); going on, a last line cut short is told. Returns whether the run goes on.
bool offerToResume(ResultsLog& results, DrawState& state, const TierStore& tiers, QString& poolText,
                   Dialogs& dialogs);

} // namespace pd
