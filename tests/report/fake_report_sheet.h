// A test sheet: one job, four tanks, a selection, and what the report told it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/fake_profile.h"
#include "report/report_data.h"

namespace zv::test {

// A sheet whose answers come from public fields a test sets beforehand, and which keeps what the
// report asks of it (stored tanks, progress text, bar positions, errors) in other public fields
// for the test to inspect afterwards.
class CFakeReportSheet : public CReportSheet {
public:
    bool IsTankListReady() const override { return m_bReady; }
    int GetSelectedRow() const override { return m_nSelectedRow; }
    // Uses at(), so a row outside m_rowTanks throws std::out_of_range; by default row n maps to
    // tank n.
    int GetRowTank(int row) const override { return m_rowTanks.at(row); }
    const CTankInfo& GetTank(int tank) const override { return m_tanks.at(tank); }
    const CJobData& GetJobData() const override { return m_job; }
    const CProfileReader& Profile() const override { return m_profile; }
    // Logs every tank it is asked to store, even when m_bStoreAccepts makes the call report a
    // refusal.
    bool StoreForReport(int tank) override {
        m_stored.push_back(tank);
        return m_bStoreAccepts;
    }
    std::unique_ptr<CReportProgress> BeginReportProgress(const std::string& text) override {
        m_strProgressText = text;
        return std::make_unique<CProgress>(*this);
    }
    void ReportError(const std::string& text) override { m_errors.push_back(text); }

    bool m_bReady = true;
    int m_nSelectedRow = 0;
    std::vector<int> m_rowTanks{0, 1, 2, 3};
    bool m_bStoreAccepts = true;
    CJobData m_job;
    CTankArray m_tanks;
    testing::FakeProfile m_profile;
    std::vector<int> m_stored;
    std::string m_strProgressText;
    std::vector<int> m_positions;
    std::vector<std::string> m_errors;

private:
    // Holds a reference to the sheet, so a progress object must not outlive the sheet that made
    // it; each SetBarPos appends to m_positions in call order.
    struct CProgress : CReportProgress {
        explicit CProgress(CFakeReportSheet& sheet) : m_sheet(sheet) {}
        void SetBarPos(int position) override { m_sheet.m_positions.push_back(position); }
        CFakeReportSheet& m_sheet;
    };
};

// A tank with the given reference and test band values (the same value in both bands).
inline CTankInfo MakeTank(const std::vector<double>& reference, const std::vector<double>& test) {
    CTankInfo tank(0);
    // Each value fills both bands of one sample: MakeTank({10}, {25}) gives one reference sample
    // {10, 10} and one test sample {25, 25}.
    for (const double value : reference) {
        tank.m_listReference.push_back({value, value});
    }
    for (const double value : test) {
        tank.m_listTest.push_back({value, value});
    }
    return tank;
}

}  // namespace zv::test
