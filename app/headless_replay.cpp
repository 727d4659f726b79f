#include "headless_replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/tick_clock.h"
#include "base/c_locale.h"
#include "analysis/engine_settings.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "analysis/verizo_engine.h"
#include "analysis/capture_run.h"

namespace zv {
namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

struct CaptureRun {
    const char* label;
    int keep;  // how many of the last samples are stored
};

// A clock that moves straight to the moment the next acquisition is due.
class CJumpClock : public CTickClock {
public:
    std::int64_t NowMs() const override { return m_nNow; }
    void MoveTo(std::int64_t due) { m_nNow = std::max(m_nNow, due); }

private:
    std::int64_t m_nNow = 0;
};

// The page's part of a run: acquisitions replayed from the recording, the retained samples
// printed and kept.
class CReplaySteps : public CCaptureSteps {
public:
    CReplaySteps(CVerizoTest& engine, std::FILE* recording, const CaptureRun& run,
                 std::ostream& out)
        : m_engine(engine), m_recording(recording), m_run(run), m_out(out) {}

    void TakeSample(int sample, double values[2]) override {
        m_engine.Replay(m_recording, sample, values);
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
    std::FILE* m_recording;
    const CaptureRun& m_run;
    std::ostream& m_out;
};

// One run as a capture page makes it: the recording is rewound at the start, every due
// acquisition takes "Test" "Samples" blocks, samples 0 .. Points-1 are offered for storing, and
// one more acquisition finds the run complete. Stored samples are printed and returned.
CSampleList Capture(CVerizoTest& engine, const CEngineSettings& settings, std::FILE* recording,
                    const CaptureRun& run, std::ostream& out) {
    std::rewind(recording);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CJumpClock clock;
    CReplaySteps steps(engine, recording, run, out);
    CCaptureRun capture(steps, clock);
    steps.m_pCapture = &capture;
    capture.SetLength(settings.m_nPoints, settings.m_nDelay);
    capture.Begin();
    while (capture.IsRunning()) {
        clock.MoveTo(capture.GetNextDue());
        capture.Tick();
    }
    engine.SetShape(2, settings.m_nCount);
    return std::move(steps.m_stored);
}

FilePtr OpenRecording(const std::string& path, std::ostream& err) {
    FilePtr file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file) {
        err << "Zevodu: cannot read the recording " << path << ": " << std::strerror(errno) << "\n";
    }
    return file;
}

}  // namespace

int RunHeadlessReplay(const CProfileReader& profile, const CReplayRequest& request,
                      std::ostream& out, std::ostream& err) {
    const CEngineSettings settings = CEngineSettings::Read(profile);
    const auto problems = settings.Problems();
    if (!problems.empty()) {
        err << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
        return 2;
    }
    const FilePtr reference = OpenRecording(request.m_strReference, err);
    if (!reference) {
        return 2;
    }
    FilePtr test(nullptr, &std::fclose);
    if (!request.m_strTest.empty()) {
        test = OpenRecording(request.m_strTest, err);
        if (!test) {
            return 2;
        }
    }

    try {
        // Each capture page has its own engine configured from the same settings.
        CVerizoTest referenceEngine;
        settings.ApplyTo(referenceEngine);
        referenceEngine.SetSpectrumPath(request.m_strSpectrum);
        const CSampleList referenceSeries =
            Capture(referenceEngine, settings, reference.get(),
                    {"reference", ReadReferencePoints(profile)}, out);
        const int status = referenceEngine.EvaluateReference(referenceSeries);
        if (status == kStatusNone) {
            err << "Zevodu: the reference run stored no samples; nothing can be judged.\n";
            return 2;
        }
        out << "status\t" << LoadString(kIdsStatusOk + status) << "\n";

        if (test) {
            CVerizoTest testEngine;
            settings.ApplyTo(testEngine);
            testEngine.SetSpectrumPath(request.m_strSpectrum);
            const CSampleList testSeries =
                Capture(testEngine, settings, test.get(), {"test", settings.m_nPoints}, out);
            const int result = testEngine.EvaluateTest(testSeries, referenceSeries);
            if (result == kResultNone) {
                err << "Zevodu: the test run stored no samples; nothing can be judged.\n";
                return 2;
            }
            out << "result\t" << LoadString(kIdsResultGood + result) << "\n";
            if (status != kStatusOk) {
                err << "Zevodu: note: the reference is " << LoadString(kIdsStatusOk + status)
                    << "; the Test page starts a test only on an OK reference.\n";
            }
        }
    } catch (const CException& e) {
        err << "Zevodu: " << e.ErrorText() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace zv
