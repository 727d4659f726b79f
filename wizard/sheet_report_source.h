// The sheet as the report sees it: the tank list's selection, the job in memory, the pages stored
// into it before a report is made, and a failure shown with the stop icon.
#pragma once

#include <memory>
#include <string>

#include "report/report_sheet.h"

namespace zv {

class CJobSession;
class CPageJobBinding;
class CPrompter;
class CSheetReports;
class CTankList;

class CSheetReportSource : public CReportSheet {
public:
    // session, profile and prompter outlive the source.
    CSheetReportSource(const CJobSession& session, const CProfileReader& profile,
                       CPrompter& prompter);

    // The parts the sheet makes after its reports; until they are attached the tank list is not
    // ready and nothing can be stored.
    void Attach(const CTankList& list, CPageJobBinding& binding, const CSheetReports& reports);

    bool IsTankListReady() const override;
    int GetSelectedRow() const override;
    int GetRowTank(int row) const override;
    const CTankInfo& GetTank(int tank) const override;
    const CJobData& GetJobData() const override;
    const CProfileReader& Profile() const override { return m_profile; }
    bool StoreForReport(int tank) override;
    std::unique_ptr<CReportProgress> BeginReportProgress(const std::string& text) override;
    void ReportError(const std::string& text) override;
    std::string PreviousTestText(int tank) override;

private:
    const CJobSession& m_session;
    const CProfileReader& m_profile;
    CPrompter& m_prompter;
    const CTankList* m_pList = nullptr;
    CPageJobBinding* m_pBinding = nullptr;
    const CSheetReports* m_pReports = nullptr;
};

}  // namespace zv
