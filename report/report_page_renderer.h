// Draws a sheet's print area on printed pages as the spreadsheet lays it out: each planned page
// gets its cells, its charts and its footer, the pages numbered through the whole report.
#pragma once

#include <QPageLayout>
#include <vector>

#include "report/workbook.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace zv {

class CPageFonts;
struct CSheetPlan;

// The report's pages planned on one device, numbered through the whole report: each sheet on
// its own paper (the plot lying, the record standing), its rows over as many pages as they
// need.
class CReportPlan {
public:
    CReportPlan(const CWorkbook& workbook, const std::vector<const CWorksheet*>& sheets,
                const QPaintDevice* device);
    ~CReportPlan();

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // The paper of page (from 0).
    QPageLayout PageLayout(int page) const;
    // Draws page on painter, whose device is a whole page of its paper (full-page coordinates,
    // origin at the paper's corner); fonts are those of the painter's device.
    void DrawPage(QPainter& painter, int page, CPageFonts& fonts) const;

private:
    struct CPageRef {
        std::size_t m_nSheet = 0;
        std::size_t m_nPage = 0;
    };
    const CWorkbook& m_workbook;
    std::vector<const CWorksheet*> m_sheets;
    std::vector<CSheetPlan> m_plans;
    std::vector<CPageRef> m_pages;
};

// Draws page (from 0) of sheet on painter, whose device is a whole page of SheetPageLayout
// (full-page coordinates, origin at the paper's corner).
void RenderSheetPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                     int page = 0);

// Draws every page of sheets, each sheet on its own paper, starting a new page on device
// between them. A device that keeps its first paper gets each page whole, shrunk onto it.
void RenderReport(QPainter& painter, QPagedPaintDevice& device, const CWorkbook& workbook,
                  const std::vector<const CWorksheet*>& sheets);

}  // namespace zv
