// The acquisition turn: which of a capture page and its trace window may scan the board next.
// It is the one process-wide value of the tester, shared by both capture pages.
#pragma once

namespace zv {

enum {
    kTurnBusy = 0,   // one side is acquiring
    kTurnTrace = 1,  // the trace window may refresh
    kTurnPage = 2,   // the capture page may run its tick
};

int GetAcquisitionTurn();
void SetAcquisitionTurn(int turn);

}  // namespace zv
