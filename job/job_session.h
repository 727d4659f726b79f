// The job in memory, apart from any window: its texts and four tanks, the selected tank, whether
// it changed since it was taken in, and the open, new and save flows with the decisions of the
// save prompt. The sheet drives it and puts the user's answers to its questions.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine_settings.h"
#include "base/output_file.h"
#include "job/job_data.h"
#include "job/judgement.h"
#include "job/tank_info.h"
#include "job/user_file.h"

namespace zv {

class CErrorReporter;

// What the save prompt asks the user.
class CSaveQuestions {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~CSaveQuestions() = default;
    // Whether to save the job before it is replaced or closed.
    virtual Answer AskToSave(const std::string& question) = 0;
    // Where to save it, starting from initialName; none when the user cancelled.
    virtual std::optional<std::string> AskWhereToSave(const std::string& initialName) = 0;
};

// What a Reset of a tank's reference or test would discard beyond its samples: the question to
// ask first, or the empty text when no result goes with them. A reference Reset takes the test
// judged against it along.
std::string ResetReferenceQuestion(const CTankInfo& tank);
std::string ResetTestQuestion(const CTankInfo& tank);

// What a Reset of a series did to its tank.
struct CResetOutcome {
    // Samples were discarded (an empty series discards nothing and changes no job).
    bool m_bCleared = false;
    // A test is stored that was judged against the reference just discarded: the job session
    // clears it (CJobSession::ClearOutdatedTest).
    bool m_bTestOutdated = false;
};
// Empties the reference and its status; the test judged against it is outdated.
CResetOutcome ResetReference(CTankInfo& tank);
// Empties the test and its verdict.
CResetOutcome ResetTest(CTankInfo& tank);

// The question a new reference run asks first: a stored test was judged against the reference
// the run replaces. Empty when there is none.
std::string NewReferenceQuestion(const CTankInfo& tank);

// A run starts in the tank's reference or test series: it gets an id of its own and names the
// tester (empty when not known), its start and the run it takes the place of, the one a Reset
// discarded from the series.
void BeginReferenceRun(CTankInfo& tank, const std::string& tester, std::time_t started);
void BeginTestRun(CTankInfo& tank, const std::string& tester, std::time_t started);

// A finished reference run: the judgement of the new series, and whether a stored test, judged
// against the reference it replaced, is outdated now.
struct CReferenceRunEnd {
    CJudgement m_judgement;
    bool m_bTestOutdated = false;
};
// Stores what a finished reference run leaves in its tank: the thresholds that judge it, the
// run's resampling, the series' status and, when known, when the run ended.
CReferenceRunEnd EndReferenceRun(CTankInfo& tank, const CEngineSettings& settings,
                                 const std::optional<CResampledRun>& resampled,
                                 std::optional<std::time_t> ended = std::nullopt);
// Stores what a finished test run leaves in its tank: the thresholds, the run's resampling and
// delay, the verdict and, when known, the time the test ran (its end), which the report states
// in place of the time the job was made.
void EndTestRun(CTankInfo& tank, const CEngineSettings& settings,
                const std::optional<CResampledRun>& resampled, std::optional<std::time_t> ranAt);
// The stored reference classified again with the thresholds that judged it (those in force for
// a record that does not keep them), so that it reads as it did when it was recorded; the status
// is stored.
CJudgement JudgeStoredReference(CTankInfo& tank, const CEngineSettings& inForce);

// The string id of the status line under a reference: its status, else "Incomplete" (too few
// samples), or 0 (no status) when thresholds that cannot judge gave none.
int ReferenceStatusId(const CJudgement& judgement);
// The string id of the status line under a test: its verdict, else "Incomplete".
int TestStatusId(const CTankInfo& tank);

class CJobSession {
public:
    using Clock = std::function<std::time_t()>;

    // Reporter and clock must outlive the session; the clock stamps the records of new tanks.
    explicit CJobSession(
        CErrorReporter& reporter, Clock clock = [] { return std::time(nullptr); });

    CJobData& Job() { return m_job; }
    const CJobData& Job() const { return m_job; }
    CTankArray& Tanks() { return m_tanks; }
    const CTankArray& Tanks() const { return m_tanks; }
    // The record at index; an index outside the four tanks throws CInvalidArgException.
    CTankInfo& Tank(int index);
    const CTankInfo& Tank(int index) const;

    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified = true);

    // The selected tank's index, -1 while none is.
    int CurTank() const { return m_nCurTank; }
    // Selects the tank at index, or none with -1; any other index outside the four tanks throws
    // CInvalidArgException and changes nothing.
    void SelectTank(int index);
    // The selected record, or none while no tank (or no existing one) is selected.
    CTankInfo* GetCurTank();
    const CTankInfo* GetCurTank() const;
    // The selected tank's reference is classified OK: only then may its test be taken.
    bool IsReferenceOk() const;
    // The selected tank got a new reference: its test and verdict, judged against the one
    // replaced, are cleared and the job is modified. False when there was nothing to clear.
    bool ClearOutdatedTest();

    // Reads the job at path. False, after reporting, when the user file cannot be read; then
    // nothing of the job changes.
    bool Load(const std::string& path);
    // Starts an empty job under path with the contractor defaults (the site fields stay).
    void New(const std::string& path, const CContractorDefaults& defaults);
    // Writes the job under path. Only a save that succeeded makes path the job's user file, gives
    // the records their derived file names and clears the modified flag; a failed one changes
    // nothing of the job. A save whose user file or companion files would land on a file the
    // tester reads (SetTesterFiles), or, under another name than the job's own, on a file the
    // open job was read from (stored names included), writes nothing and reports which.
    bool Save(const std::string& path);
    // Why a save under path would write over a file the tester reads; empty when it may go on.
    std::string SaveRefusal(const std::string& path) const;
    // The tester's own files no save may replace (its settings, board file, recordings and
    // archive), asked for at each save since the settings may name others by then.
    void SetTesterFiles(std::function<std::vector<CProtectedFile>()> files) {
        m_testerFiles = std::move(files);
    }

    // Called after every save that succeeded, whichever flow made it.
    void SetSavedHandler(std::function<void()> saved) { m_saved = std::move(saved); }
    // Called whenever the modified flag or the user file changed, however it changed, so that
    // the window's title follows the job.
    void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // "Save changes?" for a job without a user file, else "Save changes to <path>?".
    std::string SaveQuestion() const;
    // The save prompt: No goes on unsaved, Cancel stops, Yes saves (asking where when the job
    // has no user file). A failed save offers another place until one succeeds or the user
    // cancels. True when the caller may go on and replace or close the job.
    bool PromptSave(CSaveQuestions& questions);
    // The prompt, when the job is modified; true otherwise.
    bool ConfirmSave(CSaveQuestions& questions);

private:
    CErrorReporter& m_reporter;
    Clock m_clock;
    CJobData m_job;
    CTankArray m_tanks;
    int m_nCurTank = -1;
    bool m_bModified = false;
    std::function<void()> m_saved;
    std::function<std::vector<CProtectedFile>()> m_testerFiles;
    std::function<void()> m_changed;
    // What the changed handler was last told of.
    bool m_bToldModified = false;
    std::string m_strToldFile;

    void TellIfChanged();
};

}  // namespace zv
