#pragma once

namespace pd {

// Lets the calling thread run only when no other thread of the machine wants its core: the
// workers that prepare previews while the audience watches the roll. A merely lower priority
// is not enough on Linux: a kernel that preempts only at its own tick lets such a worker keep
// the core for up to a tick (4 ms at 250 Hz), which stalls the roll.
void runThisThreadWhenIdle();

} // namespace pd
