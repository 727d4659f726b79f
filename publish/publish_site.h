// The office's website of the archive: an index of every site and tank with its last verdict
// and when it is due, a page per site and per tank, each test's record as a PDF, and the due
// list as a page and as due.csv. Publishing again rewrites only what changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "base/output_file.h"
#include "publish/publish_run.h"
#include "publish/site_files.h"

namespace zv {

// Prints the record of an archived test, as the tester prints a tank's record.
class CRecordPrinter {
public:
    virtual ~CRecordPrinter() = default;
    // Writes the record of test as a PDF file at path; previousTest is the line naming the
    // tank's test before it ("2025-03-04 14:05, GOOD"), empty when there is none. Throws a
    // std::exception saying why when it cannot. A publish with several print threads calls it
    // from all of them at once.
    virtual void PrintRecord(const CArchiveRecord& test, const std::string& previousTest,
                             const std::string& path) = 0;
};

struct CPublishOptions {
    std::string m_strFolder;
    int m_nIntervalDays = 0;  // [Archive] TestInterval
    long m_nToday = 0;        // the day of publishing (DayNumber)
    std::string m_strVersion;  // the program's: a record printed by another is printed again
    // Prints the records of tests; none publishes no new record (those already published stay
    // while their runs are unchanged).
    CRecordPrinter* m_printer = nullptr;
    // Files the site is never written over: the archive, the settings, the board file.
    std::vector<CProtectedFile> m_inputs;
    // Records printed at once, each on a thread of its own (the printer must allow it).
    std::size_t m_nPrintThreads = 1;
    // Tanks per data file of the index; each stays well under 200 kB.
    std::size_t m_nTanksPerDataFile = 500;
};

struct CPublishResult {
    std::size_t m_nSites = 0;
    std::size_t m_nTanks = 0;
    std::size_t m_nRuns = 0;
    std::size_t m_nDue = 0;
    std::size_t m_nWritten = 0;  // files written, records included
    std::size_t m_nRecords = 0;  // records printed
    std::size_t m_nRemoved = 0;  // files of the last publish no longer part of the site
};

// Publishes the archived runs (all of them, any order) into the site's folder. Throws
// CPublishError; what was published before stays readable.
CPublishResult PublishSite(const std::vector<CArchiveRecord>& records,
                           const CPublishOptions& options);
// Publishes the archive's runs, reading whole only those that changed since the site's last
// publish (and those whose records are printed). Throws CPublishError and CArchiveError.
CPublishResult PublishArchive(CArchive& archive, const CPublishOptions& options);
// The same with the rows of the records already made: runs[i] of records[i].
CPublishResult PublishRuns(const std::vector<CArchiveRecord>& records,
                           std::vector<CPublishRun> runs, const CPublishOptions& options);

// The files every site carries as they stand: style, script and icon.
std::string SiteStyle();
std::string SiteScript();
std::string SiteIcon();

}  // namespace zv
