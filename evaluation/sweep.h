// The thresholds swept over the stored band values of every case, and the threshold recommended
// from them: chosen on the calibration half, its figures reported on the validation half, so the
// figures printed with it are not those it was picked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "evaluation/counting.h"

namespace zv {

struct CSweepPoint {
    std::string m_strKey;  // "Leak" or "Max" of "Test-Threshold"
    double m_dValue = 0.0;
    CFigures m_figures;      // every case
    CFigures m_calibration;  // the calibration half
    CFigures m_validation;   // the validation half

    const CFigures& Figures(CaseSet set) const;
};

// The cases judged again from their stored band values by judge, with no new analysis.
CFigures RejudgeResults(const std::vector<CCaseResult>& results, const CJudge& judge);

// The sweep's Leak values: 1.05 to 5 in steps of 0.05, each the double nearest its two-decimal
// value, so that a setting of 1.15 is the sweep's own 1.15 and not a second point beside it.
std::vector<double> SweptLeaks();

// The Leak thresholds of SweptLeaks and Max from 0 to "Test" "Points", each with the settings'
// own value once, every other threshold as set; values that fail the thresholds' check are left
// out.
std::vector<CSweepPoint> SweepThresholds(const std::vector<CCaseResult>& results,
                                         const CJudgementThresholds& thresholds);

// A threshold's value as printed: Max whole, Leak with two decimals, or with as many as it takes
// to tell it from its neighbours when two decimals would round it.
std::string ThresholdText(const std::string& key, double value);

// The highest rate of false alarms a recommended threshold may have.
constexpr double kMostFalseAlarmRate = 0.05;
// The lowest rate of detection a leak size needs to count as detected.
constexpr double kLeastDetectionRate = 0.95;

// The value of key ("Leak" or "Max") with the highest rate of detection on the calibration half
// among those whose rate of false alarm there is at most kMostFalseAlarmRate; among equals the
// lower false-alarm rate, then the higher threshold. None when no value qualifies (or no case
// could say).
std::optional<CSweepPoint> RecommendThreshold(const std::vector<CSweepPoint>& sweep,
                                              const std::string& key);
inline std::optional<CSweepPoint> RecommendLeak(const std::vector<CSweepPoint>& sweep) {
    return RecommendThreshold(sweep, "Leak");
}

}  // namespace zv
