// The test-to-reference ratios: every test value over the reference level of its band, and their
// mean. The report plots and prints them; the archive keeps the means with each test.
#pragma once

#include <vector>

#include "analysis/sample.h"

namespace zv {

// The reference level one band's ratios are taken against: the mean without one smallest and
// one largest value; with two values or one, their mean; 0 without any.
double ReferenceBaseline(const CSampleList& reference, double CSample::*band);

// One test value over the baseline; NaN against a zero baseline.
double TestRatio(double value, double baseline);

// The mean of ratios, also when their sum would pass the largest double although each is
// finite; NaN without any.
double MeanOfRatios(const std::vector<double>& ratios);

// The mean ratio of one band of a test against its reference; NaN when it cannot be computed
// (no test, a zero baseline, a value that is no number).
double MeanTestRatio(const CSampleList& reference, const CSampleList& test, double CSample::*band);

}  // namespace zv
