// Names of the companion files that sit beside a user file.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.h"
#include "job/job_data.h"

namespace zv {

// For P = /jobs/Smith.usr, suffix "cf" and index 0: "Smith.cf1" (no folder).
std::string CompanionName(const std::string& userFile, const char* suffix, int tankIndex);
// The same name in the user file's folder: "/jobs/Smith.cf1".
std::string CompanionPath(const std::string& userFile, const char* suffix, int tankIndex);

// The stored name of a companion as a file of the job's own folder (the folder of derivedPath):
// only its last component counts, so a crafted job cannot name a file elsewhere (an absolute
// path, "../", a folder). Empty when the name holds no file name.
std::string StoredCompanionPath(const std::string& derivedPath, const std::string& storedName);

// The user file and every companion file beside it, which no output may replace; none for an
// empty user file (a job never saved).
std::vector<CProtectedFile> JobFiles(const std::string& userFile);
// The same with the companion names the user file stores for its tanks, which a load reads in
// place of a derived file it cannot read: every file the job may have been read from.
std::vector<CProtectedFile> JobFiles(const std::string& userFile, const CTankArray& tanks);

}  // namespace zv
