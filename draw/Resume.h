// Going on after a crash: the results file of the run before holds winners, and the operator
// decides once, at program start, whether this run continues that draw. Only a run that did
// not end through the exit confirmation is offered (the caller knows, through the run lock).
#pragma once

#include <QString>

namespace pd {

class Dialogs;
class ResultsLog;
class TierStore;
struct DrawState;

// Asks when the results file holds standing winners of the run before (OK goes on, Cancel
// starts afresh). Going on: the results and the pick log start with the earlier lines (a last
// line cut short is ended and the operator told), the earlier winners and picks stay out of the
// name pool unless repeats are allowed, every tier whose winners were all drawn starts closed,
// each tier's first choice continues from its standing winners, and the winner announced last
// can be taken back. Returns whether the run goes on.
bool offerToResume(ResultsLog& results, DrawState& state, const TierStore& tiers, QString& poolText,
                   Dialogs& dialogs);

} // namespace pd
