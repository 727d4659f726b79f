// The "pr" companion file: the bottle's and the tank's pressures at the beginning and the end of
// the test, one a line, sixteen lines.
#pragma once

#include <string>

namespace zv {

class CErrorReporter;
class CTankInfo;

// Each takes the full path, reports its own failure through the reporter and returns false; the
// reader keeps whatever it applied before the failure. No file reads as pressures of 0.
bool ReadPressureFile(const std::string& path, CTankInfo& tank, CErrorReporter& reporter);
bool WritePressureFile(const std::string& path, const CTankInfo& tank, CErrorReporter& reporter);

}  // namespace zv
