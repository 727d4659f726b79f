/*
 * Rejudges stored case results under varied judgement thresholds. SweepThresholds varies one
 * threshold at a time, either the Leak level or the Max count, and counts outcomes for all cases,
 * the calibration set and the validation set. RecommendThreshold picks a point from those figures,
 * looking only at calibration figures, and ThresholdText prints a threshold value.
 */
#include "sweep.h"

#include <charconv>
#include <cmath>
#include <set>

#include "base/c_locale.h"
#include "job/judgement.h"

namespace zv {

// Any set other than calibration or validation, including all, gets the figures over every case.
const CFigures& CSweepPoint::Figures(CaseSet set) const {
    switch (set) {
        case CaseSet::calibration:
            return m_calibration;
        case CaseSet::validation:
            return m_validation;
        case CaseSet::all:
            break;
    }
    return m_figures;
}

CFigures RejudgeResults(const std::vector<CCaseResult>& results, const CJudge& judge) {
    return CountOutcomes(results, Rejudged(results, judge));
}

std::vector<double> SweptLeaks() {
    std::vector<double> leaks;
    for (int step = 21; step <= 100; ++step) {
        // A correctly rounded division: the same double as the text "1.15" reads as.
        leaks.push_back(step / 20.0);
    }
    return leaks;
}

std::vector<CSweepPoint> SweepThresholds(const std::vector<CCaseResult>& results,
                                         const CJudgementThresholds& thresholds) {
    std::vector<CSweepPoint> sweep;
    // Copies the thresholds and changes only the keyed one; a key other than "Leak" sets Max.
    auto add = [&](const char* key, double value) {
        CJudgementThresholds varied = thresholds;
        if (std::string(key) == "Leak") {
            varied.m_dLeak = value;
        } else {
            varied.m_nMax = static_cast<int>(value);
        }
        const CJudge judge(varied);
        // Combinations that CJudge finds unusable leave no point.
        if (!judge.Usable()) {
            return;
        }
        const std::vector<COutcome> outcomes = Rejudged(results, judge);
        sweep.push_back({key, value, CountOutcomes(results, outcomes, CaseSet::all),
                         CountOutcomes(results, outcomes, CaseSet::calibration),
                         CountOutcomes(results, outcomes, CaseSet::validation)});
    };
    const std::vector<double> swept = SweptLeaks();
    // The set removes a duplicate of the threshold in force and sorts the values upwards, as
    // RecommendThreshold relies on.
    std::set<double> leaks(swept.begin(), swept.end());
    leaks.insert(thresholds.m_dLeak);
    for (double leak : leaks) {
        add("Leak", leak);
    }
    std::set<int> maxima{thresholds.m_nMax};
    for (int max = 0; max <= thresholds.m_nPoints; ++max) {
        maxima.insert(max);
    }
    for (int max : maxima) {
        add("Max", max);
    }
    return sweep;
}

std::string ThresholdText(const std::string& key, double value) {
    if (key == "Max") {
        return FormatC("%d", static_cast<int>(value));
    }
    // 1.15 prints as "1.15". 1.125 would print as "1.13", which reads back as a different value,
    // so it becomes "1.125".
    const std::string fixed = FormatC("%.2f", value);
    if (StrToDC(fixed.c_str()) == value) {
        return fixed;
    }
    // The shortest text that reads back as the value itself.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::optional<CSweepPoint> RecommendThreshold(const std::vector<CSweepPoint>& sweep,
                                              const std::string& key) {
    std::optional<CSweepPoint> best;
    for (const CSweepPoint& point : sweep) {
        const std::optional<double> pd = point.m_calibration.Detection().Value();
        const std::optional<double> pfa = point.m_calibration.FalseAlarm().Value();
        // Skips points without both rates and points over the false-alarm limit; none left gives
        // an empty result.
        if (point.m_strKey != key || !pd || !pfa || *pfa > kMostFalseAlarmRate) {
            continue;
        }
        if (best) {
            const double bestPd = *best->m_calibration.Detection().Value();
            const double bestPfa = *best->m_calibration.FalseAlarm().Value();
            // With pd 0.9 at pfa 0.02 and then pd 0.9 at pfa 0.01, the second point wins.
            if (*pd < bestPd || (*pd == bestPd && *pfa > bestPfa)) {
                continue;
            }
            // Equal in both: the sweep goes upwards, so the later is the higher threshold.
        }
        best = point;
    }
    return best;
}

}  // namespace zv
