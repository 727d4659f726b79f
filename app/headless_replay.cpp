/*
 * Judges one or two recordings again with the settings read from the profile. RunHeadlessReplay
 * first checks that the settings can be used, then loads the reference recording and, when one is
 * named, the test recording at the profile's input rate. It refuses a spectrum path that would
 * land on a recording or on another tester input. It then prints the band edges and leaves the
 * samples and verdicts to ReplayRecordings, whose result becomes the exit code. Every early stop
 * writes one line on err and returns 2.
 */
#include "headless_replay.h"

#include <optional>

#include "acquisition/recording_file.h"
#include "analysis/engine_settings.h"
#include "analysis/recording.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"

namespace zv {
namespace {

// The recording loaded at the configured input rate; none after a one-line error naming it.
std::optional<CRecording> LoadReplay(const std::string& path, double rate, std::ostream& err) {
    // A CException from the loader becomes the error line here, so callers only have to test for
    // an empty optional.
    try {
        return LoadRecording(path, rate);
    } catch (const CException& e) {
        err << "Zevodu: " << e.ErrorText() << "\n";
    }
    return std::nullopt;
}

}  // namespace

void PrintBandEdges(const CEngineSettings& settings, std::ostream& out) {
    // Band 0 is labelled with kIdsBand12k and band 1 with kIdsBand25k; each takes its edges from
    // the settings under the same index.
    for (int band = 0; band < 2; ++band) {
        out << "band\t" << LoadString(band == 0 ? kIdsBand12k : kIdsBand25k) << "\t"
            << FormatBandEdges(settings.BandEdges(band)) << "\n";
    }
}

int RunHeadlessReplay(const CProfileReader& profile, const CReplayRequest& request,
                      std::ostream& out, std::ostream& err) {
    const CEngineSettings settings = CEngineSettings::Read(profile);
    const auto problems = settings.Problems();
    if (!problems.empty()) {
        // Only the first problem is reported, even when the settings have several.
        err << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
        return 2;
    }
    // 62500 applies when the profile has no "Input" "Rate" entry; the integer is widened to the
    // double rate the loader takes.
    const double rate = profile.GetProfileInt("Input", "Rate", 62500);
    std::optional<CRecording> reference = LoadReplay(request.m_strReference, rate, err);
    if (!reference) {
        return 2;
    }
    std::optional<CRecording> test;
    if (!request.m_strTest.empty()) {
        test = LoadReplay(request.m_strTest, rate, err);
        if (!test) {
            return 2;
        }
    }
    // Appending the spectrum to a recording would change that recording's verdict for good.
    if (!request.m_strSpectrum.empty()) {
        std::vector<CProtectedFile> inputs = request.m_testerInputs;
        for (const std::string& recording : {request.m_strReference, request.m_strTest}) {
            inputs.push_back({recording, FormatString(kIdsRecordingNamed, recording)});
        }
        if (const std::string refusal = OutputRefusal(request.m_strSpectrum, inputs);
            !refusal.empty()) {
            err << "Zevodu: " << refusal << "\n";
            return 2;
        }
    }
    PrintBandEdges(settings, out);
    // The test pointer is null when no test recording was named, which is how ReplayRecordings
    // tells a reference-only run apart.
    return ReplayRecordings(profile, settings, *reference, test ? &*test : nullptr,
                            request.m_strSpectrum, out, err);
}

}  // namespace zv
