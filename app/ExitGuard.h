#pragma once

#include "platform/Platform.h"

#include <functional>

namespace pd {

// Asks before the program ends, since the next run starts the draw afresh (this run's results
// are kept beside the results file then). OK runs beforeExit and ends the process at once;
// returns whether the window may close (false on Cancel).
bool confirmExit(Dialogs& dialogs, Desktop& desktop, const std::function<void()>& beforeExit = {});

} // namespace pd
