// The timing of a capture run, apart from any window: when the next acquisition is due, which
// acquisitions are offered for storing, when the series is complete and how much time remains.
// A capture page drives it from its timer; the headless replay drives it with a clock it moves
// itself.
#pragma once

#include <cstdint>
#include <string>

namespace zv {

class CTickClock;

// What a run asks of its owner at each step.
class CCaptureSteps {
public:
    virtual ~CCaptureSteps() = default;
    // Readies the acquisition of a sample; false while it is under way elsewhere (on the
    // acquisition thread): the run then stays as it was and asks again at its next step.
    virtual bool PrepareSample(int) { return true; }
    // One acquisition. Throws when it fails; the run then stays as it was.
    virtual void TakeSample(int sample, double values[2]) = 0;
    virtual void ShowValues(const double values[2]) = 0;
    virtual void StoreSample(int sample, const double values[2]) = 0;
    // The series is complete; the owner ends the run (End) and evaluates it.
    virtual void CompleteRun() = 0;
    // The remaining time changed its displayed text; position counts elapsed whole seconds on
    // the scale 0 .. ProgressUpper().
    virtual void ShowRemaining(const std::string& text, int position) = 0;
};

class CCaptureRun {
public:
    // Milliseconds between idle measurements.
    static constexpr int kIdleInterval = 1000;

    CCaptureRun(CCaptureSteps& steps, const CTickClock& clock) : m_steps(steps), m_clock(clock) {}

    // Samples per run and milliseconds between them ("Test" "Points", "Test" "Delay").
    void SetLength(int points, int delay);
    int GetPoints() const { return m_nPoints; }
    // Whether a run that keeps its last `keep` samples stores this one: the Reference page keeps
    // the last "Test-Ref" "Points", the Test page all of them.
    bool IsKept(int sample, int keep) const { return m_nPoints - sample <= keep; }
    int GetDelay() const { return m_nDelay; }

    // Makes the next acquisition due at once (a page that becomes active shows values at once).
    void DueNow();
    // Starts a run: no samples yet, the first acquisition due at once, the remaining time the
    // text of string 119. Tick then takes that first acquisition.
    void Begin();
    // Ends the run; the next idle acquisition stays due when it was.
    void End() { m_bRunning = false; }
    bool IsRunning() const { return m_bRunning; }

    // One timer step: when an acquisition is due and ready, take it, show it, offer it for storing or
    // complete the series, and set the next due time; then, during a run, update the remaining
    // time. What TakeSample throws passes through with the run unchanged, so the same
    // acquisition is tried again at the next step and the remaining time stands still.
    void Tick();

    int GetCount() const { return m_nCount; }
    std::int64_t GetNextDue() const { return m_nNextDue; }
    const std::string& GetProgressText() const { return m_strProgress; }
    // The progress bar's upper end: the run's length in whole seconds.
    int GetProgressUpper() const;
    // Milliseconds left in the run at the given moment, never negative: the samples still to
    // take at the delay apart, plus the wait for the next one when it is not yet overdue.
    std::int64_t RemainingMs(std::int64_t now) const;

private:
    void ShowProgress(std::int64_t now);

    CCaptureSteps& m_steps;
    const CTickClock& m_clock;
    int m_nPoints = 0;
    int m_nDelay = 0;
    bool m_bRunning = false;
    int m_nCount = 0;
    std::int64_t m_nNextDue = 0;
    std::string m_strProgress;
};

// "Time Remaining: m:ss" for the given milliseconds, whole seconds rounded down.
std::string FormatRemaining(std::int64_t ms);

}  // namespace zv
