/*
 * Lays out and draws the report's pages on a Qt paint device, working in points. CReportPlan plans
 * every sheet once with PlanSheet and flattens their pages into one list of (sheet, page)
 * references, so page numbers and the footer's page count run through the whole report. DrawPage
 * then draws one page's heading rows, body rows, charts and footer from that list. RenderReport
 * walks the list on a paged device, changing paper and starting a new page between pages.
 * RenderSheetPage plans a single sheet and draws one page of it without a footer.
 */
#include "report/report_page_renderer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <string>
#include <utility>

#include "report/cell_layout.h"
#include "report/chart_painting.h"
#include "report/pagination.h"

namespace zv {
namespace {

// The sheet's footer for page of pages, on the paper's bottom edge at the footer margin and
// never nearer the side edges than the footer margin.
void DrawPageFooter(QPainter& painter, const CWorksheet& sheet, int page, int pages) {
    if (sheet.m_page.m_strFooter.empty()) {
        return;
    }
    const CFooterText footer = ExpandFooter(sheet.m_page.m_strFooter, page, pages);
    const QRectF paper = SheetPageLayout(sheet).fullRect(QPageLayout::Point);
    // The side inset is the footer margin in inches, held to at least 0.25 inch, in points; the
    // bottom of the box below uses the unclamped margin, so a margin of 0.1 inch puts the text 0.1
    // inch above the edge but 0.25 inch in from each side.
    const double inset = std::max(sheet.m_page.m_dFooter, 0.25) * kPointsPerInch;
    painter.save();
    // Scaling to points first lets the paper rectangle, the inset and the font metrics share one
    // unit.
    const double deviceScale = painter.device()->logicalDpiX() / kPointsPerInch;
    painter.scale(deviceScale, deviceScale);
    const QFont font = PageFont(painter.device(), footer.m_dFontSize);
    const QFontMetricsF metrics(font, painter.device());
    // One text line tall, its bottom at the footer margin above the paper's bottom edge, spanning
    // the width between the two insets.
    const QRectF box(inset,
                     paper.height() - sheet.m_page.m_dFooter * kPointsPerInch - metrics.height(),
                     paper.width() - 2 * inset, metrics.height());
    painter.setFont(font);
    painter.setPen(Qt::black);
    // All three parts share the same box and differ only in alignment; each is elided on its right
    // to the box's full width, so long left and right parts can overlap.
    const std::pair<const std::string*, int> parts[] = {
        {&footer.m_strLeft, Qt::AlignLeft},
        {&footer.m_strCenter, Qt::AlignHCenter},
        {&footer.m_strRight, Qt::AlignRight},
    };
    for (const auto& [text, align] : parts) {
        if (!text->empty()) {
            painter.drawText(
                box, align | Qt::AlignBottom,
                metrics.elidedText(QString::fromStdString(*text), Qt::ElideRight, box.width()));
        }
    }
    painter.restore();
}

// fonts: those of the pages drawn before on the same device, kept from page to page.
void RenderPlannedPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                       const CSheetPlan& plan, std::size_t index, CPageFonts& fonts) {
    // at() throws std::out_of_range for an index past this sheet's pages.
    const CSheetPlan::CPage& page = plan.m_pages.at(index);
    const CGrid& grid = plan.m_grid;
    // Height of the repeated heading rows drawn above this page's own rows, in grid units before
    // the plan's scale.
    const double heads = HeadingsHeight(grid, page);
    const double width = grid.m_x.back() * plan.m_dScale;
    const double height =
        (heads + grid.Y(page.m_nLast + 1) - grid.Y(page.m_nFirst)) * plan.m_dScale;
    const QRectF& printable = plan.m_printable;
    // Centering splits the spare room evenly: printable width 500 and content 400 give x = left +
    // 50; content wider than the printable area starts left of it.
    const double x = sheet.m_page.m_bCenterHorizontally
                         ? printable.left() + (printable.width() - width) / 2
                         : printable.left();
    const double y = sheet.m_page.m_bCenterVertically
                         ? printable.top() + (printable.height() - height) / 2
                         : printable.top();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Order matters: device dots to points, then the page's origin in points, then the plan's
    // scale, so cells below are drawn in grid units.
    const double deviceScale = painter.device()->logicalDpiX() / kPointsPerInch;
    painter.scale(deviceScale, deviceScale);
    painter.translate(x, y);
    painter.scale(plan.m_dScale, plan.m_dScale);
    CCellRange rows = plan.m_area;
    // Heading rows are drawn only when their range is not empty, shifted so the first of them sits
    // at the page's top.
    if (page.m_nHeadLast >= page.m_nHeadFirst) {
        painter.save();
        painter.translate(0, -grid.Y(page.m_nHeadFirst));
        rows.m_first.m_nRow = page.m_nHeadFirst;
        rows.m_last.m_nRow = page.m_nHeadLast;
        DrawCells(painter, workbook, sheet, grid, rows, fonts);
        painter.restore();
    }
    // Body rows start just below the headings: shift down by heads and up by the grid position of
    // the page's first row.
    painter.translate(0, heads - grid.Y(page.m_nFirst));
    rows.m_first.m_nRow = page.m_nFirst;
    rows.m_last.m_nRow = page.m_nLast;
    DrawCells(painter, workbook, sheet, grid, rows, fonts);
    for (const CSheetChart& chart : sheet.m_charts) {
        // The column passed is the range's own first column, so only the chart's anchor row
        // decides: a chart is drawn on the one page holding its top-left row.
        if (rows.Contains({chart.m_from.m_cell.m_nRow, rows.m_first.m_nCol})) {
            DrawChart(painter, workbook, chart,
                      QRectF(grid.Anchor(chart.m_from), grid.Anchor(chart.m_to)));
        }
    }
    painter.restore();
}

}  // namespace

