// One analysed acquisition and the series it is collected in.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace zv {

struct CSample {
    double m_dBand12k = 0.0;  // 12.5 kHz band value
    double m_dBand25k = 0.0;  // 25 kHz band value
};

// Appending never moves the samples already in the series.
using CSampleList = std::deque<CSample>;

// Raw 12-bit readings of one scan, in the order the board delivered them.
using CWordArray = std::vector<std::uint16_t>;

}  // namespace zv
