// Giving the current winner's prize back to the draw: the next Stop of the tier draws a
// replacement for the same place, and the results file notes that the winner gave up.
#pragma once

namespace pd {

class DrawCycle;
class MainScreen;
struct Session;

// Takes back a winner of the latest press (of this run, or the one an earlier run announced
// last when this run goes on with it), by the round's rules (DrawRound::abandon). Asks first;
// after a batch the operator chooses which of its winners gives up, from a list, her tile
// empties and the next press of the tier fills it. After one winner the photo frame and the
// announcement clear. With none to take back, or while a roll runs, the operator is told so
// and nothing changes.
void abandonWinner(MainScreen& screen, Session& session, DrawCycle& cycle);

} // namespace pd
