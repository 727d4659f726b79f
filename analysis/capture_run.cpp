/*
 * Implements CCaptureRun's timing on the owner's clock. Begin resets the count and makes the first
 * acquisition due, and each Tick takes a due, ready acquisition through CCaptureSteps, stores it
 * while samples remain, completes the series after the last, and otherwise waits the idle
 * interval. During a run, the remaining time goes to the owner only when its text changes.
 */
#include "capture_run.h"

#include <algorithm>
#include <climits>

#include "base/tick_clock.h"
#include "base/c_locale.h"
#include "base/string_table.h"

namespace zv {

void CCaptureRun::SetLength(int points, int delay) {
    m_nPoints = points;
    m_nDelay = delay;
}

void CCaptureRun::DueNow() {
    m_nNextDue = m_clock.NowMs();
}

void CCaptureRun::Begin() {
    m_strProgress = LoadString(kIdsTimeRemaining);
    m_bRunning = true;
    m_nCount = 0;
    m_nNextDue = m_clock.NowMs();
}

void CCaptureRun::Tick() {
    const std::int64_t now = m_clock.NowMs();
    // PrepareSample is asked only once an acquisition is due; false leaves count and due time
    // unchanged.
    if (now >= m_nNextDue && m_steps.PrepareSample(m_nCount)) {
        double values[2] = {};
        m_steps.TakeSample(m_nCount, values);
        m_steps.ShowValues(values);
        if (m_bRunning && m_nCount < m_nPoints) {
            const int sample = m_nCount;
            m_nCount = sample + 1;
            m_steps.StoreSample(sample, values);
            m_nNextDue = now + m_nDelay;
        } else if (m_bRunning) {
            m_steps.CompleteRun();
            m_nNextDue = now + kIdleInterval;
        } else {
            m_nNextDue = now + kIdleInterval;
        }
    }
    if (m_bRunning) {
        ShowProgress(now);
    }
}

int CCaptureRun::GetProgressUpper() const {
    // For example, 20 points at 6000 ms give 120 seconds.
    const std::int64_t seconds = static_cast<std::int64_t>(m_nDelay) * m_nPoints / 1000;
    return static_cast<int>(std::clamp<std::int64_t>(seconds, 0, INT_MAX));
}

std::int64_t CCaptureRun::RemainingMs(std::int64_t now) const {
    // An overdue acquisition (one that keeps failing) adds nothing, so the remaining time stands
    // still instead of running on past zero.
    const std::int64_t toCome = static_cast<std::int64_t>(m_nPoints - m_nCount) * m_nDelay;
    return std::max<std::int64_t>(0, toCome + std::max<std::int64_t>(0, m_nNextDue - now));
}

void CCaptureRun::ShowProgress(std::int64_t now) {
    const std::int64_t remaining = RemainingMs(now);
    const std::string text = FormatRemaining(remaining);
    if (text == m_strProgress) {
        return;
    }
    m_strProgress = text;
    // Elapsed whole seconds: with 120 upper and 30500 ms left, 120 - 30 = 90.
    const std::int64_t position = GetProgressUpper() - remaining / 1000;
    m_steps.ShowRemaining(text, static_cast<int>(std::clamp<std::int64_t>(position, 0, INT_MAX)));
}

std::string FormatRemaining(std::int64_t ms) {
    // The prefix is the table text without its "2:00", kept whole so that runs of ten minutes
    // or more show every digit of the minutes.
    std::string prefix = LoadString(kIdsTimeRemaining);
    prefix.resize(prefix.size() >= 4 ? prefix.size() - 4 : 0);
    const std::int64_t seconds = std::max<std::int64_t>(0, ms) / 1000;
    // Minutes take as many digits as they need: 725000 ms gives "12:05".
    return prefix + FormatC("%1lld:%02lld", static_cast<long long>(seconds / 60),
                            static_cast<long long>(seconds % 60));
}

}  // namespace zv
