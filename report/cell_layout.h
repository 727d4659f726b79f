// The cells of a sheet's print area on a page: where its columns and rows lie, the fonts of its
// cells, and the drawing of their texts and borders.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "report/workbook.h"

class QPaintDevice;
class QPainter;

namespace zv {

inline constexpr double kPointsPerInch = 72.0;

// Fonts are given in points of the page; the painter is scaled to points, so the font's own
// size must not be scaled a second time by the device's resolution.
QFont PageFont(const QPaintDevice* device, double points, bool bold = false, bool italic = false);

// Where the columns and rows of the print area lie on the page, in points.
struct CGrid {
    int m_nFirstRow = 1;
    int m_nFirstCol = 1;
    std::vector<double> m_x;  // left edge of each column, one more for the right edge
    std::vector<double> m_y;

    double X(int col) const {
        const int i = std::clamp(col - m_nFirstCol, 0, static_cast<int>(m_x.size()) - 1);
        return m_x[i];
    }
    double Y(int row) const {
        const int i = std::clamp(row - m_nFirstRow, 0, static_cast<int>(m_y.size()) - 1);
        return m_y[i];
    }
    double ColWidth(int col) const { return X(col + 1) - X(col); }
    double RowHeight(int row) const { return Y(row + 1) - Y(row); }
    QRectF Rect(const CCellRange& range) const {
        return QRectF(QPointF(X(range.m_first.m_nCol), Y(range.m_first.m_nRow)),
                      QPointF(X(range.m_last.m_nCol + 1), Y(range.m_last.m_nRow + 1)));
    }
    QPointF Anchor(const CChartAnchor& anchor) const {
        return {X(anchor.m_cell.m_nCol) + anchor.m_dColFraction * ColWidth(anchor.m_cell.m_nCol),
                Y(anchor.m_cell.m_nRow) + anchor.m_dRowFraction * RowHeight(anchor.m_cell.m_nRow)};
    }
};

// The height each row holding wrapped text needs to show all its lines (at least the row's
// own height), measured with the fonts of device; rows without wrapped text are left out.
std::map<int, double> FittedRowHeights(const CWorkbook& workbook, const CWorksheet& sheet,
                                       const QPaintDevice* device);

// The grid of area, its rows as tall as their wrapped texts need.
CGrid LayOutGrid(const CWorkbook& workbook, const CWorksheet& sheet, const CCellRange& area,
                 const QPaintDevice* device);

// The fonts of a page's cells with their metrics, made once per format rather than once per
// cell: the record's tables draw a hundred thousand cells in a handful of formats.
class CPageFonts {
public:
    explicit CPageFonts(const QPaintDevice* device) : m_device(device) {}

    // The characters of a number as a cell shows it.
    static constexpr std::string_view kNumberCharacters = "0123456789.-";
    static constexpr std::size_t kNumberCount = kNumberCharacters.size();

    // The glyphs of kNumberCharacters in a font, each character's advance before each other
    // one (kerning included) and at the end of a text, and the descent under the baseline:
    // enough to place a number's glyphs as the text layout would, without shaping it.
    struct CNumberGlyphs {
        bool m_bUsable = false;
        QRawFont m_raw;
        std::array<quint32, kNumberCount> m_glyph{};
        std::array<double, kNumberCount * kNumberCount> m_before{};
        std::array<double, kNumberCount> m_last{};
        double m_dDescent = 0.0;
    };

    struct CEntry {
        QFont m_font;
        QFontMetricsF m_metrics;
        // The widest advance of each ASCII character: a bound on any ASCII text's width.
        std::array<double, 128> m_ascii{};
        mutable std::optional<CNumberGlyphs> m_numbers;  // made when a number is first drawn
    };

    // The glyphs of numbers in entry's font; nullptr when the font does not draw them from one
    // font of its own (they are then drawn as any text).
    const CNumberGlyphs* NumberGlyphs(const CEntry& entry) const {
        if (!entry.m_numbers) {
            entry.m_numbers = MakeNumberGlyphs(entry.m_font);
        }
        return entry.m_numbers->m_bUsable ? &*entry.m_numbers : nullptr;
    }

    // The index in kNumberCharacters of each character of text; false when one is not there.
    static bool NumberIndexes(const std::string& text, std::vector<std::size_t>& indexes) {
        indexes.clear();
        for (const char c : text) {
            const std::size_t index = kNumberCharacters.find(c);
            if (index == std::string_view::npos) {
                return false;
            }
            indexes.push_back(index);
        }
        return !indexes.empty();
    }

    const CEntry& Get(const CCellFormat& format);

    // Whether text, drawn in entry's font, certainly fits in room: only printable ASCII is
    // measured this way, with a margin for kerning and rounding; anything else is measured
    // by the elision itself.
    static bool SurelyFits(const CEntry& entry, const std::string& text, double room) {
        double width = 0.0;
        for (const char c : text) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 0x20 || code >= 0x7F) {
                return false;
            }
            width += entry.m_ascii[code];
        }
        return width * 1.05 + 1.0 <= room;
    }

private:
    CNumberGlyphs MakeNumberGlyphs(const QFont& font) const;

    const QPaintDevice* m_device;
    std::map<std::tuple<double, bool, bool>, CEntry> m_entries;
};

// Draws the cells of area (texts, borders; numbers as glyph runs where the device keeps them)
// at their places in grid.
void DrawCells(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
               const CGrid& grid, const CCellRange& area, CPageFonts& fonts);

}  // namespace zv
