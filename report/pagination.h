// How a sheet's print area goes onto paper: the paper itself, the scale, and the rows of each
// page, with a heading kept with what it heads and repeated over a page that goes on with it.
#pragma once

#include <QPageLayout>
#include <QRectF>
#include <vector>

#include "report/cell_layout.h"
#include "report/workbook.h"

class QPaintDevice;

namespace zv {

// Paper, orientation and margins of the sheet's page (Letter; the sheet places its print area
// inside the page itself, so the layout's own margins are 0).
QPageLayout SheetPageLayout(const CWorksheet& sheet);

// How a sheet's print area goes onto paper: the grid, the scale, the printable rectangle and
// the rows of each page.
struct CSheetPlan {
    CCellRange m_area;
    CGrid m_grid;
    QRectF m_printable;
    double m_dScale = 1.0;
    struct CPage {
        int m_nFirst = 0;  // the page's rows
        int m_nLast = 0;
        // The headings repeated above a page that begins inside what they head (none: 0, -1).
        int m_nHeadFirst = 0;
        int m_nHeadLast = -1;
    };
    std::vector<CPage> m_pages;
};

// The height of the headings repeated above page.
double HeadingsHeight(const CGrid& grid, const CSheetPlan::CPage& page);

// The plan of sheet on the paper of SheetPageLayout, measured with the fonts of device.
CSheetPlan PlanSheet(const CWorkbook& workbook, const CWorksheet& sheet,
                     const QPaintDevice* device);

// How many pages sheet prints on: one when its page setup shrinks it onto one page, else as
// many as its rows need at the width it is fitted to.
int SheetPageCount(const CWorkbook& workbook, const CWorksheet& sheet, const QPaintDevice* device);

}  // namespace zv
