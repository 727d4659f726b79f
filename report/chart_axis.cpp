/*
 * Computes the axes of the report's ratio charts as plain numbers. A ratio axis grows from the
 * largest finite ratio. A value axis stays finite with at most kMostAxisSteps steps and is
 * labelled at each step. CategoryTicks chooses which time categories carry a label. RoundUnit
 * supplies the 1, 2 or 5 step for the ratio and value axes, and CategoryTicks looks for round
 * minute spacings given the samples' even spacing.
 */
#include "chart_axis.h"

#include <algorithm>
#include <cmath>

#include "base/c_locale.h"

namespace zv {
namespace {

// Steps of 1, 2 or 5 times a power of ten, the smallest giving at most ten of them over range.
double RoundUnit(double range) {
    constexpr int kMostSteps = 10;
    // Example: range 37 gives range / 10 = 3.7 and a power of ten of 1; factors 1 and 2 give 37
    // and 18.5 steps, so 5 is chosen (7.4 steps).
    double unit = std::pow(10.0, std::floor(std::log10(range / kMostSteps)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (range / (unit * factor) <= kMostSteps) {
            return unit * factor;
        }
    }
    // A range too small for a power of ten below it: one step.
    return range;
}

}  // namespace

CRatioAxis RatioAxis(double largestRatio) {
    if (!std::isfinite(largestRatio) || largestRatio <= kFixedRatioAxis.m_dMax) {
        return kFixedRatioAxis;
    }
    // Near the largest double a round maximum above the ratio would be infinite.
    const double largest = std::min(largestRatio, kMostAxisRatio);
    const double unit = RoundUnit(largest);
    // Example: a ratio of 7.3 gets unit 1 and maximum ceil(7.3) = 8; NaN, infinite and ratios up
    // to 5 keep the fixed 0 to 5.
    return {std::ceil(largest / unit) * unit, unit};
}

double LargestRatio(const std::vector<double>& values) {
    double largest = 0.0;
    for (const double value : values) {
        if (std::isfinite(value)) {
            largest = std::max(largest, value);
        }
    }
    return largest;
}

CValueAxis DrawableAxis(double min, double max, double unit) {
    const double range = max - min;
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(range) || !(range > 0.0)) {
        return {};
    }
    // Example: 0 to 1000 in units of 1 would be 1000 steps, so RoundUnit(1000) = 100 gives ten.
    if (!std::isfinite(unit) || !(unit > 0.0) || range / unit > kMostAxisSteps) {
        unit = RoundUnit(range);
    }
    return {min, max, unit};
}

int AxisSteps(const CValueAxis& axis) {
    // The epsilon lets a quotient such as 0.3 / 0.1 = 2.9999999999999996 count as 3 steps; a zero
    // unit makes the quotient infinite and gives 0 steps.
    const double steps = std::floor((axis.m_dMax - axis.m_dMin) / axis.m_dMajorUnit + 1e-9);
    return std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 0.0, double{kMostAxisSteps}))
                                : 0;
}

std::vector<CAxisTick> AxisTicks(const CValueAxis& axis) {
    std::vector<CAxisTick> ticks;
    const int steps = AxisSteps(axis);
    for (int i = 0; i <= steps; ++i) {
        // Computing min plus i units, rather than keeping a running sum, and formatting with %.10g
        // hide floating-point remainders, so 0.1 * 3 is labelled 0.3.
        const double value = axis.m_dMin + i * axis.m_dMajorUnit;
        ticks.push_back({value, FormatC("%.10g", value)});
    }
    return ticks;
}

CCategoryTicks CategoryTicks(const std::vector<double>& minutes, int leastEvery) {
    const std::size_t count = minutes.size();
    // Caps the labels at kMostCategoryLabels: 101 samples give 100 / 10 + 1 = 11, so labels fall
    // at categories 0, 11, ..., 99, ten of them.
    const long long byCount =
        count > 1 ? static_cast<long long>(count - 1) / kMostCategoryLabels + 1 : 1;
    const long long least =
        std::min<long long>(std::max<long long>({1, leastEvery, byCount}),
                            std::max<long long>(1, static_cast<long long>(count)));
    CCategoryTicks ticks{static_cast<int>(least), 1};
    const double step =
        count > 1 ? (minutes.back() - minutes.front()) / static_cast<double>(count - 1) : 0.0;
    if (!std::isfinite(step) || !(step > 0.0)) {
        return ticks;
    }
    // Thinned no further than this for the sake of a round time, nor past the run's end.
    const long long most = std::min<long long>(4 * least, std::max<long long>(least, count));
    // The categories spacing minutes apart when that is a whole number of them in range.
    const auto every = [&](double spacing) -> long long {
        const double categories = spacing / step;
        if (!(categories < static_cast<double>(most) + 0.5)) {
            return 0;
        }
        const long long whole = std::llround(categories);
        return whole >= least && std::fabs(categories - static_cast<double>(whole)) <= 1e-6 * whole
                   ? whole
                   : 0;
    };
    // Spacings grow from 0.01 minutes, so the first accepted is the smallest round one; example: a
    // 0.25-minute step with least 20 first fits at 5 minutes = 20 categories, giving every 20th
    // with no decimals.
    for (int exponent = -2; exponent <= 12; ++exponent) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (const long long k = every(factor * std::pow(10.0, exponent))) {
                return {static_cast<int>(k), std::max(0, -exponent)};
            }
        }
    }
    // This runs when no 1, 2 or 5 spacing fits; example: step 0.3, least 4, most 16: spacings 1, 2
    // and 5 give 3.33, 6.67 and 16.67 categories, none usable, and here k = 10 lands on 3 whole
    // minutes.
    for (int decimals = 0; decimals <= 2; ++decimals) {
        const double unit = std::pow(10.0, -decimals);
        for (long long k = least; k <= most; ++k) {
            const double units = static_cast<double>(k) * step / unit;
            if (std::fabs(units - std::round(units)) <= 1e-6 * units) {
                return {static_cast<int>(k), decimals};
            }
        }
    }
    return {static_cast<int>(least), 2};
}

std::string CategoryLabel(double minute, const CCategoryTicks& ticks) {
    return FormatC("%.*f", ticks.m_nDecimals, minute);
}

double PlottedValue(const CValueAxis& axis, double value) {
    if (std::isnan(value)) {
        return std::clamp(0.0, axis.m_dMin, axis.m_dMax);
    }
    const double range = axis.m_dMax - axis.m_dMin;
    // Holding values to one range beyond either end keeps huge or infinite values at coordinates
    // the painter can draw, while still off the plot.
    return std::clamp(value, axis.m_dMin - range, axis.m_dMax + range);
}

}  // namespace zv
