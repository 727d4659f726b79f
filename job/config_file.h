// The "cf" companion file: the tank's texts, one a line, sixteen lines (the eleventh is kept
// empty).
#pragma once

#include <string>

namespace zv {

class CErrorReporter;
class CTankInfo;

// Each takes the full path, reports its own failure through the reporter and returns false; the
// reader keeps whatever it applied before the failure. No file reads as empty texts.
bool ReadConfigFile(const std::string& path, CTankInfo& tank, CErrorReporter& reporter);
bool WriteConfigFile(const std::string& path, const CTankInfo& tank, CErrorReporter& reporter);

}  // namespace zv
