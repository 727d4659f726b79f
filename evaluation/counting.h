// Counting judged cases into detections and false alarms, with exact intervals: over the whole
// set or one half, and by the conditions the manifest gives.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/clopper_pearson.h"
#include "evaluation/judging.h"

namespace zv {

class CJudge;

// The share of successes among trials, with its 95 % Clopper-Pearson interval.
struct CRate {
    int m_nSuccesses = 0;
    int m_nTrials = 0;
    std::optional<double> Value() const;  // none without trials
    CRateInterval Interval() const { return ClopperPearson(m_nSuccesses, m_nTrials); }
};

struct CFigures {
    int m_nCases = 0;  // judged or set apart; unusable cases are not cases
    int m_nTight = 0;
    int m_nLeak = 0;
    int m_nReferenceNotOk = 0;
    int m_nDetected = 0;
    int m_nMissed = 0;
    int m_nFalseAlarm = 0;
    int m_nCorrectTight = 0;

    CRate Detection() const { return {m_nDetected, m_nDetected + m_nMissed}; }
    CRate FalseAlarm() const { return {m_nFalseAlarm, m_nFalseAlarm + m_nCorrectTight}; }
};

// Which cases a figure counts.
enum class CaseSet { all, calibration, validation };
const char* CaseSetName(CaseSet set);  // "all", "calibration", "validation"
bool InSet(const CCaseResult& result, CaseSet set);

// How one case came out under one set of thresholds.
struct COutcome {
    CCaseResult::Kind m_kind = CCaseResult::Kind::unusable;
    bool m_bFail = false;  // judged FAIL
    bool m_bGood = false;  // judged GOOD
};

// The outcomes as the replay judged the cases.
std::vector<COutcome> OutcomesOf(const std::vector<CCaseResult>& results);
// The cases judged again from their stored band values by judge, with no new analysis.
std::vector<COutcome> Rejudged(const std::vector<CCaseResult>& results, const CJudge& judge);

CFigures CountOutcomes(const std::vector<CCaseResult>& results,
                       const std::vector<COutcome>& outcomes, CaseSet set = CaseSet::all);
CFigures CountResults(const std::vector<CCaseResult>& results, CaseSet set = CaseSet::all);

// The band of a written gain: octaves "below 0.25", "0.25-0.5", "0.5-1", "1-2", "2 and above";
// empty when no gain is given.
std::string GainBand(const std::string& gain);

// One group of cases sharing a condition, with their rates of detection (leak cases) and of
// false alarm (tight cases). The condition is "leak_size" (tight cases have none, so only
// detection counts there), "gain" (by band), "disturbance" ("without" or "with") or "clipping"
// (as written, "none" when not given).
struct CConditionRow {
    std::string m_strCondition;
    std::string m_strGroup;
    CRate m_detection;
    CRate m_falseAlarm;
};

// The rows of every condition that some case of the set gives, in a fixed order: leak sizes
// ascending (numerically when every size is a number), gain bands ascending, "without" before
// "with", "none" before the other clippings. Only judged cases count.
std::vector<CConditionRow> FiguresByCondition(const std::vector<CCaseResult>& results,
                                              const std::vector<COutcome>& outcomes,
                                              CaseSet set = CaseSet::all);

// The detections by leak size as the replay judged them, in FiguresByCondition's order.
std::vector<std::pair<std::string, CRate>> DetectionBySize(const std::vector<CCaseResult>& results);

}  // namespace zv
