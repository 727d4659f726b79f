// Where an acquisition's readings come from: the analog input channel, or a recording played in
// its place.
#pragma once

#include "sample.h"

namespace zv {

class CSigBlockSource {
public:
    virtual ~CSigBlockSource() = default;
    // Fills readings with count readings; on failure throws and leaves readings empty.
    virtual void ScanBlock(CWordArray& readings, int count, int options) = 0;
};

}  // namespace zv
