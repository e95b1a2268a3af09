// What the room sees of a draw it can check: the commitment before the first draw (a short
// code in groups and a QR code a guest photographs), the room's number typed in before the
// first press, and the seed revealed at the end.
#pragma once

class QWidget;

namespace pd {

struct Session;

// "公平性验证": the round's commitment (made now when the round has none) in a window over the
// show, with a field for the room's number while no press of the round was drawn.
void showCommitment(QWidget* parent, Session& session);

// "公布种子": after the operator confirms, reveals the round's seed in the audit file and shows
// it; the next press begins a new round.
void revealSeed(QWidget* parent, Session& session);

} // namespace pd
