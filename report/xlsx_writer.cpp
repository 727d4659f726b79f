/*
 * Writes a CWorkbook as an .xlsx file through the xlsxwriter C library. Write opens a safe-save
 * file, creates the library's workbook on its temporary path and hands it to Fill, then closes the
 * workbook and commits the file. Fill first works out the formula results and fitted row heights
 * of every sheet, because WriteCells may empty rows as it goes. It then takes each sheet in turn
 * through SetUpPage, WriteCells and AddChart, and finally defines the names once every sheet
 * exists. One CFormatCache is shared by all sheets, so equal cell formats become one library
 * format.
 */
#include "xlsx_writer.h"

#include <xlsxwriter.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "base/framework_exceptions.h"
#include "job/mirror_file.h"
#include "report/cell_layout.h"
#include "report/chart_painting.h"
#include "report/chart_axis.h"
#include "report/sheet_exception.h"
#include "report/workbook.h"

namespace zv {
namespace {

// Converts points to pixels at 96 pixels per inch: a 12.75-point row is 12.75 * 96 / 72 = 17
// pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The size the writer gives a chart before scaling, in pixels.
constexpr double kChartWidthPixels = 480.0;
// The chart's scale factors are the wanted pixel size divided by these sizes.
constexpr double kChartHeightPixels = 288.0;
// The screen the spreadsheet measures rows on (96 dots per inch), and its tallest row.
constexpr int kScreenDotsPerMeter = 3780;
// Fitted row heights are cut to this value, so a long wrapped text cannot ask for a taller row
// than the file can hold.
constexpr double kMostRowPoints = 409.0;

// One writer format per distinct cell format, as the file format shares them.
class CFormatCache {
public:
    // The library workbook must outlive the cache, because the formats it hands out belong to that
    // workbook.
    explicit CFormatCache(lxw_workbook* workbook) : m_workbook(workbook) {}

