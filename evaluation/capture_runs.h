// The runs of the capture pages without a window: a reference run and a test run from any input
// (a board, a recording), judged as the pages judge them. The headless replay, the headless
// capture and the evaluation of labelled test sets all judge through here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>

#include "analysis/sample.h"
#include "base/tick_clock.h"

namespace zv {

class CJudge;
class CProfileReader;
class CRecording;
class CVerizoTest;
struct CEngineSettings;

// How a headless run's time passes: the clock its timing reads and the way it waits for a moment.
class CRunTime : public CTickClock {
public:
    virtual void WaitUntil(std::int64_t ms) = 0;
};

// Real time, for runs on a board.
class CRealRunTime : public CRunTime {
public:
    std::int64_t NowMs() const override { return SteadyTickClock().NowMs(); }
    void WaitUntil(std::int64_t ms) override;
};

// A clock that moves straight to the moment waited for: recordings need no real time, and
// tests of board runs take none.
class CJumpClock : public CRunTime {
public:
    std::int64_t NowMs() const override { return m_nNow; }
    void WaitUntil(std::int64_t ms) override { m_nNow = std::max(m_nNow, ms); }

private:
    std::int64_t m_nNow = 0;
};

// Where the acquisitions of one page's run come from.
using CTakeSample = std::function<void(CVerizoTest& engine, int sample, double values[2])>;
struct CRunInput {
    std::function<void(CVerizoTest& engine)> m_start;  // before the run; may be empty
    CTakeSample m_take;                                // empty: no such run
};
struct CRunInputs {
    CRunInput m_reference;
    CRunInput m_test;
    // Failing acquisitions are tried again, as the page's timer does, rather than ending the run.
    bool m_bRetry = false;
    // Told of each run that stored its series and was judged: whether it was the test, when it
    // started and ended (calendar time), its samples, the reference a test was judged against,
    // and the judge. May be empty.
    std::function<void(bool test, std::time_t started, std::time_t ended,
                       const CSampleList& samples, const CSampleList& reference,
                       const CJudge& judge)>
        m_finished;
};

// The exit code of a test run judged against a reference that is not OK: no verdict is given.
constexpr int kExitReferenceNotOk = 3;

// A page tick, and how long a failing input is tried before a headless run gives up.
constexpr std::int64_t kPageTickMs = 100;
constexpr std::int64_t kGiveUpMs = 60'000;

// The reference run and, when its input is given, the test run, as the capture pages make
// them: one line per stored sample, then the status and the result. Returns the process exit
// code: 0, kExitReferenceNotOk when a test was run against a reference that is not OK, or 2
// after a one-line error on err.
int RunCaptureRuns(const CProfileReader& profile, const CEngineSettings& settings,
                   const CRunInputs& inputs, const std::string& spectrum, CRunTime& time,
                   std::ostream& out, std::ostream& err);

// The series a replay stored, for a caller that judges them again.
struct CReplayedSeries {
    CSampleList m_reference;
    CSampleList m_test;
};

// Replays reference as the Reference page does and, when given, test as the Test page does,
// each from its start, and judges them as RunCaptureRuns does, with its output and exit code.
// The settings must have passed their check. When series is given it receives what was stored.
int ReplayRecordings(const CProfileReader& profile, const CEngineSettings& settings,
                     CRecording& reference, CRecording* test, const std::string& spectrum,
                     std::ostream& out, std::ostream& err, CReplayedSeries* series = nullptr);

}  // namespace zv
