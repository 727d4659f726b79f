// The options Zevodu answers besides opening its window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_commands.h"
#include "publish/publish_commands.h"
#include "evaluation/evaluation.h"
#include "evaluation/simulated_cases.h"
#include "headless_capture.h"
#include "headless_export.h"
#include "headless_replay.h"
#include "report/headless_report.h"

namespace zv {

// The result of parsing the arguments: m_mode, Window unless the arguments choose another action,
// says what runs, and the members beside it hold the parameters of the modes.
struct CCommandLine {
    enum class Mode {
        Window,
        Help,
        Version,
        Replay,
        Capture,
        ListInputs,
        Report,
        Export,
        Archive,
        Publish,
        Evaluate,
        MakeTestSet,
        Error
    };
    Mode m_mode = Mode::Window;
    CReplayRequest m_replay;
    CCaptureRequest m_capture;
    CReportRequest m_report;
    CExportRequest m_export;
    CArchiveCommand m_archive;
    CPublishCommand m_publish;
    CEvaluationRequest m_evaluate;
    std::string m_strTestSet;  // --make-test-set: the folder
    // The number of cases and the seed for --make-test-set, both zero by default.
    int m_nTestSetCases = 0;
    std::uint64_t m_nTestSetSeed = 0;
    CTestSetRates m_testSetRates;  // --traffic, --pump, --clipping
    std::string m_strError;
};

// Builds one CCommandLine from the argument list; an argument it cannot use is reported through
// Mode::Error and m_strError.
CCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace zv
