// One sheet of the in-process workbook: cells with their values, formulas and formats, merged
// ranges, column widths, row heights, page setup, print area and embedded charts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/cell_address.h"

namespace zv {

// What a cell holds: nothing, a text or a number.
using CCellValue = std::variant<std::monostate, std::string, double>;

enum class CHorizontalAlign : std::uint8_t { General, Left, Center, Right };

// A number format's text, kept once for the whole program: a sheet holds hundreds of thousands
// of cells in a handful of formats, so a cell keeps only the number of its format's text.
class CNumberFormat {
public:
    CNumberFormat() = default;
    CNumberFormat(std::string_view text);  // NOLINT(google-explicit-constructor)
    CNumberFormat(const std::string& text) : CNumberFormat(std::string_view(text)) {}
    CNumberFormat(const char* text) : CNumberFormat(std::string_view(text)) {}

    const std::string& Text() const;
    operator const std::string&() const { return Text(); }  // NOLINT
    bool empty() const { return m_nIndex == 0; }
    const char* c_str() const { return Text().c_str(); }

    friend bool operator==(const CNumberFormat& a, const CNumberFormat& b) {
        return a.m_nIndex == b.m_nIndex;
    }
    friend bool operator==(const CNumberFormat& a, const char* b) { return a.Text() == b; }
    friend bool operator<(const CNumberFormat& a, const CNumberFormat& b) {
        return a.m_nIndex < b.m_nIndex;
    }

private:
    std::uint32_t m_nIndex = 0;  // 0: the empty text
};

// Every cell holds one: its flags are packed beside the number format's index.
struct CCellFormat {
    double m_dFontSize = 10.0;        // points, Arial
    CNumberFormat m_strNumberFormat;  // "", "0", "0.0", "0.00"... or "@" (text: stays as written)
    bool m_bBold : 1 = false;
    bool m_bItalic : 1 = false;
    // A wrapped text breaks into lines inside its cell (or merged range), top-aligned, and its
    // row grows to hold them; otherwise it stays on one line at the bottom of the cell.
    bool m_bWrap : 1 = false;
    bool m_bBottomBorder : 1 = false;  // a thin line under the cell: headings, signature lines
    CHorizontalAlign m_align = CHorizontalAlign::General;
};

// A formula's text, held apart from the cell: few cells have one, and an empty formula then
// costs a cell no more than a pointer.
class CFormulaText {
public:
    CFormulaText() = default;
    CFormulaText(const CFormulaText& other) { *this = other; }
    CFormulaText(CFormulaText&&) noexcept = default;
    CFormulaText& operator=(const CFormulaText& other) {
        if (this != &other) {
            *this = other.Text();
        }
        return *this;
    }
    CFormulaText& operator=(CFormulaText&&) noexcept = default;
    CFormulaText& operator=(std::string text) {
        if (text.empty()) {
            m_text.reset();
        } else {
            m_text = std::make_unique<std::string>(std::move(text));
        }
        return *this;
    }

    const std::string& Text() const;
    operator const std::string&() const { return Text(); }  // NOLINT
    bool empty() const { return m_text == nullptr; }
    void clear() { m_text.reset(); }

private:
    std::unique_ptr<std::string> m_text;
};

struct CCell {
    CCellValue m_value;
    CFormulaText m_strFormula;  // without the leading "="; empty when the cell holds a value
    CCellFormat m_format;
};

// The merged ranges of a sheet by row, for walks over many cells: finding a cell's range then
// looks at the ranges of its row only.
class CMergeIndex {
public:
    explicit CMergeIndex(const std::vector<CCellRange>& merges);
    const CCellRange* Containing(const CCellPos& pos) const;

private:
    std::map<int, std::vector<const CCellRange*>> m_rows;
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

    CWorksheet(const CWorksheet&) = delete;
    CWorksheet& operator=(const CWorksheet&) = delete;

    // The cell at pos, created on first use.
    CCell& At(const CCellPos& pos);
    const CCell* Find(const CCellPos& pos) const;
    bool IsEmpty(const CCellPos& pos) const;
    static bool IsEmpty(const CCell& cell);

    // One more than the last row that may hold cells.
    int RowEnd() const { return static_cast<int>(m_rows.size()); }
    // Empties row, giving back the room its cells took.
    void ClearRow(int row);

    // Calls visit(pos, cell) for every cell of rows first to last, row by row, each row from
    // left to right.
    template <class Visit>
    void ForEachCell(Visit&& visit, int first = 1,
                     int last = std::numeric_limits<int>::max()) const {
        const auto end = static_cast<std::size_t>(std::max(last, 0)) + 1;
        for (auto row = static_cast<std::size_t>(std::max(first, 0));
             row < std::min(end, m_rows.size()); ++row) {
            for (const auto& [col, cell] : m_rows[row]) {
                visit(CCellPos{static_cast<int>(row), col}, cell);
            }
        }
    }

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
    // Runs of rows, first to last, that are printed on one page where a page can hold them:
    // a page breaks before such a run rather than inside it.
    struct CRowRun {
        int m_nFirst = 0;
        int m_nLast = 0;
        bool operator==(const CRowRun&) const = default;
    };
    std::vector<CRowRun> m_keptTogether;
    std::optional<CCellRange> m_printArea;
    CCellPos m_activeCell{1, 1};

private:
    // A row's cells by column, ordered; rows are kept apart so that filling a column of many
    // rows inserts into short vectors only.
    using CRowCells = std::vector<std::pair<int, CCell>>;

    std::string m_strName;
    std::vector<CRowCells> m_rows;  // by row number; row 0 stays empty
    std::map<int, double> m_columnWidths;
    std::map<int, double> m_rowHeights;
};

// Column width in characters to points, as the spreadsheet lays out Arial 10 (7-pixel digits,
// 96 pixels per inch).
double ColumnWidthToPoints(double width);

}  // namespace zv
