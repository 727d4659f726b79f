// Every file the tester reads besides a job's, gathered for the refusal of outputs: no report,
// table, capture file or log may be written over one of them, whatever name leads there.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.h"

namespace zv {

class CSettingsStore;

// The settings file, the board file and every recording its boards play, the recordings the
// capture pages replay ("Debug-Reference", "Debug-Test"), and the archive database with its
// -wal and -shm files (archiveFile, else the one the settings place under the data folder).
// Files that do not exist yet are named all the same: an output must not become one of them.
std::vector<CProtectedFile> TesterInputFiles(const CSettingsStore& settings,
                                             const std::string& archiveFile = {});

}  // namespace zv
