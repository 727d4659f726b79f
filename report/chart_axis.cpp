#include "chart_axis.h"

#include <algorithm>
#include <cmath>

#include "base/c_locale.h"

namespace zv {
namespace {

// Steps of 1, 2 or 5 times a power of ten, the smallest giving at most ten of them over range.
double RoundUnit(double range) {
    constexpr int kMostSteps = 10;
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
    if (!std::isfinite(unit) || !(unit > 0.0) || range / unit > kMostAxisSteps) {
        unit = RoundUnit(range);
    }
    return {min, max, unit};
}

int AxisSteps(const CValueAxis& axis) {
    const double steps = std::floor((axis.m_dMax - axis.m_dMin) / axis.m_dMajorUnit + 1e-9);
    return std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 0.0, double{kMostAxisSteps}))
                                : 0;
}

std::vector<CAxisTick> AxisTicks(const CValueAxis& axis) {
    std::vector<CAxisTick> ticks;
    const int steps = AxisSteps(axis);
    for (int i = 0; i <= steps; ++i) {
        const double value = axis.m_dMin + i * axis.m_dMajorUnit;
        ticks.push_back({value, FormatC("%.10g", value)});
    }
    return ticks;
}

double PlottedValue(const CValueAxis& axis, double value) {
    if (std::isnan(value)) {
        return std::clamp(0.0, axis.m_dMin, axis.m_dMax);
    }
    const double range = axis.m_dMax - axis.m_dMin;
    return std::clamp(value, axis.m_dMin - range, axis.m_dMax + range);
}

}  // namespace zv
