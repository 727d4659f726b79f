// The value axis of the report's ratio charts, worked out the same for the preview, the PDF and
// the .xlsx, and always drawable: whatever the ratios (none, not numbers, infinite, beyond any
// round number, negative), the axis is finite and has a sane number of steps.
#pragma once

#include <string>
#include <vector>

namespace zv {

// The value axis of a ratio chart: the template's fixed 0 to 5 in steps of 1 while every ratio
// fits, else a round maximum above the largest ratio with a step that keeps about ten labels.
struct CRatioAxis {
    double m_dMax = 5.0;
    double m_dMajorUnit = 1.0;
};
inline constexpr CRatioAxis kFixedRatioAxis{};
// The axis grows no further than this; a larger ratio runs off its top.
inline constexpr double kMostAxisRatio = 1e300;
CRatioAxis RatioAxis(double largestRatio);

// The largest finite value of values, 0 when none is larger.
double LargestRatio(const std::vector<double>& values);

// A value axis as an output draws it.
struct CValueAxis {
    double m_dMin = 0.0;
    double m_dMax = kFixedRatioAxis.m_dMax;
    double m_dMajorUnit = kFixedRatioAxis.m_dMajorUnit;
};
// The most steps an axis is drawn with.
inline constexpr int kMostAxisSteps = 100;
// The axis min to max in steps of unit when that can be drawn; a range that is not finite or
// empty gives the fixed axis, a unit that would make no sane steps a round one of about ten.
CValueAxis DrawableAxis(double min, double max, double unit);
// The number of whole steps of a drawable axis (0 to kMostAxisSteps).
int AxisSteps(const CValueAxis& axis);

struct CAxisTick {
    double m_dValue = 0.0;
    std::string m_strLabel;  // as the spreadsheet's general number format shows it
};
// The labelled ticks of a drawable axis, from its minimum up.
std::vector<CAxisTick> AxisTicks(const CValueAxis& axis);

// Which categories of a chart's time axis carry a tick and a label: every m_nEvery-th from the
// first, written with m_nDecimals decimals.
struct CCategoryTicks {
    int m_nEvery = 1;
    int m_nDecimals = 1;
};
// The most labels a time axis shows, however long the run.
inline constexpr int kMostCategoryLabels = 10;
// The ticks of categories at minutes (the samples' times, evenly spaced, in order), at least
// leastEvery categories apart: at round times (1, 2 or 5 times a power of ten minutes, else a
// multiple of a whole, a tenth or a hundredth of a minute) where the spacing of the samples
// allows one within four times the least spacing.
CCategoryTicks CategoryTicks(const std::vector<double>& minutes, int leastEvery = 1);
// A category's label as the axis writes it ("0.0", "1.5").
std::string CategoryLabel(double minute, const CCategoryTicks& ticks);

// Where value is drawn against axis: a value that is no number at the axis's foot (as a blank
// cell plots), one far beyond the axis held just past it, so the curve still leaves the plot.
double PlottedValue(const CValueAxis& axis, double value);

}  // namespace zv
