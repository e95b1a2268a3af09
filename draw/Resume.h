// Going on after a crash or an early exit: the results file of an earlier run holds winners,
// and the operator decides once, at program start, whether this run continues that draw.
#pragma once

namespace pd {

struct Session;

// Asks when the results file holds standing winners of an earlier run (OK goes on, Cancel
// starts afresh). Going on: the results and the pick log start with the earlier lines, the
// earlier winners and picks stay out of the name pool unless repeats are allowed, and every
// tier whose winners were all drawn starts closed. Returns whether the run goes on.
bool offerToResume(Session& session);

} // namespace pd
