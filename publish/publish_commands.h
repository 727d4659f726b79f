// The command-line modes of the office's website: publishing the archive as a static site, and
// printing the tanks that are due for a test.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "publish/publish_site.h"

namespace zv {

class CProfileReader;

struct CPublishCommand {
    enum class Mode { Publish, Due };
    Mode m_mode = Mode::Publish;
    std::string m_strFolder;  // Publish
    bool m_bRecords = true;   // Publish: print the records of new and changed tests
    int m_nWithinDays = 0;    // Due: also the tanks due in the next days
    bool m_bCsv = false;      // Due
};

// Whether the arguments ask for one of these modes (--archive-publish or --archive-due).
bool IsPublishCommand(const std::vector<std::string>& arguments);
// The mode the arguments ask for; on a fault, error holds why and the result is unused.
CPublishCommand ParsePublishCommand(const std::vector<std::string>& arguments,
                                    std::string& error);
// Their usage lines.
std::string PublishUsageText();

// What a run of these modes works with besides the archive.
struct CPublishSetting {
    const CProfileReader* m_profile = nullptr;  // [Archive] TestInterval
    long m_nToday = 0;                          // the day it is (DayNumber)
    std::string m_strVersion;
    CRecordPrinter* m_printer = nullptr;  // prints the records; none: no new records
    std::size_t m_nPrintThreads = 0;      // records printed at once; 0: one on every core
    std::vector<CProtectedFile> m_inputs;
};

// Runs the mode on the archive open gives (which may throw CArchiveError). Returns the exit
// code: 0, or 2 after the reason on err (an archive fault, a TestInterval that is no number of
// days, a folder that cannot hold the site, a file that cannot be written).
int RunPublishCommand(const CPublishCommand& command,
                      const std::function<std::unique_ptr<CArchive>()>& open,
                      const CPublishSetting& setting, std::ostream& out, std::ostream& err);

}  // namespace zv
