// One sheet of the in-process workbook: cells with their values, formulas and formats, merged
// ranges, column widths, row heights, page setup, print area and embedded charts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "report/cell_address.h"

namespace zv {

// What a cell holds: nothing, a text or a number.
using CCellValue = std::variant<std::monostate, std::string, double>;

enum class CHorizontalAlign { General, Left, Center, Right };

struct CCellFormat {
    double m_dFontSize = 10.0;  // points, Arial
    bool m_bBold = false;
    bool m_bItalic = false;
    CHorizontalAlign m_align = CHorizontalAlign::General;
    std::string m_strNumberFormat;  // "", "0", "0.0", "0.00"... or "@" (text: stays as written)
    // A wrapped text breaks into lines inside its cell (or merged range), top-aligned, and its
    // row grows to hold them; otherwise it stays on one line at the bottom of the cell.
    bool m_bWrap = false;
    bool m_bBottomBorder = false;  // a thin line under the cell: headings, signature lines
};

struct CCell {
    CCellValue m_value;
    std::string m_strFormula;  // without the leading "="; empty when the cell holds a value
    CCellFormat m_format;
};

// Where a chart sits: a corner is a cell plus the fraction of that cell's width and height.
struct CChartAnchor {
    CCellPos m_cell;
    double m_dColFraction = 0.0;
    double m_dRowFraction = 0.0;
};

struct CSheetChart {
    std::string m_strName;  // "Chart 1"
    CChartAnchor m_from;
    CChartAnchor m_to;
    std::string m_strSeriesName;
    CCellRange m_categories;  // on a named sheet
    CCellRange m_values;
    std::string m_strCategoryFormat;  // "0.0"
    std::string m_strCategoryTitle;   // "MINUTES"
    std::string m_strValueTitle;      // rotated 90 degrees
    double m_dValueMin = 0.0;
    double m_dValueMax = 5.0;
    double m_dMajorUnit = 1.0;
    double m_dMinorUnit = 1.0;
    unsigned m_nPatternColor = 0xC0C0C0;  // 50 % pattern of this colour on white
    unsigned m_nOutlineColor = 0x000000;
    unsigned m_nPlotBorderColor = 0x808080;
};

struct CPageSetup {
    bool m_bLandscape = false;
    int m_nScale = 100;
    bool m_bCenterHorizontally = false;
    bool m_bCenterVertically = false;
    double m_dLeft = 0.75;  // inches
    double m_dRight = 0.75;
    double m_dTop = 1.0;
    double m_dBottom = 1.0;
    double m_dHeader = 0.5;
    double m_dFooter = 0.5;
    // Pages wide and tall the print area is shrunk to fit; 0 when the scale alone decides.
    int m_nFitWide = 0;
    int m_nFitTall = 0;
    // The line printed at the foot of every page, in the spreadsheet's header and footer codes
    // (see ExpandFooter); empty for none.
    std::string m_strFooter;
};

// A footer's three parts, as printed on one page: "&L", "&C" and "&R" start the left, centred
// and right part (text before any of them is centred), "&P" is the page's number, "&N" the
// number of pages, "&&" an ampersand, "&" and digits a font size; other codes are left out.
struct CFooterText {
    std::string m_strLeft;
    std::string m_strCenter;
    std::string m_strRight;
    double m_dFontSize = 10.0;  // points
};
CFooterText ExpandFooter(const std::string& code, int page, int pages);
// Text that stands as it is inside a footer code: every "&" doubled.
std::string FooterLiteral(const std::string& text);

class CWorksheet {
public:
    explicit CWorksheet(std::string name) : m_strName(std::move(name)) {}

    const std::string& Name() const { return m_strName; }

    // The cell at pos, created on first use.
    CCell& At(const CCellPos& pos) { return m_cells[pos]; }
    const CCell* Find(const CCellPos& pos) const;
    bool IsEmpty(const CCellPos& pos) const;
    const std::map<CCellPos, CCell>& Cells() const { return m_cells; }

    // Column width in characters of the default font; row height in points.
    double ColumnWidth(int column) const;
    double RowHeight(int row) const;
    void SetColumnWidth(int column, double width) { m_columnWidths[column] = width; }
    void SetRowHeight(int row, double height) { m_rowHeights[row] = height; }
    double m_dDefaultColumnWidth = 8.43;
    double m_dDefaultRowHeight = 12.75;
    const std::map<int, double>& ColumnWidths() const { return m_columnWidths; }
    const std::map<int, double>& RowHeights() const { return m_rowHeights; }

    // The merged range whose first cell is pos, or that contains pos.
    const CCellRange* MergeContaining(const CCellPos& pos) const;
    std::vector<CCellRange> m_merges;

    CSheetChart* FindChart(const std::string& name);
    std::vector<CSheetChart> m_charts;

    CPageSetup m_page;
    std::optional<CCellRange> m_printArea;
    CCellPos m_activeCell{1, 1};

private:
    std::string m_strName;
    std::map<CCellPos, CCell> m_cells;
    std::map<int, double> m_columnWidths;
    std::map<int, double> m_rowHeights;
};

// Column width in characters to points, as the spreadsheet lays out Arial 10 (7-pixel digits,
// 96 pixels per inch).
double ColumnWidthToPoints(double width);

}  // namespace zv
