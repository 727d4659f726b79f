// Names of the companion files that sit beside a user file.
#pragma once

#include <string>

namespace zv {

// For P = /jobs/Smith.usr, suffix "cf" and index 0: "Smith.cf1" (no folder).
std::string CompanionName(const std::string& userFile, const char* suffix, int tankIndex);
// The same name in the user file's folder: "/jobs/Smith.cf1".
std::string CompanionPath(const std::string& userFile, const char* suffix, int tankIndex);

}  // namespace zv
