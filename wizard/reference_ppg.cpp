#include "reference_ppg.h"

#include "analysis/engine_settings.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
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
    const std::size_t count = series.size();
    const int required = ReadReferencePoints(Profile());
    if (count > 0 && m_pTank != nullptr) {
        if (count < static_cast<std::size_t>(std::max(required, 0))) {
            SetStatusText(kIdsIncomplete);
        } else {
            // Classified again, so that changed thresholds apply to a stored series at once.
            m_pTank->m_nReferenceStatus = m_test.EvaluateReference(m_pTank->m_listReference);
            SetStatusText(kIdsStatusOk + m_pTank->m_nReferenceStatus);
        }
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

void CReferencePpg::ClearSeries() {
    if (m_pTank != nullptr && m_pTank->ClearReference()) {
        SetModified(true);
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
        m_pTank->m_nReferenceStatus = m_test.EvaluateReference(m_pTank->m_listReference);
        // A run that stored nothing has no status.
        SetStatusText(m_pTank->m_nReferenceStatus >= 0
                          ? kIdsStatusOk + m_pTank->m_nReferenceStatus
                          : kIdsIncomplete);
        // The stored test was judged against the reference just replaced.
        if (m_pTank->HasTest() && GetSheet() != nullptr) {
            GetSheet()->ClearTankTest();
        }
    }
}

}  // namespace zv
