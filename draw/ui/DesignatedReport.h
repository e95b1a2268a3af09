// Tells the operator, when the prizes are set (at start and after Save), of designated winners
// who will not be announced as set: named for two places, or already a winner with repeats
// off. The draw itself goes on by its rules; the box says what those rules will do.
#pragma once

namespace pd {

struct Session;

void tellDesignatedConflicts(Session& session);

} // namespace pd
