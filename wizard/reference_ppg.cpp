/*
 * The reference capture page, built on the analog-input page. It decides which samples of a run
 * are kept, appends them to the current tank's reference list, and at the end of a run has the
 * reference judged and shows the verdict in the status text. A reset or a new capture first asks
 * the user when the tank logic supplies a question, and a change that outdates the tank's test
 * clears that test through the sheet. The tank steps are skipped while m_pTank is null.
 */
#include "reference_ppg.h"

#include "analysis/engine_settings.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "job/job_session.h"
#include "job/judgement.h"
#include "job/run_identity.h"
#include "job/tank_info.h"
#include "page_host.h"
#include "prompter.h"

namespace zv {

CReferencePpg::CReferencePpg(CTimerSource& timers, const CTickClock& clock, QWidget* parent)
    : CAnalogInputPpg("Reference", "Debug-Reference", timers, clock, parent) {
    SampleList().setSelectionMode(QAbstractItemView::SingleSelection);
}

void CReferencePpg::LoadSeries(const CSampleList& series) {
    CAnalogInputPpg::LoadSeries(series);
    // An empty series or no tank sets status id 0 instead of a judgement.
    if (!series.empty() && m_pTank != nullptr) {
        SetStatusText(ReferenceStatusId(JudgeStoredReference(*m_pTank, Settings())));
    } else {
        SetStatusText(0);
    }
    UpdateButtons();
}

void CReferencePpg::StoreSample(int sample, const double values[2]) {
    // The first samples of a run only let the signal settle.
    if (!Run().IsKept(sample, m_nKeep) || m_pTank == nullptr) {
        return;
    }
    m_pTank->m_listReference.push_back({values[0], values[1]});
    SetModified(true);
    CAnalogInputPpg::StoreSample(sample, values);
}

std::string CReferencePpg::GetValueStatus(const double values[2], int band) {
    return m_test.GetBandStatus(values, band);
}

std::string CReferencePpg::ResetQuestion() const {
    return m_pTank != nullptr ? ResetReferenceQuestion(*m_pTank) : std::string();
}

void CReferencePpg::ClearSeries() {
    const CResetOutcome reset = m_pTank != nullptr ? ResetReference(*m_pTank) : CResetOutcome{};
    if (reset.m_bCleared) {
        SetModified(true);
    }
    // The tank test is cleared before the base clears the list, and the tank status is refreshed
    // only after it.
    if (reset.m_bTestOutdated && GetSheet() != nullptr) {
        GetSheet()->ClearTankTest();
    }
    CAnalogInputPpg::ClearSeries();
    if (reset.m_bCleared && GetSheet() != nullptr) {
        GetSheet()->RefreshTankStatus();
    }
}

void CReferencePpg::StartCapture() {
    const std::string question = m_pTank != nullptr ? NewReferenceQuestion(*m_pTank) : "";
    // An empty question means no box at all; anything but Ok cancels the capture.
    if (!question.empty() &&
        Prompter().MessageBox(question, CPrompter::Icon::Question, CPrompter::Buttons::OkCancel) !=
            CPrompter::Answer::Ok) {
        return;
    }
    // The profile is read on every capture, so a changed point count applies from the next run.
    m_nKeep = ReadReferencePoints(Profile());
    CAnalogInputPpg::StartCapture();
}

void CReferencePpg::BeginRun() {
    if (m_pTank != nullptr) {
        BeginReferenceRun(*m_pTank, TesterIdIn(Profile()), Now());
    }
}

void CReferencePpg::StopCapture(bool cancelled) {
    CAnalogInputPpg::StopCapture(cancelled);
    // A cancelled run is neither judged nor reported to the sheet.
    if (!cancelled && m_pTank != nullptr) {
        const CReferenceRunEnd end = EndReferenceRun(*m_pTank, Settings(), ResampledRun(), Now());
        SetStatusText(ReferenceStatusId(end.m_judgement));
        // Marked again by the thresholds that classified it.
        ListSeries(m_pTank->m_listReference);
        if (end.m_bTestOutdated && GetSheet() != nullptr) {
            GetSheet()->ClearTankTest();
        }
        if (GetSheet() != nullptr) {
            GetSheet()->RefreshTankStatus();
            GetSheet()->OnRunEnded(false);
        }
    }
}

}  // namespace zv