CReportPlan::CReportPlan(const CWorkbook& workbook, const std::vector<const CWorksheet*>& sheets,
                         const QPaintDevice* device)
    : m_workbook(workbook), m_sheets(sheets) {
    // Pages are numbered through the whole document: every sheet is planned first.
    for (std::size_t sheet = 0; sheet < m_sheets.size(); ++sheet) {
        // Every sheet is planned before anything is drawn, so PageCount is the report's total from
        // the start.
        m_plans.push_back(PlanSheet(workbook, *m_sheets[sheet], device));
        for (std::size_t page = 0; page < m_plans.back().m_pages.size(); ++page) {
            // A plot of one page and a record of two give the references (0,0), (1,0), (1,1) and a
            // count of 3.
            m_pages.push_back({sheet, page});
        }
    }
}

CReportPlan::~CReportPlan() = default;

QPageLayout CReportPlan::PageLayout(int page) const {
    return SheetPageLayout(*m_sheets.at(m_pages.at(static_cast<std::size_t>(page)).m_nSheet));
}

void CReportPlan::DrawPage(QPainter& painter, int page, CPageFonts& fonts) const {
    const CPageRef& ref = m_pages.at(static_cast<std::size_t>(page));
    const CWorksheet& sheet = *m_sheets[ref.m_nSheet];
    RenderPlannedPage(painter, m_workbook, sheet, m_plans[ref.m_nSheet], ref.m_nPage, fonts);
    // Footer numbers are counted from 1 over the whole report: index 1 in the example above prints
    // as page 2 of 3.
    DrawPageFooter(painter, sheet, page + 1, PageCount());
}

void RenderSheetPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                     int page) {
    // Planned anew on each call with its own fonts, so nothing carries over from other pages or
    // sheets.
    const CSheetPlan plan = PlanSheet(workbook, sheet, painter.device());
    CPageFonts fonts(painter.device());
    RenderPlannedPage(painter, workbook, sheet, plan, static_cast<std::size_t>(page), fonts);
}

void RenderReport(QPainter& painter, QPagedPaintDevice& device, const CWorkbook& workbook,
                  const std::vector<const CWorksheet*>& sheets) {
    const CReportPlan plan(workbook, sheets, &device);
    // One font set for every page, since all are drawn on the same device.
    CPageFonts fonts(&device);
    for (int page = 0; page < plan.PageCount(); ++page) {
        const QPageLayout paper = plan.PageLayout(page);
        // The first page keeps the paper the device already has; later pages set their paper
        // before newPage so the new page takes it.
        if (page > 0) {
            device.setPageLayout(paper);
            device.newPage();
        }
        // A device that keeps its first paper shows a page made for other paper whole, shrunk
        // onto it, rather than cut off at its edge.
        const QSizeF own = paper.fullRect(QPageLayout::Point).size();
        const QSizeF given = device.pageLayout().fullRect(QPageLayout::Point).size();
        painter.save();
        // Paper of 792 by 612 points on a device kept at 612 by 792 gives fit = min(612/792,
        // 792/612) ≈ 0.773: the page shrinks to 612 by 473, centred across and kept at the top;
        // the shift is in device pixels because it comes before DrawPage's own scaling to points.
        if (own != given) {
            const double fit = std::min(given.width() / own.width(), given.height() / own.height());
            const double pixelsPerPoint = device.logicalDpiX() / kPointsPerInch;
            painter.translate((given.width() - own.width() * fit) / 2 * pixelsPerPoint, 0);
            painter.scale(fit, fit);
        }
        plan.DrawPage(painter, page, fonts);
        painter.restore();
    }
}

}  // namespace zv
