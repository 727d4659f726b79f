// The template's macros, done natively: FindLastRow and RefreshChart of its ChartUtils module.
#include <algorithm>
#include <cmath>

#include "report/chart_axis.h"
#include "report/report_data.h"
#include "report/sheet_exception.h"
#include "report/workbook.h"

namespace zv {
namespace {

// The chart macro hard-wires the data sheet's name.
constexpr const char* kDataSheet = "Plot Data";
constexpr const char* kPlotSheet = "Plot";

}  // namespace

std::optional<int> CWorkbook::FindLastRow(int first, int col) const {
    const CWorksheet& sheet = ActiveSheet();
    std::optional<int> last;
    for (int row = first; row < first + 1000; ++row) {
        if (sheet.IsEmpty({row, col})) {
            break;
        }
        last = row;
    }
    return last;
}

void CWorkbook::RefreshChart(const std::string& chartName, int firstRow, int firstCol) {
    const std::optional<int> last = FindLastRow(firstRow, firstCol);
    // The macro's references, in its own R1C1 form; an empty column gives none that is valid.
    const std::string lastText = last ? std::to_string(*last) : std::string();
    auto reference = [&](int col) {
        return "='" + std::string(kDataSheet) + "'!R" + std::to_string(firstRow) + "C" +
               std::to_string(col) + ":R" + lastText + "C" + std::to_string(col);
    };
    const auto categories = ParseR1C1Reference(reference(firstCol));
    const auto values = ParseR1C1Reference(reference(firstCol + 1));
    CWorksheet* plot = FindSheet(kPlotSheet);
    if (plot == nullptr) {
        throw CSheetException("The workbook has no sheet \"Plot\" to draw the charts on.");
    }
    Activate(*plot);
    CSheetChart* chart = plot->FindChart(chartName);
    if (chart == nullptr) {
        throw CSheetException("The sheet \"Plot\" has no chart \"" + chartName + "\".");
    }
    if (!categories || !values) {
        throw CSheetException("The chart \"" + chartName + "\" cannot be drawn: column " +
                              ColumnLetters(firstCol) + " of \"" + kDataSheet +
                              "\" holds no data from row " + std::to_string(firstRow) + ".");
    }
    chart->m_categories = *categories;
    chart->m_values = *values;

    // The fixed 0 to 5 axis grows when a ratio would run off its top, so the curve of a leaking
    // tank shows.
    double largest = 0.0;
    const CWorksheet* data = FindSheet(kDataSheet);
    for (int row = values->m_first.m_nRow; data != nullptr && row <= values->m_last.m_nRow; ++row) {
        const CCellValue value = Value(*data, {row, values->m_first.m_nCol});
        if (const auto* number = std::get_if<double>(&value); number && std::isfinite(*number)) {
            largest = std::max(largest, *number);
        }
    }
    const CRatioAxis axis = RatioAxis(largest);
    chart->m_dValueMin = 0.0;
    chart->m_dValueMax = axis.m_dMax;
    chart->m_dMajorUnit = axis.m_dMajorUnit;
    chart->m_dMinorUnit = axis.m_dMajorUnit;
}

}  // namespace zv
