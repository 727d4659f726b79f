// The kinds of board this build knows. A new kind adds its file and one line here.
#include "board_kind.h"
#include "comedi_board.h"
#include "simulated_board.h"
#include "sound_card_board.h"

namespace zv {

const std::vector<CBoardKindEntry>& BoardKinds() {
    static const std::vector<CBoardKindEntry> kinds = {
        {"simulated", &CreateSimulatedBoard, nullptr},
        {"soundcard", &CreateSoundCardBoard, &ListSoundCardInputs},
        {"comedi", &CreateComediBoard, &ListComediDevices},
    };
    return kinds;
}

}  // namespace zv
