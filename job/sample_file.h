// The "ul" companion file: the reference and test series, the results line with the verdict and the
// record's date and time, then the lines sample_file_lines.h describes.
#pragma once

#include <string>

namespace zv {

class CErrorReporter;
class CTankInfo;

// Each takes the full path, reports its own failure through the reporter and returns false; the
// reader keeps whatever it applied before the failure. No file changes nothing.
bool ReadSampleFile(const std::string& path, CTankInfo& tank, CErrorReporter& reporter);
bool WriteSampleFile(const std::string& path, const CTankInfo& tank, CErrorReporter& reporter);

// A band value as the "ul" file keeps it, with six decimals. A run holds its samples so from the
// moment they are taken: the verdict shown is the one the saved job gives when it is reopened,
// printed or archived.
double StoredBandValue(double value);
// Both band values of an acquisition, held as stored.
void HoldAsStored(double values[2]);

}  // namespace zv
