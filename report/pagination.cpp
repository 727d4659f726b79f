#include "report/pagination.h"

#include <QPageSize>
#include <algorithm>

namespace zv {

QPageLayout SheetPageLayout(const CWorksheet& sheet) {
    return QPageLayout(QPageSize(QPageSize::Letter),
                       sheet.m_page.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

namespace {

// The print area, or without one every cell from A1 to the last one used.
CCellRange PrintedRange(const CWorksheet& sheet) {
    if (sheet.m_printArea) {
        return *sheet.m_printArea;
    }
    CCellRange used{{}, {1, 1}, {1, 1}};
    sheet.ForEachCell([&used](const CCellPos& pos, const CCell&) {
        used.m_last.m_nRow = std::max(used.m_last.m_nRow, pos.m_nRow);
        used.m_last.m_nCol = std::max(used.m_last.m_nCol, pos.m_nCol);
    });
    return used;
}

// Whether a cell of row shows a text (underlined, when underlined is true).
bool RowShowsText(const CWorksheet& sheet, int row, bool underlined) {
    bool shows = false;
    sheet.ForEachCell(
        [&](const CCellPos&, const CCell& cell) {
            shows = shows ||
                    ((!underlined || cell.m_format.m_bBottomBorder) && !CWorksheet::IsEmpty(cell));
        },
        row, row);
    return shows;
}

// A row with an underlined text: a heading, which never ends a page.
bool IsHeadingRow(const CWorksheet& sheet, int row) {
    return RowShowsText(sheet, row, true);
}

}  // namespace

double HeadingsHeight(const CGrid& grid, const CSheetPlan::CPage& page) {
    return page.m_nHeadLast >= page.m_nHeadFirst
               ? grid.Y(page.m_nHeadLast + 1) - grid.Y(page.m_nHeadFirst)
               : 0.0;
}

CSheetPlan PlanSheet(const CWorkbook& workbook, const CWorksheet& sheet,
                     const QPaintDevice* device) {
    CSheetPlan plan;
    const QRectF paper = SheetPageLayout(sheet).fullRect(QPageLayout::Point);
    const CPageSetup& page = sheet.m_page;
    plan.m_printable = QRectF(QPointF(page.m_dLeft * kPointsPerInch, page.m_dTop * kPointsPerInch),
                              QPointF(paper.width() - page.m_dRight * kPointsPerInch,
                                      paper.height() - page.m_dBottom * kPointsPerInch));
    plan.m_area = PrintedRange(sheet);
    plan.m_grid = LayOutGrid(workbook, sheet, plan.m_area, device);
    const QSizeF size(plan.m_grid.m_x.back(), plan.m_grid.m_y.back());
    const int first = plan.m_area.m_first.m_nRow;
    const int last = plan.m_area.m_last.m_nRow;
    // The page is printed at its scale, but never wider than the printable area; a sheet that
    // is fitted to a number of pages wide only goes on over as many pages as its rows need,
    // any other is shrunk onto one page.
    double scale = std::min(page.m_nScale / 100.0, plan.m_printable.width() / size.width());
    const bool paged = page.m_nFitWide > 0 && page.m_nFitTall == 0;
    if (!paged) {
        plan.m_dScale = std::min(scale, plan.m_printable.height() / size.height());
        plan.m_pages.push_back({first, last});
        return plan;
    }
    plan.m_dScale = scale;
    const double room = plan.m_printable.height() / scale;
    const CGrid& grid = plan.m_grid;
    CSheetPlan::CPage printed{first, first};
    // The run of heading rows seen last, and the rows since it.
    int headFirst = 0;
    int headLast = -1;
    for (int row = first; row <= last; ++row) {
        const double heads = HeadingsHeight(grid, printed);
        // A row taller than a whole page stays on a page of its own.
        if (row > printed.m_nFirst && grid.Y(row + 1) - grid.Y(printed.m_nFirst) + heads > room) {
            // A heading goes over with what it heads.
            int next = row;
            while (next - 1 > printed.m_nFirst && IsHeadingRow(sheet, next - 1)) {
                --next;
            }
            printed.m_nLast = next - 1;
            plan.m_pages.push_back(printed);
            printed = {next, next};
            // A page that begins inside a table or a long text repeats its headings.
            if (headLast >= first && headLast < next - 1 && !IsHeadingRow(sheet, next) &&
                RowShowsText(sheet, next, false)) {
                printed.m_nHeadFirst = headFirst;
                printed.m_nHeadLast = headLast;
            }
        }
        if (IsHeadingRow(sheet, row)) {
            headFirst = row == headLast + 1 ? headFirst : row;
            headLast = row;
        }
    }
    printed.m_nLast = last;
    plan.m_pages.push_back(printed);
    return plan;
}

int SheetPageCount(const CWorkbook& workbook, const CWorksheet& sheet, const QPaintDevice* device) {
    return static_cast<int>(PlanSheet(workbook, sheet, device).m_pages.size());
}

}  // namespace zv
