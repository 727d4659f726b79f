// The archive's modes of the command line: taking in folders of jobs, searching, a tank's
// history, sending what waits for the server.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_feed.h"

namespace zv {

struct CArchiveCommand {
    enum class Mode { Import, Search, History, Sync };
    Mode m_mode = Mode::Search;
    std::vector<std::string> m_folders;  // Import
    CArchiveQuery m_query;               // Search, History
    bool m_bCsv = false;                 // Search
};

// Whether the arguments ask for an archive mode (one of them starts with "--archive-").
bool IsArchiveCommand(const std::vector<std::string>& arguments);
// The archive mode the arguments ask for; on a fault, error holds why and the result is unused.
CArchiveCommand ParseArchiveCommand(const std::vector<std::string>& arguments, std::string& error);

// The usage lines of the archive modes.
std::string ArchiveUsageText();

// The columns of a search, named as the CSV header names them, and one record's values in them.
std::vector<std::string> SearchColumnNames();
std::vector<std::string> SearchColumnValues(const CArchiveRecord& record);

// One line of a search: date and time, customer, site, tank, description, kind, status,
// samples, the two mean ratios, the user file, the run id, the tester and "superseded" for a run
// a later one replaced, separated by tabs.
std::string SearchLine(const CArchiveRecord& record);
// The CSV header and one row of the same columns, each ending in CR LF.
std::string SearchCsvHeader();
std::string SearchCsvRow(const CArchiveRecord& record);
// One line of a tank's history: date and time, kind, status, the two mean ratios, the site and
// "superseded" for a run a later one replaced.
std::string HistoryLine(const CArchiveRecord& record);
// A CSV field, quoted when it holds a comma, a quote or a line break. A job text a spreadsheet
// would run as a formula gets a leading apostrophe, as the sample table's texts do.
std::string CsvField(const std::string& field, bool text);
// A mean ratio with two decimals; empty when it could not be computed.
std::string RatioField(double ratio);

// The exit status of a mode that did what it could but not all: an import that could not read
// every file (it took the others), a sync whose server refused runs (it sent the others).
inline constexpr int kExitArchivePartly = 4;

// Runs the mode on the archive open gives (which may throw CArchiveError). Returns the exit
// code: 0; 2 after the reason on err for any archive fault; kExitArchivePartly when an import
// could not read a file (each named on err, the others taken) or a sync leaves runs the server
// refused (each listed on out with the reason).
int RunArchiveCommand(const CArchiveCommand& command,
                      const std::function<std::unique_ptr<CArchive>()>& open,
                      const CEngineSettings& inForce, const CArchiveSource& source,
                      std::ostream& out, std::ostream& err);

}  // namespace zv