    lxw_format* Get(const CCellFormat& format) {
        // The key holds every field the made format depends on, and the number format is compared
        // by its shared index. Two cells with equal fields therefore get the same lxw_format.
        const auto key =
            std::make_tuple(format.m_dFontSize, bool(format.m_bBold), bool(format.m_bItalic),
                            static_cast<int>(format.m_align), format.m_strNumberFormat,
                            bool(format.m_bWrap), bool(format.m_bBottomBorder));
        if (const auto found = m_formats.find(key); found != m_formats.end()) {
            return found->second;
        }
        // The new format starts from the library's defaults; only the settings that differ from
        // them are applied below.
        lxw_format* made = workbook_add_format(m_workbook);
        format_set_font_name(made, "Arial");
        format_set_font_size(made, format.m_dFontSize);
        if (format.m_bBold) {
            format_set_bold(made);
        }
        if (format.m_bItalic) {
            format_set_italic(made);
        }
        switch (format.m_align) {
            case CHorizontalAlign::Left:
                format_set_align(made, LXW_ALIGN_LEFT);
                break;
            case CHorizontalAlign::Center:
                format_set_align(made, LXW_ALIGN_CENTER);
                break;
            case CHorizontalAlign::Right:
                format_set_align(made, LXW_ALIGN_RIGHT);
                break;
            // General alignment sets nothing, so the library's default alignment applies.
            case CHorizontalAlign::General:
                break;
        }
        // An empty number format leaves the library's general number format in place.
        if (!format.m_strNumberFormat.empty()) {
            format_set_num_format(made, format.m_strNumberFormat.c_str());
        }
        if (format.m_bWrap) {
            format_set_text_wrap(made);
            // A wrapped text is also set to top alignment, matching how the sheet lays out wrapped
            // cells.
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
        }
        if (format.m_bBottomBorder) {
            format_set_bottom(made, LXW_BORDER_THIN);
        }
        // Formats are cached only once they are complete, so a later lookup gets exactly this
        // format.
        m_formats.emplace(key, made);
        return made;
    }

private:
    // The workbook is not owned; Write closes it.
    lxw_workbook* m_workbook;
    std::map<std::tuple<double, bool, bool, int, CNumberFormat, bool, bool>, lxw_format*> m_formats;
};

// Passes a 0xRRGGBB value through unchanged as the library's colour type.
lxw_color_t Color(unsigned rgb) {
    return static_cast<lxw_color_t>(rgb);
}

// Every library call whose failure matters goes through here. The failure becomes a
// CSheetException that names the step and gives the library's error text.
void Check(lxw_error error, const std::string& what) {
    if (error != LXW_NO_ERROR) {
        throw CSheetException("The spreadsheet file could not be made (" + what +
                              "): " + lxw_strerror(error) + ".");
    }
}

// Pixels of a column as the spreadsheet draws it.
double ColumnPixels(const CWorksheet& sheet, int col) {
    // The column width in characters is turned into points by ColumnWidthToPoints and then into
    // pixels.
    return ColumnWidthToPoints(sheet.ColumnWidth(col)) * kPixelsPerPoint;
}
double RowPixels(const CWorksheet& sheet, int row) {
    // Row heights are already in points, so only the points-to-pixels factor applies.
    return sheet.RowHeight(row) * kPixelsPerPoint;
}

// What cells show that depends on other cells, worked out while every cell is there: the
// formulas' results and the heights of rows of wrapped text.
struct CDependentTexts {
    // Holds the display text of each formula cell, keyed by its position; WriteCells expects an
    // entry for every formula cell of the sheet.
    std::map<CCellPos, std::string> m_results;
    // Holds the row heights to write, by 1-based row: the sheet's own heights, overridden by the
    // fitted ones.
    std::map<int, double> m_heights;
};

CDependentTexts DependentTexts(const CWorkbook& workbook, const CWorksheet& sheet) {
    // The workbook is passed to DisplayText as well as the sheet, so a formula's result may read
    // cells of other sheets.
    CDependentTexts texts;
    sheet.ForEachCell([&](const CCellPos& pos, const CCell& cell) {
        if (!cell.m_strFormula.empty()) {
            texts.m_results.emplace(pos, workbook.DisplayText(sheet, cell));
        }
    });
    // Rows of wrapped text are as tall as their lines, as on the printed page; spreadsheet
    // programs do not grow rows by themselves where texts span merged cells.
    QImage screen(1, 1, QImage::Format_RGB32);
    // The 1x1 image only serves as a paint device whose resolution matches the spreadsheet's
    // 96-dpi screen, so text measured against it fits the rows there.
    screen.setDotsPerMeterX(kScreenDotsPerMeter);
    screen.setDotsPerMeterY(kScreenDotsPerMeter);
    // Rows with an explicit height but no fitted height keep their height; rows given by
    // FittedRowHeights replace it.
    texts.m_heights = sheet.RowHeights();
    for (const auto& [row, height] : FittedRowHeights(workbook, sheet, &screen)) {
        texts.m_heights[row] = std::min(height, kMostRowPoints);
    }
    return texts;
}

// emptied: the sheet itself when each row is to be emptied once written, else nullptr.
void WriteCells(const CWorksheet& sheet, const CDependentTexts& texts, lxw_worksheet* target,
                CFormatCache& formats, CWorksheet* emptied) {
    // Merged ranges are written first, with an empty text and the format of the range's first
    // cell, or the default format if that cell does not exist. The first cell's own value is then
    // written over it in the cell loop below.
    for (const CCellRange& merge : sheet.m_merges) {
        const CCell* cell = sheet.Find(merge.m_first);
        lxw_format* format = formats.Get(cell != nullptr ? cell->m_format : CCellFormat{});
        Check(worksheet_merge_range(target, merge.m_first.m_nRow - 1, merge.m_first.m_nCol - 1,
                                    merge.m_last.m_nRow - 1, merge.m_last.m_nCol - 1, "", format),
              "merged cells");
    }
    // Each lookup only searches the ranges of the cell's own row.
    const CMergeIndex merges(sheet.m_merges);
    auto write = [&](const CCellPos& pos, const CCell& cell) {
        // The sheet counts rows and columns from 1 and the library from 0: cell (1, 1) is the
        // library's (0, 0).
        const lxw_row_t row = pos.m_nRow - 1;
        const lxw_col_t col = pos.m_nCol - 1;
        lxw_format* format = formats.Get(cell.m_format);
        if (!cell.m_strFormula.empty()) {
            // The formula's current result goes along, so readers that do not recalculate show
            // the report's texts too.
            const std::string formula = "=" + cell.m_strFormula.Text();
            // at() throws if the formula cell has no entry, so texts must come from DependentTexts
            // for this same sheet, made before any row was emptied.
            const std::string& result = texts.m_results.at(pos);
            Check(worksheet_write_formula_str(target, row, col, formula.c_str(), format,
                                              result.c_str()),
                  "formula");
        } else if (const auto* text = std::get_if<std::string>(&cell.m_value)) {
            // Texts are always written as texts: a customer name that starts with "=" stays a
            // name, never becomes a formula.
            Check(worksheet_write_string(target, row, col, text->c_str(), format), "text");
        } else if (const auto* number = std::get_if<double>(&cell.m_value)) {
            // A NaN or infinite number is written as a blank that keeps the cell's format, not as
            // a number.
            if (std::isfinite(*number)) {
                Check(worksheet_write_number(target, row, col, *number, format), "number");
            } else {
                Check(worksheet_write_blank(target, row, col, format), "blank");
            }
        } else if (merges.Containing(pos) == nullptr) {
            Check(worksheet_write_blank(target, row, col, format), "blank");
        }
    };
    // Row 0 never holds cells, so the loop starts with nothing to write there. Each row is written
    // in full before it is cleared, and only when emptying is asked for.
    for (int row = 0; row < sheet.RowEnd(); ++row) {
        sheet.ForEachCell(write, row, row);
        if (emptied != nullptr) {
            emptied->ClearRow(row);
        }
    }
}

void SetUpPage(const CWorksheet& sheet, const CDependentTexts& texts, lxw_worksheet* target) {
    // The values set up here (scale, margins, footer, print area and sizes) travel in the file.
    // They do not change which cells are written.
    const CPageSetup& page = sheet.m_page;
    if (page.m_bLandscape) {
        worksheet_set_landscape(target);
    } else {
        worksheet_set_portrait(target);
    }
    // Paper size code 1 is Letter.
    worksheet_set_paper(target, 1);  // Letter
    worksheet_set_print_scale(target, static_cast<uint16_t>(page.m_nScale));
    // Fitting to pages is turned on only when at least one direction has a page count. With both
    // at 0, the print scale alone decides.
    if (page.m_nFitWide > 0 || page.m_nFitTall > 0) {
        // The report is one page in every spreadsheet program, as in the PDF.
        worksheet_fit_to_pages(target, static_cast<uint16_t>(page.m_nFitWide),
                               static_cast<uint16_t>(page.m_nFitTall));
    }
    worksheet_set_margins(target, page.m_dLeft, page.m_dRight, page.m_dTop, page.m_dBottom);
    // The header text is empty; the call only carries the header margin.
    lxw_header_footer_options header{};
    header.margin = page.m_dHeader;
    worksheet_set_header_opt(target, "", &header);
    lxw_header_footer_options footer{};
    footer.margin = page.m_dFooter;
    // The footer is passed as the sheet's header and footer codes (see ExpandFooter); the library
    // rejects codes it cannot take, and Check turns that into an exception.
    Check(worksheet_set_footer_opt(target, page.m_strFooter.c_str(), &footer), "page footer");
    if (page.m_bCenterHorizontally) {
        worksheet_center_horizontally(target);
    }
    if (page.m_bCenterVertically) {
        worksheet_center_vertically(target);
    }
    // The print area is 1-based in the sheet and is shifted by one in each direction for the
    // library.
    if (sheet.m_printArea) {
        const CCellRange& area = *sheet.m_printArea;
        Check(worksheet_print_area(target, area.m_first.m_nRow - 1, area.m_first.m_nCol - 1,
                                   area.m_last.m_nRow - 1, area.m_last.m_nCol - 1),
              "print area");
    }
    // LXW_FALSE keeps rows that were not written visible.
    worksheet_set_default_row(target, sheet.m_dDefaultRowHeight, LXW_FALSE);
    // Columns the sheet does not size keep the sheet's default width.
    int last = 0;
    // Only the highest sized column is needed here. With widths set for columns 2 and 5, columns 1
    // to 5 are all written, and columns 1, 3 and 4 take whatever ColumnWidth returns for them.
    for (const auto& [col, width] : sheet.ColumnWidths()) {
        last = std::max(last, col);
    }
    for (int col = 1; col <= last; ++col) {
        Check(worksheet_set_column(target, col - 1, col - 1, sheet.ColumnWidth(col), nullptr),
              "column width");
    }
    // These are the heights from DependentTexts, fitted ones included, not the sheet's own map.
    for (const auto& [row, height] : texts.m_heights) {
        Check(worksheet_set_row(target, row - 1, height, nullptr), "row height");
    }
}

std::string ChartReference(const CCellRange& range) {
    // Chart series take a formula-style reference, so the range text gets a leading "=".
    return "=" + FormatRangeReference(range);
}

void AddChart(lxw_workbook* book, const CWorkbook& workbook, const CWorksheet& sheet,
              lxw_worksheet* target, const CSheetChart& chart) {
    // One area chart with a single series, whose categories and values are live references into
    // the workbook.
    lxw_chart* made = workbook_add_chart(book, LXW_CHART_AREA);
    lxw_chart_series* series = chart_add_series(made, ChartReference(chart.m_categories).c_str(),
                                                ChartReference(chart.m_values).c_str());
    chart_series_set_name(series, chart.m_strSeriesName.c_str());
    // The area is filled with a 50 % pattern of the chart's colour on white and outlined with a
    // 0.75-point line.
    lxw_chart_pattern pattern{};
    pattern.type = LXW_CHART_PATTERN_PERCENT_50;
    pattern.fg_color = Color(chart.m_nPatternColor);
    pattern.bg_color = LXW_COLOR_WHITE;
    chart_series_set_pattern(series, &pattern);
    lxw_chart_line outline{};
    outline.color = Color(chart.m_nOutlineColor);
    outline.width = 0.75;
    chart_series_set_line(series, &outline);

    // Without a title or legend, the plot takes the whole chart area.
    chart_title_off(made);
    chart_legend_set_position(made, LXW_CHART_LEGEND_NONE);
    lxw_chart_font titleFont{};
    titleFont.name = const_cast<char*>("Arial");
    titleFont.size = 9;
    titleFont.bold = LXW_TRUE;
    lxw_chart_font tickFont{};
    tickFont.name = const_cast<char*>("Arial");
    tickFont.size = 9;

    // The time axis thinned as the PDF draws it for its samples.
    const CCategoryTicks ticks = ChartCategoryTicks(workbook, chart);
    // The number of decimals picks the tick format: 0 gives "0" and 2 gives "0.00".
    const std::string categoryFormat =
        ticks.m_nDecimals > 0 ? "0." + std::string(ticks.m_nDecimals, '0') : "0";
    chart_axis_set_name(made->x_axis, chart.m_strCategoryTitle.c_str());
    chart_axis_set_name_font(made->x_axis, &titleFont);
    chart_axis_set_num_font(made->x_axis, &tickFont);
    chart_axis_set_num_format(made->x_axis, categoryFormat.c_str());
    // The label interval and the tick interval are both capped at 65535 so they fit the library's
    // 16-bit fields. With m_nEvery at 5, every fifth category is labelled and ticked.
    chart_axis_set_interval_unit(made->x_axis, static_cast<uint16_t>(std::min(ticks.m_nEvery, 65535)));
    chart_axis_set_interval_tick(made->x_axis, static_cast<uint16_t>(std::min(ticks.m_nEvery, 65535)));
    chart_axis_set_position(made->x_axis, LXW_CHART_AXIS_POSITION_ON_TICK);
    // The vertical axis crosses at the first category, so the area starts at the left edge.
    chart_axis_set_crossing(made->x_axis, 1);

    // This writer version forgets to mark an area chart's vertical axis as a value axis and
    // then ignores its scale; the fixed 0 to 5 scale is part of the report.
    made->y_axis->is_value = LXW_TRUE;
    chart_axis_set_name(made->y_axis, chart.m_strValueTitle.c_str());
    chart_axis_set_name_font(made->y_axis, &titleFont);
    chart_axis_set_num_font(made->y_axis, &tickFont);
    // The same axis as the PDF draws: never a number the file format cannot hold.
    const CValueAxis axis = DrawableAxis(chart.m_dValueMin, chart.m_dValueMax, chart.m_dMajorUnit);
    // The minor unit is kept only when it is finite, positive and divides the major unit into at
    // most kMostAxisSteps steps; otherwise it falls back to the major unit. A minor unit of 0 or
    // NaN gives minor = major.
    const double minorUnit = std::isfinite(chart.m_dMinorUnit) && chart.m_dMinorUnit > 0.0 &&
                                     axis.m_dMajorUnit / chart.m_dMinorUnit <= kMostAxisSteps
                                 ? chart.m_dMinorUnit
                                 : axis.m_dMajorUnit;
    chart_axis_set_min(made->y_axis, axis.m_dMin);
    chart_axis_set_max(made->y_axis, axis.m_dMax);
    chart_axis_set_major_unit(made->y_axis, axis.m_dMajorUnit);
    chart_axis_set_minor_unit(made->y_axis, minorUnit);
    // Crossing at the axis minimum puts the category axis at the bottom of the scale, even when
    // the minimum is not 0.
    chart_axis_set_crossing(made->y_axis, axis.m_dMin);
    chart_axis_major_gridlines_set_visible(made->y_axis, LXW_FALSE);

    lxw_chart_fill white{};
    white.color = LXW_COLOR_WHITE;
    lxw_chart_line plotBorder{};
    plotBorder.color = Color(chart.m_nPlotBorderColor);
    chart_plotarea_set_fill(made, &white);
    chart_plotarea_set_line(made, &plotBorder);
    lxw_chart_line none{};
    none.none = LXW_TRUE;
    // The chart area is white with no border line; only the plot area has a border.
    chart_chartarea_set_fill(made, &white);
    chart_chartarea_set_line(made, &none);

    // Place the chart over the cells its anchors name, in the writer's pixel terms.
    auto pixelsTo = [&](const CChartAnchor& anchor) {
        // The left edge of the anchor's column is the sum of the widths of all columns before it;
        // the anchor's fraction of its own column is then added. With column 3 and fraction 0.5, x
        // = px(1) + px(2) + 0.5 * px(3).
        double x = 0.0;
        for (int col = 1; col < anchor.m_cell.m_nCol; ++col) {
            x += ColumnPixels(sheet, col);
        }
        double y = 0.0;
        for (int row = 1; row < anchor.m_cell.m_nRow; ++row) {
            y += RowPixels(sheet, row);
        }
        return std::make_pair(x + anchor.m_dColFraction * ColumnPixels(sheet, anchor.m_cell.m_nCol),
                              y + anchor.m_dRowFraction * RowPixels(sheet, anchor.m_cell.m_nRow));
    };
    const auto [fromX, fromY] = pixelsTo(chart.m_from);
    const auto [toX, toY] = pixelsTo(chart.m_to);
    lxw_chart_options options{};
    // The library places the chart at the from-cell, so the offset is just the fraction within
    // that cell, rounded to whole pixels.
    options.x_offset = static_cast<int32_t>(
        std::lround(chart.m_from.m_dColFraction * ColumnPixels(sheet, chart.m_from.m_cell.m_nCol)));
    options.y_offset = static_cast<int32_t>(
        std::lround(chart.m_from.m_dRowFraction * RowPixels(sheet, chart.m_from.m_cell.m_nRow)));
    // The size in pixels between the two anchors is divided by the library's default chart size: a
    // span of 960 pixels gives x_scale 2.0.
    options.x_scale = (toX - fromX) / kChartWidthPixels;
    options.y_scale = (toY - fromY) / kChartHeightPixels;
    // The chart moves and resizes with the cells under it when rows or columns change in the
    // spreadsheet.
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    Check(worksheet_insert_chart_opt(target, chart.m_from.m_cell.m_nRow - 1,
                                     chart.m_from.m_cell.m_nCol - 1, made, &options),
          "chart");
}

struct CBookCloser {
    // Closes the workbook if an exception leaves Write while it is still held; on success Write
    // releases it and closes it itself.
    void operator()(lxw_workbook* book) const {
        if (book != nullptr) {
            workbook_close(book);
        }
    }
};

// emptying: whether each sheet's rows are emptied once written.
void Fill(const CWorkbook& workbook, lxw_workbook* book, bool emptying) {
    // One cache for all sheets, so a format used on several sheets is made once.
    CFormatCache formats(book);
    std::vector<CDependentTexts> texts;
    for (const auto& sheet : workbook.Sheets()) {
        // All sheets are worked out before any is written, so when emptying, no formula result
        // reads a row that has already been cleared.
        texts.push_back(DependentTexts(workbook, *sheet));
    }
    for (std::size_t i = 0; i < workbook.Sheets().size(); ++i) {
        const auto& sheet = workbook.Sheets()[i];
        // The library returns null for a name it refuses, such as a duplicate or an invalid one.
        lxw_worksheet* target = workbook_add_worksheet(book, sheet->Name().c_str());
        if (target == nullptr) {
            throw CSheetException("The spreadsheet file could not be made (sheet \"" +
                                  sheet->Name() + "\").");
        }
        SetUpPage(*sheet, texts[i], target);
        // Charts are added after the cells, and they measure their place from the sheet's column
        // widths and row heights.
        WriteCells(*sheet, texts[i], target, formats, emptying ? sheet.get() : nullptr);
        for (const CSheetChart& chart : sheet->m_charts) {
            AddChart(book, workbook, *sheet, target, chart);
        }
        // The selection is the single active cell, shifted to 0-based.
        worksheet_set_selection(target, sheet->m_activeCell.m_nRow - 1,
                                sheet->m_activeCell.m_nCol - 1, sheet->m_activeCell.m_nRow - 1,
                                sheet->m_activeCell.m_nCol - 1);
        // Only the workbook's active sheet is activated, so the file opens on that sheet.
        if (sheet.get() == &workbook.ActiveSheet()) {
            worksheet_activate(target);
        }
    }
    // Names are defined after every sheet has been added, since their references may point at any
    // sheet.
    for (const auto& [name, target] : workbook.Names()) {
        const std::string formula = "=" + FormatRangeReference(target);
        Check(workbook_define_name(book, name.c_str(), formula.c_str()), "defined name");
    }
}

}  // namespace

namespace {

void Write(const CWorkbook& workbook, const std::string& path, bool emptying) {
    // The writer makes the file by name: it writes the safe-save temporary file, which replaces
    // the target only when it is complete and on disk.
    CMirrorFile file;
    // The library writes to the temporary path; the target path is only replaced when file.Close
    // is reached.
    file.Open(path, CMirrorFile::Mode::write);
    lxw_workbook_options bookOptions{};
    // A null tmpdir lets the library choose where to put its own temporary files.
    bookOptions.tmpdir = nullptr;
    std::unique_ptr<lxw_workbook, CBookCloser> book(
        workbook_new_opt(file.GetTempPath().c_str(), &bookOptions));
    if (book == nullptr) {
        // Failure to create the workbook is reported as a file error for the target path.
        throw CFileException(CFileException::genericException, 0, path);
    }
    Fill(workbook, book.get(), emptying);
    // Releasing before closing hands the workbook over to this explicit close, so the closer
    // cannot close it a second time and the close's error can be checked.
    const lxw_error error = workbook_close(book.release());
    if (error != LXW_NO_ERROR) {
        throw CFileException(CFileException::genericException, 0, path);
    }
    // Reached only after a successful close, so a failed write never replaces the target.
    file.Close();
}

}  // namespace

void WriteXlsx(const CWorkbook& workbook, const std::string& path) {
    // The workbook's cells are left as they were.
    Write(workbook, path, false);
}

void WriteXlsxEmptying(CWorkbook& workbook, const std::string& path) {
    // Each row is cleared right after it is written, so the workbook's sheets are left without
    // cells.
    Write(workbook, path, true);
}

}  // namespace zv
