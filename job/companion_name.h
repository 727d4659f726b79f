// Names of the companion files that sit beside a user file.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.h"

namespace zv {

// For P = /jobs/Smith.usr, suffix "cf" and index 0: "Smith.cf1" (no folder).
std::string CompanionName(const std::string& userFile, const char* suffix, int tankIndex);
// The same name in the user file's folder: "/jobs/Smith.cf1".
std::string CompanionPath(const std::string& userFile, const char* suffix, int tankIndex);

// The user file and every companion file beside it, which no output may replace; none for an
// empty user file (a job never saved).
std::vector<CProtectedFile> JobFiles(const std::string& userFile);

}  // namespace zv
