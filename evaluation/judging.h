// Judging each case of a labelled test set exactly as the headless replay judges it.
//
// What counts: a leak case is detected only when its verdict is FAIL, and a tight case is
// correct only when its verdict is GOOD. Any other verdict (INPUT-FAILED, INCOMPLETE) proves
// nothing about the tank, so it counts against the method: missed on a leak case, a false alarm
// on a tight case. A case whose reference is not OK gets no verdict, as a technician would redo
// it; it is counted apart and in neither rate. A case whose files cannot be read or replayed is
// reported and left out of every figure.
#pragma once

#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "evaluation/capture_runs.h"
#include "evaluation/manifest.h"

namespace zv {

struct CCaseResult {
    enum class Kind { judged, referenceNotOk, unusable };
    CManifestCase m_case;
    Kind m_kind = Kind::unusable;
    // GOOD, FAIL, INPUT-FAILED, INCOMPLETE; for a reference that is not OK its status word.
    std::string m_strVerdict;
    std::string m_strProblem;  // why the case could not be judged
    CReplayedSeries m_series;  // the stored band values, for judging again
    // The half the case belongs to (see SplitHalves): thresholds are chosen on the calibration
    // half and their figures reported on the validation half.
    bool m_bCalibration = false;

    // Judged, and the verdict is not the truth (FAIL for a leak, GOOD for a tight tank).
    bool Misjudged() const;
};

// Judges every case as RunHeadlessReplay would with these settings, which must have passed
// their check, on threads workers (0: one per core). Each worker loads one case at a time, so
// memory does not grow with the number of cases beyond the stored band values. Results come in
// manifest order, split into halves.
std::vector<CCaseResult> JudgeCases(const CEngineSettings& settings,
                                    const std::vector<CManifestCase>& cases, unsigned threads = 0);

// The split into halves, by a rule anyone can redo from the manifest: within each truth, the
// cases in manifest order alternate, the first, third, fifth ... calibrating and the second,
// fourth ... validating. Unusable cases keep their place in the count, so the split does not
// depend on which files could be read.
void SplitHalves(std::vector<CCaseResult>& results);

}  // namespace zv
