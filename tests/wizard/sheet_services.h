// What a sheet under test runs on: virtual timers and clock, and a board file of the test's own
// (board 0 a simulated tank whose scans return at once), whatever settings and board file the
// person running the tests keeps.
#pragma once

#include <string>

#include "support/test_files.h"
#include "virtual_timers.h"
#include "wizard/verizo_psh.h"

namespace zv::testing {

class SheetServices {
public:
    // signal: the board's simulated sensor (quiet, leak, silent, overloaded, unsteady).
    explicit SheetServices(const std::string& signal = "quiet") : m_strBoardFile(Board(signal)) {}

    CSheetServices Get() {
        CSheetServices services;
        services.m_pTimers = &m_timers;
        services.m_pClock = &m_timers;
        services.m_strBoardFile = m_strBoardFile;
        // Never the archive of the person running the tests.
        services.m_strArchiveFile = (m_dir / "archive.sqlite").string();
        return services;
    }
    VirtualTimers& Timers() { return m_timers; }

    // Writes a board file whose board 0 plays signal; returns its path.
    std::string Board(const std::string& signal) {
        const auto path = m_dir / ("board-" + signal + ".ini");
        WriteFile(path, "[Board0]\nSignal = " + signal + "\nPacing = off\n");
        return path.string();
    }

private:
    CTestDir m_dir;
    VirtualTimers m_timers;
    std::string m_strBoardFile;
};

}  // namespace zv::testing
