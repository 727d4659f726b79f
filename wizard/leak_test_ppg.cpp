/*
 * Specialises the capture page for the test series. Samples go into the selected tank's
 * m_listTest, and values are judged against that tank's reference. A run begins with BeginRun,
 * which stamps the tester from the profile and the time. It ends with StopCapture, which on a
 * completed run hands the resampled series to EndTestRun, shows the verdict, re-marks the list and
 * tells the sheet. Most steps do nothing while m_pTank is null, and Start also needs the sheet to
 * report the reference as OK.
 */
#include "leak_test_ppg.h"

#include <QPushButton>
#include <ctime>
#include <optional>

#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "job/job_session.h"
#include "job/judgement.h"
#include "job/run_identity.h"
#include "job/tank_info.h"
#include "page_host.h"
#include "reference_ppg.h"

namespace zv {

CTestPpg::CTestPpg(CTimerSource& timers, const CTickClock& clock, QWidget* parent)
    : CAnalogInputPpg("Test", "Debug-Test", timers, clock, parent) {
    // Several samples can be selected at once.
    SampleList().setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CTestPpg::LoadSeries(const CSampleList& series) {
    CAnalogInputPpg::LoadSeries(series);
    // An empty series, or no tank, gets status text 0 and no judgement.
    if (!series.empty() && m_pTank != nullptr) {
        // The verdict the stored values give; samples without one (a cancelled run) read
        // "Incomplete".
        ApplyJudgement(*m_pTank, Settings());
        ShowResult();
    } else {
        SetStatusText(0);
    }
    UpdateButtons();
}

bool CTestPpg::CanStart() {
    // Without a sheet there is no reference to check, so Start stays off.
    return CAnalogInputPpg::CanStart() && GetSheet() != nullptr && GetSheet()->IsReferenceOk();
}

void CTestPpg::StoreSample(int sample, const double values[2]) {
    if (m_pTank == nullptr) {
        return;
    }
    // The value joins the tank's series and the job is marked modified before the base handles the
    // sample.
    m_pTank->m_listTest.push_back({values[0], values[1]});
    SetModified(true);
    CAnalogInputPpg::StoreSample(sample, values);
}

void CTestPpg::UpdateButtons() {
    CAnalogInputPpg::UpdateButtons();
    const bool needsReference =
        !IsRunning() && (GetSheet() == nullptr || !GetSheet()->IsReferenceOk());
    StartButton()->setToolTip(
        needsReference ? QString::fromStdString(LoadString(kIdsNeedOkReference)) : QString());
}

void CTestPpg::ShowResult() {
    SetStatusText(TestStatusId(*m_pTank));
}

std::string CTestPpg::GetValueStatus(const double values[2], int band) {
    if (m_pTank != nullptr) {
        return m_test.GetTestBandStatus(values, band, m_pTank->m_listReference);
    }
    return m_test.GetBandStatus(values, band);
}

CSampleListCtrl::Marks CTestPpg::SampleMarks(const CVerizoTest& evaluator,
                                             const double values[2]) const {
    // With no reference to compare against, the marks are those of a reference value.
    if (m_pTank == nullptr || m_pTank->m_listReference.empty()) {
        return CAnalogInputPpg::SampleMarks(evaluator, values);
    }
    CSampleListCtrl::Marks marks;
    for (int band = 0; band < 2; ++band) {
        const std::string word =
            evaluator.GetTestBandStatus(values, band, m_pTank->m_listReference);
        // Only a band whose word differs from the OK word is marked; the other band stays
        // unmarked.
        if (word != LoadString(kIdsStatusOk)) {
            marks[static_cast<std::size_t>(band)] = word;
        }
    }
    return marks;
}

std::string CTestPpg::ResetQuestion() const {
    return m_pTank != nullptr ? ResetTestQuestion(*m_pTank) : std::string();
}

void CTestPpg::ClearSeries() {
    // The job is modified and the row refreshed only when the reset cleared something; the base
    // clear runs in every case.
    if (m_pTank != nullptr && ResetTest(*m_pTank).m_bCleared) {
        SetModified(true);
        if (GetSheet() != nullptr) {
            GetSheet()->RefreshTankStatus();
        }
    }
    CAnalogInputPpg::ClearSeries();
}

void CTestPpg::BeginRun() {
    if (m_pTank != nullptr) {
        BeginTestRun(*m_pTank, TesterIdIn(Profile()), Now());
    }
}

void CTestPpg::StopCapture(bool cancelled) {
    // The base stops first; a cancelled run leaves no verdict and tells the sheet nothing here.
    CAnalogInputPpg::StopCapture(cancelled);
    if (!cancelled && m_pTank != nullptr) {
        const std::optional<std::time_t> ranAt =
            GetSheet() != nullptr ? std::optional<std::time_t>(GetSheet()->Now()) : std::nullopt;
        EndTestRun(*m_pTank, Settings(), ResampledRun(), ranAt);
        SetModified(true);
        ShowResult();
        // Marked again by the thresholds that gave the verdict.
        ListSeries(m_pTank->m_listTest);
        if (GetSheet() != nullptr) {
            GetSheet()->RefreshTankStatus();
            GetSheet()->OnRunEnded(true);
        }
    }
}

}  // namespace zv
