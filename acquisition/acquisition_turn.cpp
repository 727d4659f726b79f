#include "acquisition_turn.h"

namespace zv {
namespace {

// Everything runs on the window's thread, so a plain integer is enough.
int g_nAcquisitionTurn = kTurnTrace;

}  // namespace

int GetAcquisitionTurn() {
    return g_nAcquisitionTurn;
}

void SetAcquisitionTurn(int turn) {
    g_nAcquisitionTurn = turn;
}

}  // namespace zv
