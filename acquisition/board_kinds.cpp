// The kinds of board this build knows. A new kind adds its file and one line here.
#include "board_kind.h"
#include "comedi_board.h"
#include "recording_board.h"
#include "simulated_board.h"
#include "sound_card_board.h"

namespace zv {

const std::vector<CBoardKindEntry>& BoardKinds() {
    static const std::vector<CBoardKindEntry> kinds = {
        {"simulated", &CreateSimulatedBoard, nullptr, false},
        {"soundcard", &CreateSoundCardBoard, &ListSoundCardInputs, true},
        {"comedi", &CreateComediBoard, &ListComediDevices, true},
        {"recording", &CreateRecordingBoard, nullptr, false},
    };
    return kinds;
}

}  // namespace zv
