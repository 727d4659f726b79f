#include "headless_replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/c_locale.h"
#include "analysis/engine_settings.h"
#include "analysis/framework_exceptions.h"
#include "analysis/profile_reader.h"
#include "analysis/string_table.h"
#include "analysis/verizo_test.h"

namespace zv {
namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

struct CaptureRun {
    const char* label;
    int keep;  // how many of the last samples are stored
};

// One run as a capture page makes it: the recording is rewound at the start, every due
// acquisition takes "Test" "Samples" blocks, samples 0 .. Points-1 are offered for storing, and
// one more acquisition finds the run complete. Stored samples are printed and returned.
CSampleList Capture(CVerizoTest& engine, const CEngineSettings& settings, std::FILE* recording,
                    const CaptureRun& run, std::ostream& out) {
    std::rewind(recording);
    engine.SetShape(settings.m_nSamples, settings.m_nCount);
    CSampleList stored;
    for (int count = 0;; ++count) {
        double values[2] = {};
        engine.Replay(recording, count, values);
        if (count >= settings.m_nPoints) {
            break;
        }
        if (settings.m_nPoints - count <= run.keep) {
            stored.push_back({values[0], values[1]});
            out << FormatC("%s\t%d\t%.6f\t%.6f\n", run.label, count, values[0], values[1]);
        }
    }
    engine.SetShape(2, settings.m_nCount);
    return stored;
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
        out << "status\t" << LoadString(121 + status) << "\n";

        if (test) {
            CVerizoTest testEngine;
            settings.ApplyTo(testEngine);
            testEngine.SetSpectrumPath(request.m_strSpectrum);
            const CSampleList testSeries =
                Capture(testEngine, settings, test.get(), {"test", settings.m_nPoints}, out);
            const int result = testEngine.EvaluateTest(testSeries, referenceSeries);
            out << "result\t" << LoadString(125 + result) << "\n";
            if (status != kStatusOk) {
                err << "Zevodu: note: the reference is " << LoadString(121 + status)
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
