/*
 * Presents the sheet through the report's interface. Tank and job reads go to the job session. The
 * tank list, page binding and reports facade arrive later through Attach, and until then the
 * selection is -1, storing fails and no previous test is known.
 */
#include "sheet_report_source.h"

#include "job/job_session.h"
#include "page_job_binding.h"
#include "prompter.h"
#include "sheet_reports.h"
#include "tank_list.h"

namespace zv {

CSheetReportSource::CSheetReportSource(const CJobSession& session, const CProfileReader& profile,
                                       CPrompter& prompter)
    : m_session(session), m_profile(profile), m_prompter(prompter) {}

void CSheetReportSource::Attach(const CTankList& list, CPageJobBinding& binding,
                                const CSheetReports& reports) {
    m_pList = &list;
    m_pBinding = &binding;
    m_pReports = &reports;
}

bool CSheetReportSource::IsTankListReady() const {
    // The list gets its rows at the end of initialisation, after every page was shown once.
    return m_pList != nullptr && m_pList->topLevelItemCount() > 0;
}

int CSheetReportSource::GetSelectedRow() const {
    // -1 stands for no row while no list is attached.
    return m_pList != nullptr ? m_pList->SelectedRow() : -1;
}

int CSheetReportSource::GetRowTank(int row) const {
    return m_pList != nullptr ? m_pList->RowTank(row) : -1;
}

const CTankInfo& CSheetReportSource::GetTank(int tank) const {
    return m_session.Tank(tank);
}

const CJobData& CSheetReportSource::GetJobData() const {
    return m_session.Job();
}

// Each step must succeed before the next runs: first all pages are updated, then the tank's data
// is exchanged. A false from either step returns before PagesToJob, so nothing reaches the job.
bool CSheetReportSource::StoreForReport(int tank) {
    if (m_pBinding == nullptr || !m_pBinding->UpdateAllPages(true) ||
        !m_pBinding->ExchangeTankData(tank, true)) {
        return false;
    }
    m_pBinding->PagesToJob();
    return true;
}

std::unique_ptr<CReportProgress> CSheetReportSource::BeginReportProgress(const std::string& text) {
    return CSheetReports::BeginReportProgress(text);
}

void CSheetReportSource::ReportError(const std::string& text) {
    m_prompter.MessageBox(text, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
}

std::string CSheetReportSource::PreviousTestText(int tank) {
    // Without attached reports the previous test is empty, the same as when none is known.
    return m_pReports != nullptr ? m_pReports->PreviousTestText(tank) : std::string();
}

}  // namespace zv
