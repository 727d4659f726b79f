/*
 * Turns per-case results into counts and exact rates. Outcomes come either from the verdict words
 * the replay stored (OutcomesOf) or from judging the stored series again (Rejudged); both keep one
 * outcome per result, in the same order. CountOutcomes and FiguresByCondition pair results[i] with
 * outcomes[i] and stop at the shorter vector. Unusable cases are dropped. Cases with a reference
 * that is not OK count as cases but enter no rate. FiguresByCondition collects groups in a
 * std::map per condition, then SortGroups sets their final order.
 */
#include "counting.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/c_locale.h"
#include "base/string_table.h"
#include "job/judgement.h"

namespace zv {
namespace {

// True only when the whole text is consumed and the value is finite: "1.5x", "" and an infinite
// value all fail.
bool Number(const std::string& text, double& value) {
    char* end = nullptr;
    value = StrToDC(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

// A reference-not-OK case is counted in m_nCases and as tight or leak, but never as detected,
// missed, false alarm or correct. A tight case with any verdict but GOOD counts as a false alarm;
// a leak case with any verdict but FAIL counts as missed.
void Count(CFigures& figures, bool leak, const COutcome& outcome) {
    if (outcome.m_kind == CCaseResult::Kind::unusable) {
        return;
    }
    ++figures.m_nCases;
    ++(leak ? figures.m_nLeak : figures.m_nTight);
    if (outcome.m_kind == CCaseResult::Kind::referenceNotOk) {
        ++figures.m_nReferenceNotOk;
        return;
    }
    if (leak) {
        ++(outcome.m_bFail ? figures.m_nDetected : figures.m_nMissed);
    } else {
        ++(outcome.m_bGood ? figures.m_nCorrectTight : figures.m_nFalseAlarm);
    }
}

// The gain bands in their order, each from its lower edge up to the next one's.
struct CGainBand {
    double low;
    const char* name;
};
// Lower edges must ascend: GainBand keeps the last band whose edge the value reaches.
constexpr CGainBand kGainBands[] = {
    {0.0, "below 0.25"}, {0.25, "0.25-0.5"}, {0.5, "0.5-1"}, {1.0, "1-2"}, {2.0, "2 and above"},
};

int GainBandOrder(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kGainBands); ++i) {
        if (name == kGainBands[i].name) {
            return static_cast<int>(i);
        }
    }
    // Names that are not bands sort after every band.
    return static_cast<int>(std::size(kGainBands));
}

// The order of the groups of one condition.
void SortGroups(const std::string& condition, std::vector<CConditionRow>& rows) {
    // Groups are reordered numerically only if every group parses as a number; otherwise the map's
    // text order stays. For example, "10" and "2" become 2, 10, but adding "small" leaves "10",
    // "2", "small".
    if (condition == "leak_size") {
        bool numbers = true;
        for (const CConditionRow& row : rows) {
            double value = 0.0;
            numbers = numbers && Number(row.m_strGroup, value);
        }
        if (numbers) {
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                double x = 0.0;
                double y = 0.0;
                Number(a.m_strGroup, x);
                Number(b.m_strGroup, y);
                return x < y;
            });
        }
    } else if (condition == "gain") {
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return GainBandOrder(a.m_strGroup) < GainBandOrder(b.m_strGroup);
        });
    } else {
        // "without" and "none" first; the rest keep their text order.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            // The sort is needed because "with" precedes "without" in text order. The stable sort
            // keeps the text order of the remaining groups.
            const bool aFirst = a.m_strGroup == "without" || a.m_strGroup == "none";
            const bool bFirst = b.m_strGroup == "without" || b.m_strGroup == "none";
            return aFirst && !bFirst;
        });
    }
}

}  // namespace

const char* CaseSetName(CaseSet set) {
    switch (set) {
        case CaseSet::calibration:
            return "calibration";
        case CaseSet::validation:
            return "validation";
        case CaseSet::all:
            break;
    }
    // Reached for CaseSet::all and for any value outside the enum.
    return "all";
}

bool InSet(const CCaseResult& result, CaseSet set) {
    switch (set) {
        case CaseSet::calibration:
            return result.m_bCalibration;
        case CaseSet::validation:
            // Validation is every case not flagged as calibration, so the two halves split the
            // whole set.
            return !result.m_bCalibration;
        case CaseSet::all:
            break;
    }
    return true;
}

