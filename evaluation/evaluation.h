// How good the verdict is: a labelled test set judged case by case exactly as the headless
// replay judges it, counted into detections and false alarms with exact confidence intervals,
// and judged again from the stored band values with other thresholds.
//
// What counts: a leak case is detected only when its verdict is FAIL, and a tight case is
// correct only when its verdict is GOOD. Any other verdict (INPUT-FAILED, INCOMPLETE) proves
// nothing about the tank, so it counts against the method: missed on a leak case, a false alarm
// on a tight case. A case whose reference is not OK gets no verdict, as a technician would redo
// it; it is counted apart and in neither rate. A case whose files cannot be read or replayed is
// reported and left out of every figure.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "base/output_file.h"
#include "evaluation/capture_runs.h"
#include "evaluation/clopper_pearson.h"
#include "evaluation/manifest.h"

namespace zv {

class CJudge;

struct CCaseResult {
    enum class Kind { judged, referenceNotOk, unusable };
    CManifestCase m_case;
    Kind m_kind = Kind::unusable;
    // GOOD, FAIL, INPUT-FAILED, INCOMPLETE; for a reference that is not OK its status word.
    std::string m_strVerdict;
    std::string m_strProblem;  // why the case could not be judged
    CReplayedSeries m_series;  // the stored band values, for judging again

    // Judged, and the verdict is not the truth (FAIL for a leak, GOOD for a tight tank).
    bool Misjudged() const;
};

// Judges every case as RunHeadlessReplay would with these settings, which must have passed
// their check, on threads workers (0: one per core). Each worker loads one case at a time, so
// memory does not grow with the number of cases beyond the stored band values. Results come in
// manifest order.
std::vector<CCaseResult> JudgeCases(const CEngineSettings& settings,
                                    const std::vector<CManifestCase>& cases, unsigned threads = 0);

// The share of successes among trials, with its 95 % Clopper-Pearson interval.
struct CRate {
    int m_nSuccesses = 0;
    int m_nTrials = 0;
    std::optional<double> Value() const;  // none without trials
    CRateInterval Interval() const { return ClopperPearson(m_nSuccesses, m_nTrials); }
};

struct CFigures {
    int m_nCases = 0;  // judged or set apart; unusable cases are not cases
    int m_nTight = 0;
    int m_nLeak = 0;
    int m_nReferenceNotOk = 0;
    int m_nDetected = 0;
    int m_nMissed = 0;
    int m_nFalseAlarm = 0;
    int m_nCorrectTight = 0;

    CRate Detection() const { return {m_nDetected, m_nDetected + m_nMissed}; }
    CRate FalseAlarm() const { return {m_nFalseAlarm, m_nFalseAlarm + m_nCorrectTight}; }
};

CFigures CountResults(const std::vector<CCaseResult>& results);

// The detections by leak size, in ascending order of size (numerically when every size is a
// number); leak cases without a size are left out.
std::vector<std::pair<std::string, CRate>> DetectionBySize(const std::vector<CCaseResult>& results);

// The cases judged again from their stored band values by judge, with no new analysis.
CFigures RejudgeResults(const std::vector<CCaseResult>& results, const CJudge& judge);

struct CSweepPoint {
    std::string m_strKey;  // "Leak" or "Max" of "Test-Threshold"
    double m_dValue = 0.0;
    CFigures m_figures;
};

// The Leak thresholds from 1.05 to 5 in steps of 0.05 and Max from 0 to "Test" "Points", each
// with the settings' own value, every other threshold as set; values that fail the thresholds'
// check are left out.
std::vector<CSweepPoint> SweepThresholds(const std::vector<CCaseResult>& results,
                                         const CJudgementThresholds& thresholds);

// The highest rate of false alarms a recommended threshold may have.
constexpr double kMostFalseAlarmRate = 0.05;

// The Leak threshold with the highest rate of detection among those whose rate of false alarm
// is at most kMostFalseAlarmRate; among equals the lower false-alarm rate, then the higher
// threshold. None when no value qualifies (or no case could say).
std::optional<CSweepPoint> RecommendLeak(const std::vector<CSweepPoint>& sweep);

// The tab-separated lines --evaluate prints.
void WriteEvaluation(std::ostream& out, const std::vector<CCaseResult>& results,
                     const std::vector<CSweepPoint>& sweep);

// The per-case table and the sweep as CSV text, for a spreadsheet.
std::string CaseTableCsv(const std::vector<CCaseResult>& results);
std::string SweepCsv(const std::vector<CSweepPoint>& sweep);

// A field as CSV writes it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace zv

namespace zv {

class CProfileReader;

struct CEvaluationRequest {
    std::string m_strManifest;
    std::string m_strOutput{};  // folder for the tables and charts; empty = none
    // Files the output must not be written over besides the manifest and its recordings.
    std::vector<CProtectedFile> m_boardInputs{};
    unsigned m_nThreads = 0;  // 0: one per core
};

struct CEvaluation {
    std::vector<CCaseResult> m_results;
    std::vector<CSweepPoint> m_sweep;
    // The manifest and every recording it names: no output may land on them.
    std::vector<CProtectedFile> m_inputs;
};

// Reads the settings and the manifest, judges every case, prints WriteEvaluation's lines and,
// with an output folder, writes cases.csv and sweep.csv there. Returns the exit code: 0, or 2
// after a one-line error on err (unusable settings, a manifest that cannot be read, no usable
// case, an output that cannot be written). When done is given it receives what was judged.
int RunEvaluation(const CProfileReader& profile, const CEvaluationRequest& request,
                  std::ostream& out, std::ostream& err, CEvaluation* done = nullptr);

// The file of the output folder name, after checking that it lands on no input; content
// replaces it whole or not at all. Throws CFileException naming the file, or returns the
// refusal's sentence.
std::string WriteOutputFile(const std::string& path, const std::string& content,
                            const std::vector<CProtectedFile>& inputs);

// Creates the output folder when it does not exist; the sentence of a failure, else empty.
std::string PrepareOutputFolder(const std::string& folder);

}  // namespace zv
