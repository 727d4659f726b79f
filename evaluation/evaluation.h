// How good the verdict is: a labelled test set judged case by case exactly as the headless
// replay judges it (judging.h), counted into detections and false alarms with exact confidence
// intervals, over the whole set, its halves and its conditions (counting.h), judged again from
// the stored band values with other thresholds (sweep.h), and printed and written
// (evaluation_output.h). This is the command that runs them in turn.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "evaluation/counting.h"
#include "evaluation/evaluation_output.h"
#include "evaluation/judging.h"
#include "evaluation/manifest.h"
#include "evaluation/sweep.h"

namespace zv {

class CProfileReader;

struct CEvaluation {
    std::vector<CCaseResult> m_results;
    std::vector<CSweepPoint> m_sweep;
    CJudgementThresholds m_thresholds;  // the settings' own
    // The manifest and every recording it names: no output may land on them.
    std::vector<CProtectedFile> m_inputs;
};

struct CEvaluationRequest {
    std::string m_strManifest;
    std::string m_strOutput{};  // folder for the tables and charts; empty = none
    // Files the output must not be written over besides the manifest and its recordings.
    std::vector<CProtectedFile> m_testerInputs{};
    unsigned m_nThreads = 0;  // 0: one per core
    // The charts of an evaluation as files of the output folder, drawn in memory; may be empty.
    // Throws std::exception naming the chart that cannot be drawn.
    std::function<std::vector<COutputFile>(const CEvaluation&)> m_charts{};
};

// Reads the settings and the manifest, judges every case, prints WriteEvaluation's lines and,
// with an output folder, writes cases.csv, sweep.csv, conditions.csv and the charts there, all
// whole or none. Returns the exit code: 0, or 2 after a one-line error on err (unusable
// settings, a manifest that cannot be read, no usable case, an output that cannot be written,
// naming the file). When done is given it receives what was judged.
int RunEvaluation(const CProfileReader& profile, const CEvaluationRequest& request,
                  std::ostream& out, std::ostream& err, CEvaluation* done = nullptr);

}  // namespace zv
