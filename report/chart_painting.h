// Paints a sheet's embedded area charts on a page as the spreadsheet draws them: the series as
// a patterned area, the value and category axes with their ticks, labels and titles.
#pragma once

#include <QPointF>
#include <QRectF>
#include <vector>

#include "report/workbook.h"

class QPainter;
class QPaintDevice;

namespace zv {

// Draws chart, its data read from workbook, filling area (in the painter's points).
void DrawChart(QPainter& painter, const CWorkbook& workbook, const CSheetChart& chart,
               const QRectF& area);

// Where DrawChart puts chart's plot area and the top of each of its points (one per category,
// in order) when it fills area on device.
struct CPlottedChart {
    QRectF m_plot;
    std::vector<QPointF> m_points;
};
CPlottedChart PlotChart(const QPaintDevice* device, const CWorkbook& workbook,
                        const CSheetChart& chart, const QRectF& area);

}  // namespace zv
