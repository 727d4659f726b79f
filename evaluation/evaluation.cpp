/*
 * Runs a labelled evaluation end to end. It checks the settings, loads the manifest, prepares the
 * output folder, judges every case, sweeps the thresholds, prints the summary and writes the
 * files. Each failure writes one line to err and returns 2 before any later step. The result is
 * moved into done only on success.
 */
#include "evaluation.h"

#include <algorithm>
#include <ostream>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"

namespace zv {

int RunEvaluation(const CProfileReader& profile, const CEvaluationRequest& request,
                  std::ostream& out, std::ostream& err, CEvaluation* done) {
    const CEngineSettings settings = CEngineSettings::Read(profile);
    // The settings are checked before any case is judged; only the first problem is reported.
    if (const auto problems = settings.Problems(); !problems.empty()) {
        err << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
        return 2;
    }
    std::vector<CManifestCase> cases;
    try {
        cases = LoadManifest(request.m_strManifest);
    } catch (const CManifestError& e) {
        err << "Zevodu: " << e.what() << "\n";
        return 2;
    }
    if (cases.empty()) {
        err << "Zevodu: " << request.m_strManifest << " names no case after its header.\n";
        return 2;
    }
    // The folder is prepared before judging, so a bad output path fails before any replay.
    if (!request.m_strOutput.empty()) {
        if (const std::string problem = PrepareOutputFolder(request.m_strOutput);
            !problem.empty()) {
            err << "Zevodu: " << problem << "\n";
            return 2;
        }
    }
    CEvaluation evaluation;
    evaluation.m_thresholds = settings.Thresholds();
    evaluation.m_results = JudgeCases(settings, cases, request.m_nThreads);
    const auto usable =
        std::find_if(evaluation.m_results.begin(), evaluation.m_results.end(),
                     [](const CCaseResult& r) { return r.m_kind != CCaseResult::Kind::unusable; });
    // With no usable case, the message quotes the first result's manifest line and problem.
    if (usable == evaluation.m_results.end()) {
        const CCaseResult& first = evaluation.m_results.front();
        err << "Zevodu: " << request.m_strManifest << " has no usable case (line "
            << first.m_case.m_nLine << ": " << EscapedField(first.m_strProblem) << ").\n";
        return 2;
    }
    evaluation.m_sweep = SweepThresholds(evaluation.m_results, evaluation.m_thresholds);
    evaluation.m_inputs = request.m_testerInputs;
    // The manifest and every case's two recordings are listed in turn, with no duplicates removed.
    evaluation.m_inputs.push_back({request.m_strManifest, "the manifest " + request.m_strManifest});
    for (const CManifestCase& entry : cases) {
        for (const std::string& recording : {entry.m_strReference, entry.m_strTest}) {
            evaluation.m_inputs.push_back({recording, FormatString(kIdsRecordingNamed, recording)});
        }
    }
    // The summary is printed before any file is written, so a later write failure still leaves it
    // on out.
    WriteEvaluation(out, evaluation.m_results, evaluation.m_sweep, evaluation.m_thresholds);
    if (!request.m_strOutput.empty()) {
        std::vector<COutputFile> files = {
            {"cases.csv", CaseTableCsv(evaluation.m_results)},
            {"sweep.csv", SweepCsv(evaluation.m_sweep)},
            {"conditions.csv", ConditionsCsv(evaluation.m_results)},
        };
        // A chart failure returns 2 before WriteOutputFiles runs, so none of the files is written.
        if (request.m_charts) {
            try {
                std::vector<COutputFile> charts = request.m_charts(evaluation);
                std::move(charts.begin(), charts.end(), std::back_inserter(files));
            } catch (const std::exception& e) {
                err << "Zevodu: " << e.what() << "\n";
                return 2;
            }
        }
        if (const std::string failure =
                WriteOutputFiles(request.m_strOutput, files, evaluation.m_inputs);
            !failure.empty()) {
            err << "Zevodu: " << failure << "\n";
            return 2;
        }
    }
    if (done != nullptr) {
        *done = std::move(evaluation);
    }
    return 0;
}

}  // namespace zv
