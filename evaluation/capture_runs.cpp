#include "capture_runs.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "analysis/capture_run.h"
#include "analysis/engine_settings.h"
#include "analysis/recording.h"
#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "job/judgement.h"
#include "job/sample_file.h"
#include "job/tank_info.h"

namespace zv {
namespace {

struct CaptureRun {
    const char* label;
    int keep;  // how many of the last samples are stored
};

// The page's part of a run: acquisitions taken as the run's input gives them, the retained
// samples printed and kept.
class CReplaySteps : public CCaptureSteps {
public:
    CReplaySteps(CVerizoTest& engine, const CTakeSample& take, const CaptureRun& run,
                 std::ostream& out)
        : m_engine(engine), m_take(take), m_run(run), m_out(out) {}

    // Held as a job's files keep them, as the capture pages hold them: the verdict printed and
    // archived is the one a saved job gives.
    void TakeSample(int sample, double values[2]) override {
        m_take(m_engine, sample, values);
        HoldAsStored(values);
    }
    void ShowValues(const double*) override {}
    void StoreSample(int sample, const double values[2]) override {
        if (m_pCapture->IsKept(sample, m_run.keep)) {
            m_stored.push_back({values[0], values[1]});
            m_out << FormatC("%s\t%d\t%.6f\t%.6f\n", m_run.label, sample, values[0], values[1]);
        }
    }
    void CompleteRun() override { m_pCapture->End(); }
    void ShowRemaining(const std::string&, int) override {}

