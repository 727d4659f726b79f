/*
 * Turns each test value of one band into a ratio against a trimmed mean of the reference values,
 * then averages those ratios. MeanTestRatio chains ReferenceBaseline, TestRatio and MeanOfRatios
 * in that order, and a NaN from a zero baseline or an empty test passes into the result.
 */
#include "band_ratios.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

double ReferenceBaseline(const CSampleList& reference, double CSample::*band) {
    if (reference.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    double smallest = reference.front().*band;
    double largest = smallest;
    for (const CSample& sample : reference) {
        const double value = sample.*band;
        sum += value;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    const double count = static_cast<double>(reference.size());
    // With values 2, 4, 6 and 100, the sum 112 loses 2 and 100, leaving 10 / 2 = 5, so one extreme
    // at each end cannot move the baseline.
    if (reference.size() > 2) {
        return (sum - smallest - largest) / (count - 2);
    }
    // Too few values to drop the extremes: their plain mean.
    return sum / count;
}

double TestRatio(double value, double baseline) {
    return baseline != 0.0 ? value / baseline : std::numeric_limits<double>::quiet_NaN();
}

double MeanOfRatios(const std::vector<double>& ratios) {
    if (ratios.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double count = static_cast<double>(ratios.size());
    double sum = 0.0;
    for (const double ratio : ratios) {
        sum += ratio;
    }
    // A sum that overflowed to infinity from finite ratios is redone by dividing each ratio first;
    // a NaN or infinite ratio still leaves the second loop's result non-finite.
    if (std::isfinite(sum)) {
        return sum / count;
    }
    double mean = 0.0;
    for (const double ratio : ratios) {
        mean += ratio / count;
    }
    return mean;
}

double MeanTestRatio(const CSampleList& reference, const CSampleList& test, double CSample::*band) {
    const double baseline = ReferenceBaseline(reference, band);
    std::vector<double> ratios;
    ratios.reserve(test.size());
    for (const CSample& sample : test) {
        ratios.push_back(TestRatio(sample.*band, baseline));
    }
    return MeanOfRatios(ratios);
}

}  // namespace zv
