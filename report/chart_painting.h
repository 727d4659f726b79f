// Paints a sheet's embedded area charts on a page as the spreadsheet draws them: the series as
// a patterned area, the value and category axes with their ticks, labels and titles.
#pragma once

#include <QPointF>
#include <QRectF>
#include <vector>

#include "report/chart_axis.h"
#include "report/workbook.h"

class QPainter;
class QPaintDevice;

namespace zv {

// The sizes of a chart's texts in the units of the area it fills: points on paper, as the
// spreadsheet prints its axes; on a screen, the pixels of the window's own text.
struct CChartTextSizes {
    double m_dTick = 9.0;
    double m_dTitle = 9.0;
};

// Draws chart, its data read from workbook, filling area (in the painter's points).
void DrawChart(QPainter& painter, const CWorkbook& workbook, const CSheetChart& chart,
               const QRectF& area, const CChartTextSizes& sizes = {});

// The ticks of chart's time axis, as far as its samples decide them (the drawing may thin them
// further to fit its labels).
CCategoryTicks ChartCategoryTicks(const CWorkbook& workbook, const CSheetChart& chart);

// Where DrawChart puts chart's plot area and the top of each of its points (one per category,
// in order) when it fills area on device.
struct CPlottedChart {
    QRectF m_plot;
    std::vector<QPointF> m_points;
    // Which categories carry a label, thinned until the labels fit side by side.
    CCategoryTicks m_ticks;
};
CPlottedChart PlotChart(const QPaintDevice* device, const CWorkbook& workbook,
                        const CSheetChart& chart, const QRectF& area,
                        const CChartTextSizes& sizes = {});

}  // namespace zv
