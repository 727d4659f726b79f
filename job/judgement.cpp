/*
 * Judging runs in two stages. A CJudge is built from stored thresholds, or from the settings in
 * force, and keeps the text of every problem their check reports; JudgeReference and then Judge
 * decide the status and verdict, checking in a fixed order and stopping at the first case that
 * settles it. JudgeFor, JudgeTank and ApplyJudgement choose between a tank's stored thresholds and
 * those in force, and ResultWordId and VerdictWord turn a result into the word shown.
 */
#include "judgement.h"

#include <algorithm>
#include <cmath>

#include "base/string_table.h"
#include "job/tank_info.h"

namespace zv {
namespace {

// True when any sample has NaN in either band; an empty series gives false.
bool HoldsNoNumber(const CSampleList& series) {
    return std::any_of(series.begin(), series.end(), [](const CSample& s) {
        return std::isnan(s.m_dBand12k) || std::isnan(s.m_dBand25k);
    });
}

}  // namespace

// Example: a test is stored and classified, but the complete reference came out LOW, so the result
// stays none. Every condition holds and this returns true.
bool CJudgement::ReferenceNotOk() const {
    return !Refused() && m_nResult == kResultNone && !m_bTestIncomplete &&
           m_nTestInput != kStatusNone && m_nStatus != kStatusOk;
}

CJudge::CJudge(const CJudgementThresholds& thresholds) : CJudge(thresholds, thresholds.Check()) {}

CJudge::CJudge(const CEngineSettings& settings) : CJudge(settings.Thresholds(), settings.Check()) {}

CJudge::CJudge(const CJudgementThresholds& thresholds,
               const std::vector<CEngineSettingProblem>& problems)
    : m_thresholds(thresholds) {
    // The engine is configured even when problems are found; Usable then blocks every judgement.
    for (const CEngineSettingProblem& problem : problems) {
        m_problems.push_back(problem.m_strText);
    }
    m_engine.SetThresholds(thresholds.m_dLow, thresholds.m_dHigh, thresholds.m_dVar,
                           thresholds.m_nMax);
    m_engine.SetLeak(thresholds.m_dLeak);
}

CJudgement CJudge::JudgeReference(const CSampleList& reference) const {
    CJudgement judgement;
    // Copying the problems makes Refused true for the caller.
    if (!Usable()) {
        judgement.m_problems = m_problems;
        return judgement;
    }
    // An empty reference leaves the status none without marking it incomplete.
    if (reference.empty()) {
        return judgement;
    }
    // Example: with m_nReferencePoints at 10, seven samples mark it incomplete and the status
    // stays none.
    if (reference.size() < static_cast<std::size_t>(m_thresholds.m_nReferencePoints)) {
        judgement.m_bReferenceIncomplete = true;
        return judgement;
    }
    judgement.m_nStatus = m_engine.EvaluateReference(reference);
    return judgement;
}

CJudgement CJudge::Judge(const CSampleList& reference, const CSampleList& test) const {
    CJudgement judgement = JudgeReference(reference);
    if (judgement.Refused() || test.empty()) {
        return judgement;
    }
    // The input is classified before the length check, so even a short test reports its input.
    judgement.m_nTestInput = m_engine.EvaluateReference(test);
    if (test.size() < static_cast<std::size_t>(m_thresholds.m_nPoints)) {
        judgement.m_bTestIncomplete = true;
        return judgement;
    }
    // An incomplete reference (status none) or one that is not OK leaves the result none, which
    // ReferenceNotOk reports.
    if (judgement.m_nStatus != kStatusOk) {
        return judgement;
    }
    // A dead input or one that is no number cannot show a leak, nor its absence.
    if (judgement.m_nTestInput == kStatusLow || HoldsNoNumber(test)) {
        judgement.m_nResult = kResultInputFailed;
        return judgement;
    }
    if (m_engine.EvaluateTest(test, reference) == kResultFail) {
        // A leak raises the level and may spread it: a loud or unsteady input still fails.
        judgement.m_nResult = kResultFail;
        return judgement;
    }
    // No leak was found, but a HIGH or NOISEY input still gives INPUT-FAILED.
    judgement.m_nResult = judgement.m_nTestInput == kStatusOk ? kResultGood : kResultInputFailed;
    return judgement;
}

CJudge JudgeFor(const CTankInfo& tank, const CEngineSettings& inForce) {
    return tank.m_judgedWith ? CJudge(*tank.m_judgedWith) : CJudge(inForce);
}

CJudgement JudgeTank(const CTankInfo& tank, const CEngineSettings& inForce) {
    return JudgeFor(tank, inForce).Judge(tank.m_listReference, tank.m_listTest);
}

void ApplyJudgement(CTankInfo& tank, const CEngineSettings& inForce) {
    const CJudgement judgement = JudgeTank(tank, inForce);
    tank.m_nReferenceStatus = judgement.m_nStatus;
    tank.m_nTestResult = judgement.m_nResult;
}

int ResultWordId(int result) {
    switch (result) {
        case kResultGood:
            return kIdsResultGood;
        case kResultFail:
            return kIdsResultFail;
        case kResultInputFailed:
            return kIdsResultInputFailed;
        default:
            return 0;
    }
}

std::string VerdictWord(const CJudgement& judgement) {
    // A result's word wins over the incomplete flag.
    if (const int id = ResultWordId(judgement.m_nResult); id != 0) {
        return LoadString(id);
    }
    if (judgement.m_bTestIncomplete) {
        return LoadString(kIdsResultIncomplete);
    }
    // This literal is not loaded from the string table.
    return "UNKNOWN";
}

}  // namespace zv
