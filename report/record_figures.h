// How the record prints a band's figures so that each LEAK mark follows from what is printed.
#pragma once

#include <string>
#include <vector>

namespace zv {

// How the record prints a band's values, level and LEAK limit: with m_nDecimals decimals, so
// that each LEAK mark follows from the printed figures (see RecordDecimals).
inline constexpr int kLeastRecordDecimals = 4;
inline constexpr int kMostRecordDecimals = 10;
// No number of decimals up to kMostRecordDecimals tells a marked value from the limit: every
// figure of the band is printed in the shortest form that reads back as itself.
inline constexpr int kExactRecordFigures = -1;

// The decimals of a band whose test values are values and whose LEAK limit is limit: the fewest
// from kLeastRecordDecimals on with which every value the mark rule counts above the limit
// (IsLeakValue) prints above the printed limit, and every other value at most at it; else
// kExactRecordFigures.
int RecordDecimals(const std::vector<double>& values, double limit);
// A figure of a band printed with decimals (or kExactRecordFigures); a value that is no number
// is blank, an infinite one "inf" or "-inf".
std::string RecordValueText(double value, int decimals);
// Compares two figures printed by RecordValueText with the same decimals as the numbers they
// write: negative, zero or positive. Blank texts are not figures and compare as equal.
int CompareRecordFigures(const std::string& a, const std::string& b);

}  // namespace zv