    CCaptureRun* m_pCapture = nullptr;
    CSampleList m_stored;

private:
    CVerizoTest& m_engine;
    const CTakeSample& m_take;
    const CaptureRun& m_run;
    std::ostream& m_out;
};

// One run as a capture page makes it: every due acquisition takes "Test" "Samples" blocks,
// samples 0 .. Points-1 are offered for storing, and one more acquisition finds the run
// complete. Stored samples are printed and returned. A failing acquisition leaves the run as it
// was, as on the page; with failures allowed it is tried again a page tick later, until the
// input has failed for kGiveUpMs, and otherwise it ends the run.
CSampleList Capture(CVerizoTest& engine, const CEngineSettings& settings, const CRunInput& input,
                    const CaptureRun& run, CRunTime& time, bool allowFailures, std::ostream& out) {
    if (input.m_start) {
        input.m_start(engine);
    }
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CReplaySteps steps(engine, input.m_take, run, out);
    CCaptureRun capture(steps, time);
    steps.m_pCapture = &capture;
    capture.SetLength(settings.m_nPoints, settings.m_nDelay);
    capture.Begin();
    std::int64_t failingSince = -1;
    while (capture.IsRunning()) {
        time.WaitUntil(capture.GetNextDue());
        try {
            capture.Tick();
            failingSince = -1;
        } catch (const CException&) {
            if (!allowFailures) {
                throw;
            }
            const std::int64_t now = time.NowMs();
            if (failingSince < 0) {
                failingSince = now;
            } else if (now - failingSince >= kGiveUpMs) {
                throw;
            }
            time.WaitUntil(now + kPageTickMs);
        }
    }
    engine.SetShape(2, settings.m_nCount);
    return std::move(steps.m_stored);
}

// A capture file that could not be written whole is a failed run, not a verdict. The failure
// names the file: the raw readings and the spectrum share this report.
bool SpectrumLost(CVerizoTest& engine, std::ostream& err) {
    const std::string failure = engine.TakeCaptureFileError();
    if (failure.empty()) {
        return false;
    }
    err << "Zevodu: the capture file was not written whole: " << failure << "\n";
    return true;
}

}  // namespace

void CRealRunTime::WaitUntil(std::int64_t due) {
    const std::int64_t wait = due - NowMs();
    if (wait > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

int RunCaptureRuns(const CProfileReader& profile, const CEngineSettings& settings,
                   const CRunInputs& inputs, const std::string& spectrum, CRunTime& time,
                   std::ostream& out, std::ostream& err) {
    // Settings that fail the check never get here: RunHeadlessReplay and the capture command
    // refuse them first. The judge checks again, before any run, so no caller skips that door.
    const CJudge judge(settings);
    if (!judge.Usable()) {
        err << "Zevodu: " << judge.Problems().front() << "\n";
        return 2;
    }
    try {
        // Each capture page has its own engine configured from the same settings.
        CVerizoTest referenceEngine;
        settings.ApplyTo(referenceEngine);
        referenceEngine.SetSpectrumPath(spectrum);
        const std::time_t referenceStart = std::time(nullptr);
        const CSampleList referenceSeries =
            Capture(referenceEngine, settings, inputs.m_reference,
                    {"reference", ReadReferencePoints(profile)}, time, inputs.m_bRetry, out);
        const std::time_t referenceEnd = std::time(nullptr);
        if (SpectrumLost(referenceEngine, err)) {
            return 2;
        }
        const CJudgement reference = judge.JudgeReference(referenceSeries);
        if (reference.m_nStatus == kStatusNone) {
            err << "Zevodu: the reference run stored " << referenceSeries.size() << " of "
                << settings.m_nReferencePoints << " samples; nothing can be judged.\n";
            return 2;
        }
        out << "status\t" << LoadString(kIdsStatusOk + reference.m_nStatus) << "\n";
        if (inputs.m_finished) {
            inputs.m_finished(false, referenceStart, referenceEnd, referenceSeries, {}, judge);
        }

        if (inputs.m_test.m_take) {
            CVerizoTest testEngine;
            settings.ApplyTo(testEngine);
            testEngine.SetSpectrumPath(spectrum);
            const std::time_t testStart = std::time(nullptr);
            const CSampleList testSeries =
                Capture(testEngine, settings, inputs.m_test, {"test", settings.m_nPoints}, time,
                        inputs.m_bRetry, out);
            const std::time_t testEnd = std::time(nullptr);
            if (SpectrumLost(testEngine, err)) {
                return 2;
            }
            const CJudgement judgement = judge.Judge(referenceSeries, testSeries);
            if (judgement.m_nTestInput == kStatusNone) {
                err << "Zevodu: the test run stored no samples; nothing can be judged.\n";
                return 2;
            }
            if (inputs.m_finished) {
                inputs.m_finished(true, testStart, testEnd, testSeries, referenceSeries, judge);
            }
            if (judgement.ReferenceNotOk()) {
                err << "Zevodu: the reference is " << LoadString(kIdsStatusOk + judgement.m_nStatus)
                    << "; a test is judged only against an OK reference. Record the reference "
                       "again with the tank at rest.\n";
                return kExitReferenceNotOk;
            }
            out << "result\t" << VerdictWord(judgement) << "\n";
        }
    } catch (const CException& e) {
        err << "Zevodu: " << e.ErrorText() << "\n";
        return 2;
    }
    return 0;
}

int ReplayRecordings(const CProfileReader& profile, const CEngineSettings& settings,
                     CRecording& reference, CRecording* test, const std::string& spectrum,
                     std::ostream& out, std::ostream& err, CReplayedSeries* series) {
    // Each run replays its recording from the start, wrapping at its end.
    auto replay = [](CRecording* recording) {
        return CRunInput{[recording](CVerizoTest&) { recording->Rewind(); },
                         [recording](CVerizoTest& engine, int sample, double values[2]) {
                             engine.Replay(*recording, sample, values);
                         }};
    };
    CRunInputs inputs;
    inputs.m_reference = replay(&reference);
    if (test != nullptr) {
        inputs.m_test = replay(test);
    }
    if (series != nullptr) {
        inputs.m_finished = [series](bool isTest, std::time_t, std::time_t,
                                     const CSampleList& samples, const CSampleList&,
                                     const CJudge&) {
            (isTest ? series->m_test : series->m_reference) = samples;
        };
    }
    CJumpClock time;
    return RunCaptureRuns(profile, settings, inputs, spectrum, time, out, err);
}

}  // namespace zv