std::optional<double> CRate::Value() const {
    // No trials yields no value rather than a division by zero.
    if (m_nTrials <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(m_nSuccesses) / m_nTrials;
}

std::vector<COutcome> OutcomesOf(const std::vector<CCaseResult>& results) {
    // The verdict words are loaded once and compared as text; cases that are not judged get
    // neither flag.
    const std::string fail = LoadString(kIdsResultFail);
    const std::string good = LoadString(kIdsResultGood);
    std::vector<COutcome> outcomes;
    outcomes.reserve(results.size());
    for (const CCaseResult& result : results) {
        const bool judged = result.m_kind == CCaseResult::Kind::judged;
        outcomes.push_back({result.m_kind, judged && result.m_strVerdict == fail,
                            judged && result.m_strVerdict == good});
    }
    return outcomes;
}

std::vector<COutcome> Rejudged(const std::vector<CCaseResult>& results, const CJudge& judge) {
    std::vector<COutcome> outcomes;
    outcomes.reserve(results.size());
    for (const CCaseResult& result : results) {
        if (result.m_kind == CCaseResult::Kind::unusable) {
            // An unusable case keeps its slot with a default outcome, so indices still match
            // results.
            outcomes.push_back({});
            continue;
        }
        const CJudgement judgement =
            judge.Judge(result.m_series.m_reference, result.m_series.m_test);
        if (judgement.ReferenceNotOk()) {
            outcomes.push_back({CCaseResult::Kind::referenceNotOk, false, false});
            continue;
        }
        const std::string word = VerdictWord(judgement);
        outcomes.push_back({CCaseResult::Kind::judged, word == LoadString(kIdsResultFail),
                            word == LoadString(kIdsResultGood)});
    }
    return outcomes;
}

CFigures CountOutcomes(const std::vector<CCaseResult>& results,
                       const std::vector<COutcome>& outcomes, CaseSet set) {
    CFigures figures;
    for (std::size_t i = 0; i < results.size() && i < outcomes.size(); ++i) {
        if (InSet(results[i], set)) {
            Count(figures, results[i].m_case.m_bLeak, outcomes[i]);
        }
    }
    return figures;
}

CFigures CountResults(const std::vector<CCaseResult>& results, CaseSet set) {
    return CountOutcomes(results, OutcomesOf(results), set);
}

std::string GainBand(const std::string& gain) {
    double value = 0.0;
    // Empty or non-numeric gains give no band, so the case joins no gain group.
    if (gain.empty() || !Number(gain, value)) {
        return {};
    }
    const char* band = kGainBands[0].name;
    // For example, 0.3 ends at "0.25-0.5", 2.0 at "2 and above", and a negative value stays in
    // "below 0.25".
    for (const CGainBand& b : kGainBands) {
        if (value >= b.low) {
            band = b.name;
        }
    }
    return band;
}

std::vector<CConditionRow> FiguresByCondition(const std::vector<CCaseResult>& results,
                                              const std::vector<COutcome>& outcomes, CaseSet set) {
    // The group of a case under each condition; empty: the case says nothing of it.
    auto group = [](const CManifestCase& c, const std::string& condition) -> std::string {
        if (condition == "leak_size") {
            // Only leak cases have a leak-size group, so tight cases never add false-alarm trials
            // there.
            return c.m_bLeak ? c.m_strLeakSize : std::string();
        }
        if (condition == "gain") {
            return GainBand(c.m_strGain);
        }
        if (condition == "disturbance") {
            return c.m_strDisturbance.empty() ? std::string() : c.Disturbed() ? "with" : "without";
        }
        return c.m_strClipping.empty() ? std::string() : c.Clipped() ? c.m_strClipping : "none";
    };
    std::vector<CConditionRow> rows;
    for (const std::string condition : {"leak_size", "gain", "disturbance", "clipping"}) {
        std::map<std::string, CConditionRow> groups;
        for (std::size_t i = 0; i < results.size() && i < outcomes.size(); ++i) {
            const CCaseResult& result = results[i];
            const std::string name = group(result.m_case, condition);
            if (name.empty() || !InSet(result, set)) {
                continue;
            }
            // The row is created before the judged check, so a group whose cases were all set
            // apart still appears, with zero trials.
            CConditionRow& row = groups[name];
            row.m_strCondition = condition;
            row.m_strGroup = name;
            if (outcomes[i].m_kind != CCaseResult::Kind::judged) {
                continue;
            }
            CRate& rate = result.m_case.m_bLeak ? row.m_detection : row.m_falseAlarm;
            ++rate.m_nTrials;
            // For tight cases, success means a false alarm: any outcome but GOOD, matching Count.
            const bool success = result.m_case.m_bLeak ? outcomes[i].m_bFail : !outcomes[i].m_bGood;
            if (success) {
                ++rate.m_nSuccesses;
            }
        }
        std::vector<CConditionRow> sorted;
        // The map yields groups in text order; SortGroups then reorders them only where the
        // condition needs it.
        for (auto& [name, row] : groups) {
            sorted.push_back(std::move(row));
        }
        SortGroups(condition, sorted);
        rows.insert(rows.end(), sorted.begin(), sorted.end());
    }
    return rows;
}

std::vector<std::pair<std::string, CRate>> DetectionBySize(
    const std::vector<CCaseResult>& results) {
    std::vector<std::pair<std::string, CRate>> sizes;
    // Uses the replay's own outcomes over all cases.
    for (const CConditionRow& row : FiguresByCondition(results, OutcomesOf(results))) {
        if (row.m_strCondition == "leak_size") {
            sizes.emplace_back(row.m_strGroup, row.m_detection);
        }
    }
    return sizes;
}

}  // namespace zv
