#include "reference_ppg.h"

#include "analysis/engine_settings.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "job/job_session.h"
#include "job/judgement.h"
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
    if (!series.empty() && m_pTank != nullptr) {
        // Classified again with the thresholds that judged it (those in force for a record
        // that does not keep them), so that it reads as it did when it was recorded.
        const CJudgement judgement =
            JudgeFor(*m_pTank, Settings()).JudgeReference(m_pTank->m_listReference);
        m_pTank->m_nReferenceStatus = judgement.m_nStatus;
        ShowStatus(judgement);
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

void CReferencePpg::ShowStatus(const CJudgement& judgement) {
    if (judgement.m_nStatus >= 0) {
        SetStatusText(kIdsStatusOk + judgement.m_nStatus);
    } else {
        // Too few samples, or thresholds that cannot judge: no status.
        SetStatusText(judgement.m_bReferenceIncomplete || !judgement.Refused() ? kIdsIncomplete
                                                                               : 0);
    }
}

std::string CReferencePpg::GetValueStatus(const double values[2], int band) {
    return m_test.GetBandStatus(values, band);
}

std::string CReferencePpg::ResetQuestion() const {
    return m_pTank != nullptr ? ResetReferenceQuestion(*m_pTank) : std::string();
}

void CReferencePpg::ClearSeries() {
    if (m_pTank != nullptr && m_pTank->ClearReference()) {
        SetModified(true);
        // The test was judged against the reference just discarded.
        if (m_pTank->HasTest() && GetSheet() != nullptr) {
            GetSheet()->ClearTankTest();
        }
    }
    CAnalogInputPpg::ClearSeries();
}

void CReferencePpg::StartCapture() {
    // A test was judged against the reference this run replaces: the user hears so first.
    if (m_pTank != nullptr && m_pTank->HasTest() &&
        Prompter().MessageBox(LoadString(kIdsNewReference), CPrompter::Icon::Question,
                              CPrompter::Buttons::OkCancel) != CPrompter::Answer::Ok) {
        return;
    }
    m_nKeep = ReadReferencePoints(Profile());
    CAnalogInputPpg::StartCapture();
}

void CReferencePpg::StopCapture(bool cancelled) {
    CAnalogInputPpg::StopCapture(cancelled);
    if (!cancelled && m_pTank != nullptr) {
        const CEngineSettings settings = Settings();
        m_pTank->m_judgedWith = settings.Thresholds();
        m_pTank->m_referenceResampled = ResampledRun();
        const CJudgement judgement = CJudge(settings).JudgeReference(m_pTank->m_listReference);
        m_pTank->m_nReferenceStatus = judgement.m_nStatus;
        ShowStatus(judgement);
        // The stored test was judged against the reference just replaced.
        if (m_pTank->HasTest() && GetSheet() != nullptr) {
            GetSheet()->ClearTankTest();
        }
    }
}

}  // namespace zv
