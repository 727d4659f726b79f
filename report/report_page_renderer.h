// Draws a sheet's print area on printed pages as the spreadsheet lays it out: each planned page
// gets its cells, its charts and its footer, the pages numbered through the whole report.
#pragma once

#include <vector>

#include "report/workbook.h"

class QPagedPaintDevice;
class QPainter;

namespace zv {

// Draws page (from 0) of sheet on painter, whose device is a whole page of SheetPageLayout
// (full-page coordinates, origin at the paper's corner).
void RenderSheetPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                     int page = 0);

// Draws every page of sheets, each sheet on its own paper, starting a new page on device
// between them.
void RenderReport(QPainter& painter, QPagedPaintDevice& device, const CWorkbook& workbook,
                  const std::vector<const CWorksheet*>& sheets);

}  // namespace zv
