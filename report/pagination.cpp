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

    // Per row: whether it is a heading, and the run of headings that heads it. A heading heads
    // the rows of text under it up to the next heading or the next row without any text.
    struct CRowHeads {
        bool m_bHeading = false;
        int m_nFirst = 0;
        int m_nLast = -1;
    };
    std::vector<CRowHeads> heads(static_cast<std::size_t>(last - first + 1));
    const auto headsOf = [&](int row) -> CRowHeads& {
        return heads[static_cast<std::size_t>(row - first)];
    };
    int headFirst = 0;
    int headLast = -1;
    for (int row = first; row <= last; ++row) {
        CRowHeads& here = headsOf(row);
        if (IsHeadingRow(sheet, row)) {
            here.m_bHeading = true;
            headFirst = row == headLast + 1 ? headFirst : row;
            headLast = row;
        } else if (!RowShowsText(sheet, row, false)) {
            headLast = -1;
        } else if (headLast >= first) {
            here.m_nFirst = headFirst;
            here.m_nLast = headLast;
        }
    }

    CSheetPlan::CPage printed{first, first};
    for (int row = first; row <= last; ++row) {
        const double headsHeight = HeadingsHeight(grid, printed);
        // A row taller than a whole page stays on a page of its own.
        if (row > printed.m_nFirst &&
            grid.Y(row + 1) - grid.Y(printed.m_nFirst) + headsHeight > room) {
            int next = row;
            // Rows kept together go over together, unless they began the page.
            for (const CWorksheet::CRowRun& run : sheet.m_keptTogether) {
                if (run.m_nFirst < next && next <= run.m_nLast && run.m_nFirst > printed.m_nFirst) {
                    next = run.m_nFirst;
                }
            }
            // A heading goes over with what it heads.
            while (next - 1 > printed.m_nFirst && headsOf(next - 1).m_bHeading) {
                --next;
            }
            printed.m_nLast = next - 1;
            plan.m_pages.push_back(printed);
            printed = {next, next};
            // A page that begins inside a table or a long text repeats its headings; one that
            // begins after what they head does not.
            const CRowHeads& headed = headsOf(next);
            if (headed.m_nLast >= first && headed.m_nLast < next - 1) {
                printed.m_nHeadFirst = headed.m_nFirst;
                printed.m_nHeadLast = headed.m_nLast;
            }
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
