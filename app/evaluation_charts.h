// The charts of an evaluation, in the report's chart style: the rate of detection against the
// rate of false alarm over the Leak sweep, the rate of detection by leak size, and both rates by
// the other conditions of the cases.
#pragma once

#include <vector>

#include "evaluation/evaluation.h"

namespace zv {

// pd_pfa.pdf, pd_pfa.png, pd_size.pdf, pd_size.png, conditions.pdf and conditions.png, drawn
// in memory for RunEvaluation to write with its tables. Throws std::runtime_error naming the
// file that cannot be drawn.
std::vector<COutputFile> DrawEvaluationCharts(const CEvaluation& evaluation);

}  // namespace zv
