// The one place a reference status and a test verdict are decided. The window, the commands
// without a window, the report, the record and the export all ask here, and only with
// thresholds that pass their check: a verdict never depends on who shows it.
#pragma once

#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "analysis/sample.h"
#include "analysis/verizo_engine.h"

namespace zv {

class CTankInfo;

struct CJudgement {
    // The thresholds' problems; when there are any, nothing below was judged.
    std::vector<std::string> m_problems;
    int m_nStatus = kStatusNone;          // none while the reference is empty or incomplete
    bool m_bReferenceIncomplete = false;  // fewer samples than "Test-Ref" "Points"
    int m_nResult = kResultNone;
    bool m_bTestIncomplete = false;  // fewer samples than a test run stores
    // The test input, classified like a reference: dead (LOW), overloaded (HIGH), unsteady or
    // no number (NOISEY). kStatusNone without a test.
    int m_nTestInput = kStatusNone;

    bool Refused() const { return !m_problems.empty(); }
    // A test is stored but the reference it needs is not OK, so no verdict can be given.
    bool ReferenceNotOk() const;
};

class CJudge {
public:
    // Thresholds kept with a stored verdict, checked on their own.
    explicit CJudge(const CJudgementThresholds& thresholds);
    // The settings in force: every one of them must pass the check, not only the thresholds,
    // since settings that could not have measured a series cannot judge one either.
    explicit CJudge(const CEngineSettings& settings);

    const CJudgementThresholds& Thresholds() const { return m_thresholds; }
    bool Usable() const { return m_problems.empty(); }
    // Why the thresholds cannot judge; empty when they can.
    const std::vector<std::string>& Problems() const { return m_problems; }

    // The reference's status (with the test fields left as none).
    CJudgement JudgeReference(const CSampleList& reference) const;
    // The reference's status and the test's verdict against it. A test is GOOD only when the
    // reference is complete and OK, the test run is complete, its input passes the checks a
    // reference gets and it shows no leak.
    CJudgement Judge(const CSampleList& reference, const CSampleList& test) const;
    // The engine configured with these thresholds: its labels of single values (OK, LOW, HIGH,
    // LEAK) are those the verdict counts.
    const CVerizoTest& Evaluator() const { return m_engine; }

private:
    CJudge(const CJudgementThresholds& thresholds,
           const std::vector<CEngineSettingProblem>& problems);

    CJudgementThresholds m_thresholds;
    std::vector<std::string> m_problems;
    CVerizoTest m_engine;
};

// The judge of a stored tank: the thresholds it was judged with, else the settings in force.
CJudge JudgeFor(const CTankInfo& tank, const CEngineSettings& inForce);
// A stored tank judged from its stored values by JudgeFor.
CJudgement JudgeTank(const CTankInfo& tank, const CEngineSettings& inForce);
// Puts JudgeTank's status and verdict into the tank, where the window keeps them.
void ApplyJudgement(CTankInfo& tank, const CEngineSettings& inForce);

// The string id of a result's word: GOOD, FAIL or INPUT-FAILED; 0 for none.
int ResultWordId(int result);
// The word a report prints for a judgement: GOOD, FAIL, INPUT-FAILED, INCOMPLETE for a test run
// that was cut short, else UNKNOWN.
std::string VerdictWord(const CJudgement& judgement);

}  // namespace zv
