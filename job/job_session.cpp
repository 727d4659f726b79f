/*
 * Holds one open job: its data, four tank records and the current tank. Runs load, new, save and
 * the save prompts over them, and tells a listener when the modified flag or file name changes.
 * Free functions reset, begin and end reference and test runs on a tank, chaining each new run to
 * the one it replaces and judging with the settings in force.
 */
#include "job_session.h"

#include <utility>

#include "analysis/verizo_engine.h"
#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "job/companion_name.h"
#include "job/error_reporter.h"
#include "job/judgement.h"
#include "job/run_identity.h"
#include "job/tank_info.h"

namespace zv {
namespace {

bool IsTankIndex(int index) {
    return index >= 0 && index < kTankCount;
}

}  // namespace

CJobSession::CJobSession(CErrorReporter& reporter, Clock clock)
    : m_reporter(reporter), m_clock(std::move(clock)) {}

CTankInfo& CJobSession::Tank(int index) {
    if (!IsTankIndex(index)) {
        throw CInvalidArgException();
    }
    return m_tanks[index];
}

const CTankInfo& CJobSession::Tank(int index) const {
    if (!IsTankIndex(index)) {
        throw CInvalidArgException();
    }
    return m_tanks[index];
}

void CJobSession::SelectTank(int index) {
    if (index != -1 && !IsTankIndex(index)) {
        throw CInvalidArgException();
    }
    // -1 is the one value outside the tank range allowed here and means no tank is selected;
    // GetCurTank then returns null.
    m_nCurTank = index;
}

CTankInfo* CJobSession::GetCurTank() {
    return IsTankIndex(m_nCurTank) ? &m_tanks[m_nCurTank] : nullptr;
}

const CTankInfo* CJobSession::GetCurTank() const {
    return IsTankIndex(m_nCurTank) ? &m_tanks[m_nCurTank] : nullptr;
}

std::string ResetReferenceQuestion(const CTankInfo& tank) {
    if (tank.m_listReference.empty()) {
        return {};
    }
    // A status at or above kStatusOk offsets into consecutive string ids from kIdsStatusOk; a
    // lower status reads as incomplete.
    const std::string status = tank.m_nReferenceStatus >= kStatusOk
                                   ? LoadString(kIdsStatusOk + tank.m_nReferenceStatus)
                                   : LoadString(kIdsIncomplete);
    if (tank.HasTest()) {
        return FormatString(kIdsResetReferenceAndTest, status);
    }
    // Without a test, an incomplete reference is cleared with no question: the text is empty.
    return tank.m_nReferenceStatus >= kStatusOk ? FormatString(kIdsResetReference, status)
                                                : std::string();
}

std::string ResetTestQuestion(const CTankInfo& tank) {
    const int word = ResultWordId(tank.m_nTestResult);
    // An empty test, or a result for which ResultWordId gives 0, asks nothing.
    return tank.m_listTest.empty() || word == 0 ? std::string()
                                                : FormatString(kIdsResetTest, LoadString(word));
}

CResetOutcome ResetReference(CTankInfo& tank) {
    CResetOutcome outcome;
    outcome.m_bCleared = tank.ClearReference();
    // The test was judged against the reference just discarded.
    outcome.m_bTestOutdated = outcome.m_bCleared && tank.HasTest();
    return outcome;
}

CResetOutcome ResetTest(CTankInfo& tank) {
    CResetOutcome outcome;
    outcome.m_bCleared = tank.ClearTest();
    return outcome;
}

std::string NewReferenceQuestion(const CTankInfo& tank) {
    // A test was judged against the reference this run replaces: the user hears so first.
    return tank.HasTest() ? LoadString(kIdsNewReference) : std::string();
}

namespace {

CRunIdentity NewRun(const std::optional<CRunIdentity>& current, const std::string& discarded,
                    const std::string& tester, std::time_t started) {
    CRunIdentity run;
    run.m_strId = NewRunId();
    run.m_strTester = tester;
    run.m_strStarted = RunTime(started);
    // The new run names the current run as the one it replaces. With no current run, it names the
    // id left by a discarded run, which the callers clear at once so it is used only once.
    run.m_strReplaces = current ? current->m_strId : discarded;
    return run;
}

void NoteEnd(std::optional<CRunIdentity>& run, std::optional<std::time_t> ended) {
    // An end time is written only when a run was begun and a time is given; otherwise m_strEnded
    // keeps what it held.
    if (run && ended) {
        run->m_strEnded = RunTime(*ended);
    }
}

}  // namespace

void BeginReferenceRun(CTankInfo& tank, const std::string& tester, std::time_t started) {
    tank.m_referenceRun =
        NewRun(tank.m_referenceRun, tank.m_strReferenceDiscarded, tester, started);
    tank.m_strReferenceDiscarded.clear();
}

void BeginTestRun(CTankInfo& tank, const std::string& tester, std::time_t started) {
    tank.m_testRun = NewRun(tank.m_testRun, tank.m_strTestDiscarded, tester, started);
    tank.m_strTestDiscarded.clear();
}

CReferenceRunEnd EndReferenceRun(CTankInfo& tank, const CEngineSettings& settings,
                                 const std::optional<CResampledRun>& resampled,
                                 std::optional<std::time_t> ended) {
    CReferenceRunEnd end;
    NoteEnd(tank.m_referenceRun, ended);
    // The tank keeps the thresholds, resampling and bands this run used, before the reference
    // itself is judged.
    tank.m_judgedWith = settings.Thresholds();
    tank.m_referenceResampled = resampled;
    tank.m_referenceBands = settings.Bands();
    end.m_judgement = CJudge(settings).JudgeReference(tank.m_listReference);
    tank.m_nReferenceStatus = end.m_judgement.m_nStatus;
    // The stored test was judged against the reference just replaced.
    end.m_bTestOutdated = tank.HasTest();
    return end;
}

void EndTestRun(CTankInfo& tank, const CEngineSettings& settings,
                const std::optional<CResampledRun>& resampled, std::optional<std::time_t> ranAt) {
    tank.m_judgedWith = settings.Thresholds();
    tank.m_testResampled = resampled;
    tank.m_nTestDelay = settings.m_nDelay;
    tank.m_testBands = settings.Bands();
    NoteEnd(tank.m_testRun, ranAt);
    // Without ranAt, neither the run end nor the test time is touched, though the judgement is
    // still applied.
    ApplyJudgement(tank, settings);
    if (ranAt) {
        tank.StampTestTime(*ranAt);
    }
}

CJudgement JudgeStoredReference(CTankInfo& tank, const CEngineSettings& inForce) {
    const CJudgement judgement = JudgeFor(tank, inForce).JudgeReference(tank.m_listReference);
    tank.m_nReferenceStatus = judgement.m_nStatus;
    return judgement;
}

int ReferenceStatusId(const CJudgement& judgement) {
    // A status of 0 or above maps to kIdsStatusOk plus the status. A negative status maps to
    // kIdsIncomplete when the reference was incomplete or the judgement was not refused, and to 0
    // only for a refused judgement of a complete reference.
    if (judgement.m_nStatus >= 0) {
        return kIdsStatusOk + judgement.m_nStatus;
    }
    // Too few samples, or thresholds that cannot judge: no status.
    return judgement.m_bReferenceIncomplete || !judgement.Refused() ? kIdsIncomplete : 0;
}

int TestStatusId(const CTankInfo& tank) {
    const int word = ResultWordId(tank.m_nTestResult);
    // A result with no word of its own reads as incomplete.
    return word != 0 ? word : kIdsIncomplete;
}

bool CJobSession::IsReferenceOk() const {
    const CTankInfo* tank = GetCurTank();
    // Only a status equal to kStatusOk counts, not a status above it; with no selected tank the
    // reference is not ok.
    return tank != nullptr && tank->m_nReferenceStatus == kStatusOk;
}

void CJobSession::SetModified(bool modified) {
    m_bModified = modified;
    TellIfChanged();
}

void CJobSession::TellIfChanged() {
    // The listener hears only when the flag or the user file differs from what it was last told,
    // so repeating SetModified with the same value stays silent.
    if (m_bToldModified == m_bModified && m_strToldFile == m_job.m_strUserFile) {
        return;
    }
    m_bToldModified = m_bModified;
    m_strToldFile = m_job.m_strUserFile;
    if (m_changed) {
        m_changed();
    }
}

bool CJobSession::ClearOutdatedTest() {
    CTankInfo* tank = GetCurTank();
    if (tank == nullptr || !tank->HasTest()) {
        return false;
    }
    // As a Reset of the test: the next test names the one cleared as the run it replaces.
    tank->ClearTest();
    tank->m_nTestResult = -1;
    SetModified();
    return true;
}

bool CJobSession::Load(const std::string& path) {
    // TellIfChanged runs whether or not the load succeeded, so a changed file name or flag reaches
    // the listener either way.
    const bool loaded = LoadUserFile(path, m_job, m_tanks, m_reporter, m_clock());
    TellIfChanged();
    return loaded;
}

void CJobSession::New(const std::string& path, const CContractorDefaults& defaults) {
    NewJob(path, defaults, m_job, m_tanks, m_clock());
    TellIfChanged();
}

std::string CJobSession::SaveRefusal(const std::string& path) const {
    std::vector<CProtectedFile> inputs;
    if (m_testerFiles) {
        inputs = m_testerFiles();
    }
    // Over its own user file the job replaces its files together; under another name the files
    // it was read from stay another job's, which would lose its tanks to this one.
    const std::string& own = m_job.m_strUserFile;
    if (!own.empty() && !SameFile(path, own)) {
        for (CProtectedFile& file : JobFiles(own, m_tanks)) {
            inputs.push_back(std::move(file));
        }
    }
    std::vector<std::string> outputs{path};
    // "dl" is left out of the outputs because a save never writes it, while JobFiles still
    // protects it as an input.
    for (const char* suffix : {"cf", "ul", "pr"}) {
        for (int tank = 0; tank < kTankCount; ++tank) {
            outputs.push_back(CompanionPath(path, suffix, tank));
        }
    }
    // The first output that would replace a protected input stops the save with OutputRefusal's
    // text; an empty text means every path passed.
    for (const std::string& output : outputs) {
        if (std::string refusal = OutputRefusal(output, inputs); !refusal.empty()) {
            return refusal;
        }
    }
    return {};
}

bool CJobSession::Save(const std::string& path) {
    if (const std::string refusal = SaveRefusal(path); !refusal.empty()) {
        m_reporter.ReportError(refusal);
        return false;
    }
    // The save writes copies carrying the new path; m_job and m_tanks change only after
    // SaveUserFile succeeds, so a failed save leaves the session as it was.
    CJobData job = m_job;
    job.m_strUserFile = path;
    CTankArray tanks = m_tanks;
    if (!SaveUserFile(path, job, tanks, m_reporter)) {
        return false;
    }
    m_job.m_strUserFile = path;
    // The file now holds the job: only a later change asks to save it again.
    m_bModified = false;
    // Move each record's contents; pages keep pointing at the same four records.
    for (int i = 0; i < kTankCount; ++i) {
        m_tanks[i] = std::move(tanks[i]);
    }
    TellIfChanged();
    if (m_saved) {
        m_saved();
    }
    return true;
}

std::string CJobSession::SaveQuestion() const {
    if (m_job.m_strUserFile.empty()) {
        return LoadString(kIdsSaveChanges);
    }
    return FormatString(kIdsSaveChangesTo, m_job.m_strUserFile);
}

bool CJobSession::PromptSave(CSaveQuestions& questions) {
    // No lets the caller go on without saving; Cancel stops it; Yes goes on to save.
    switch (questions.AskToSave(SaveQuestion())) {
        case CSaveQuestions::Answer::No:
            return true;
        case CSaveQuestions::Answer::Yes:
            break;
        case CSaveQuestions::Answer::Cancel:
            return false;
    }
    std::string target = m_job.m_strUserFile;
    // A job never saved asks for a place first; a named job tries its own file and asks only after
    // a failed save.
    bool ask = target.empty();
    for (;;) {
        if (ask) {
            std::optional<std::string> chosen = questions.AskWhereToSave(target);
            // Declining to choose a place cancels, like Cancel, and returns false.
            if (!chosen) {
                return false;
            }
            target = std::move(*chosen);
        }
        if (Save(target)) {
            return true;
        }
        // The failure was reported; the job stays as it was and another place is offered.
        ask = true;
    }
}

bool CJobSession::ConfirmSave(CSaveQuestions& questions) {
    return m_bModified ? PromptSave(questions) : true;
}

}  // namespace zv
