// The two charts of an evaluation, in the report's chart style: the rate of detection against
// the rate of false alarm over the Leak sweep, and the rate of detection by leak size.
#pragma once

#include <ostream>
#include <string>

#include "evaluation/evaluation.h"

namespace zv {

// Writes pd_pfa.pdf, pd_pfa.png, pd_size.pdf and pd_size.png into folder, each replacing its
// file whole, none over an input of the evaluation. Returns 0, or 2 after a one-line error on
// err naming the file.
int WriteEvaluationCharts(const CEvaluation& evaluation, const std::string& folder,
                          std::ostream& err);

}  // namespace zv
