#include "headless_capture.h"

#include <memory>

#include "acquisition/sig_analog_input.h"
#include "acquisition/sig_exception.h"
#include "acquisition/sim_board_config.h"
#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "archive/archive_feed.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "job/run_identity.h"

namespace zv {
namespace {

// The page's message, one line per line on a console.
std::string ConsoleText(const std::string& text) {
    std::string lines;
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return lines;
}

}  // namespace

CArchiveSource BoardSource(int board) {
    CArchiveSource source;
    source.m_strVersion = ZEVODU_PROGRAM_VERSION;
    const CSimLibraryConfig& config = SimBoardConfiguration();
    if (board < 0 || board >= static_cast<int>(config.m_boards.size())) {
        return source;
    }
    const CSimBoardConfig& kind = config.m_boards[static_cast<std::size_t>(board)];
    source.m_strBoardKind = kind.m_strKind;
    if (const CBoardSection::CEntry* device = kind.m_section.Find("Device")) {
        source.m_strBoardDevice = device->m_strValue;
    } else {
        source.m_strBoardDevice = kind.m_strRecording;
    }
    return source;
}

int RunHeadlessCapture(const CProfileReader& profile, const CCaptureRequest& request,
                       CRunTime& time, std::ostream& out, std::ostream& err,
                       const CArchiveOpener& openArchive) {
    const CEngineSettings settings = CEngineSettings::Read(profile);
    const auto problems = settings.Problems();
    if (!problems.empty()) {
        err << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
        return 2;
    }
    // Each capture page opens its own channel from the "Input" settings.
    const int board = profile.GetProfileInt("Input", "Board", 0);
    const int channel = profile.GetProfileInt("Input", "Channel", 0);
    const int rate = profile.GetProfileInt("Input", "Rate", 62500);
    const int gain = profile.GetProfileInt("Input", "Gain", 3);
    CSigAnalogInput referenceInput;
    CSigAnalogInput testInput;
    try {
        SigInitLibrary();
        referenceInput.OpenChannel(board, channel, rate, gain);
        if (request.m_bTest) {
            testInput.OpenChannel(board, channel, rate, gain);
        }
    } catch (const CException& e) {
        err << "Zevodu: " << ConsoleText(FormatOpenFailureMessage(board, channel, rate, gain, e))
            << "\n";
        return 2;
    }

    // A capture file on the board's own recording would spoil what the board plays next time,
    // one on the settings or the archive what the tester reads at its next start.
    std::vector<CProtectedFile> read = BoardInputFiles();
    read.insert(read.end(), request.m_testerInputs.begin(), request.m_testerInputs.end());
    for (const std::string& path : {request.m_strSpectrum, request.m_strRaw}) {
        if (path.empty()) {
            continue;
        }
        if (const std::string refusal = OutputRefusal(path, read); !refusal.empty()) {
            err << "Zevodu: " << refusal << "\n";
            return 2;
        }
    }

    referenceInput.SetHighestFrequency(settings.HighestBandFrequency());
    testInput.SetHighestFrequency(settings.HighestBandFrequency());
    // Said once, as the capture page says it: the readings are not the device's own.
    auto told = std::make_shared<long>(0);
    auto capture = [&request, &err, told](CSigAnalogInput& input) {
        return CRunInput{[&request](CVerizoTest& engine) { engine.SetRawPath(request.m_strRaw); },
                         [&input, &err, told](CVerizoTest& engine, int sample, double values[2]) {
                             engine.Acquire(input, sample, values);
                             if (input.GetDeviceRate() > 0 && input.GetDeviceRate() != *told) {
                                 *told = input.GetDeviceRate();
                                 err << "Zevodu: "
                                     << FormatResampledNote(input.GetDeviceRate(), input.GetRate())
                                     << ".\n";
                             }
                         }};
    };
    CRunInputs inputs;
    inputs.m_bRetry = true;
    std::unique_ptr<CArchive> archive;
    if (openArchive) {
        const CArchiveSource source = BoardSource(board);
        const CArchiveBands bands{settings.m_nFirst12k, settings.m_nWidth12k, settings.m_nFirst25k,
                                  settings.m_nWidth25k};
        // The archive never stops a run: each run it could not keep is told, and the runs go
        // on; a server away is told once, since its runs wait in the local queue.
        inputs.m_finished =
            [&archive, &openArchive, &request, &profile, source, bands, &err, queueTold = false](
                bool test, std::time_t started, std::time_t ended, const CSampleList& samples,
                const CSampleList& reference, const CJudge& judge) mutable {
                try {
                    if (!archive) {
                        archive = openArchive();
                    }
                    // Each run of each capture is a run of its own, however many start in one
                    // second. The tester id is read once the archive is opened, which may make
                    // it.
                    const CRunIdentity run{NewRunId(), TesterIdIn(profile), RunTime(started),
                                           RunTime(ended), ""};
                    // The server is tried after the last run, never between two.
                    const bool last = test || !request.m_bTest;
                    archive->Save({RunRecord(test ? ERunKind::Test : ERunKind::Reference, run,
                                             samples, reference, judge, bands, source)},
                                  last ? CArchive::ESend::now : CArchive::ESend::later);
                    if (const std::string problem = archive->ServerProblem();
                        !problem.empty() && !queueTold) {
                        err << "Zevodu: the run waits in the archive's queue: " << problem << "\n";
                        queueTold = true;
                    }
                } catch (const CArchiveError& error) {
                    err << "Zevodu: the " << (test ? "test" : "reference")
                        << " run was not archived: " << error.what() << "\n";
                }
            };
    }
    inputs.m_reference = capture(referenceInput);
    if (request.m_bTest) {
        inputs.m_test = capture(testInput);
    }
    PrintBandEdges(settings, out);
    return RunCaptureRuns(profile, settings, inputs, request.m_strSpectrum, time, out, err);
}

}  // namespace zv
