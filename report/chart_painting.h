// Paints a sheet's embedded area charts on a page as the spreadsheet draws them: the series as
// a patterned area, the value and category axes with their ticks, labels and titles.
#pragma once

#include <QRectF>

#include "report/workbook.h"

class QPainter;

namespace zv {

// Draws chart, its data read from workbook, filling area (in the painter's points).
void DrawChart(QPainter& painter, const CWorkbook& workbook, const CSheetChart& chart,
               const QRectF& area);

}  // namespace zv
