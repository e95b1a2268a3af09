// Giving the current winner's prize back to the draw: the next Stop of the tier draws a
// replacement for the same place, and the results file notes that the winner gave up.
#pragma once

namespace pd {

class DrawCycle;
class MainScreen;
struct Session;

// Takes back the latest announced winner (of this run, or the one an earlier run announced
// last when this run goes on with it). Asks first; on OK gives the place back to the winner's
// tier: in the chosen tier the ordinal goes back and the progress line and the completed
// count follow (re-opening a closed tier); in a tier not chosen now, its continued count goes
// back and a closed one re-opens. Then notes the abandon in the results and clears the photo
// frame and the announcement. A winner is taken back once: with none to take back, the
// operator is told so and nothing changes, so no ordinal falls below the places drawn.
// After a batch the operator chooses which of its winners gives up, from a list; her tile
// empties and the next press of the tier fills it.
void abandonWinner(MainScreen& screen, Session& session, DrawCycle& cycle);

} // namespace pd
