#include "report_page_renderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/framework_exceptions.h"
#include "base/string_table.h"
#include "job/mirror_file.h"
#include "report/chart_axis.h"
#include "report/record_sheet.h"
#include "report/sheet_exception.h"

namespace zv {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr const char* kFontFamily = "Arial";

// Fonts are given in points of the page; the painter is scaled to points, so the font's own
// size must not be scaled a second time by the device's resolution.
QFont PageFont(const QPaintDevice* device, double points, bool bold = false, bool italic = false) {
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points * kPointsPerInch / device->logicalDpiY());
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QColor Rgb(unsigned color) {
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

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

CCellRange PrintedRange(const CWorksheet& sheet) {
    if (sheet.m_printArea) {
        return *sheet.m_printArea;
    }
    CCellRange used{{}, {1, 1}, {1, 1}};
    sheet.ForEachCell([&used](const CCellPos& pos, const CCell&) {
        used.m_last.m_nRow = std::max(used.m_last.m_nRow, pos.m_nRow);
        used.m_last.m_nCol = std::max(used.m_last.m_nCol, pos.m_nCol);
    });
    return used;
}

// Room left inside a cell on each side, as the spreadsheet leaves it.
constexpr double kCellPadding = 1.5;

// Breaks text into lines of at most width points, at word boundaries and inside a word only
// where a word is wider than the line; returns the height of the lines.
double BreakLines(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0.0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The width a cell's text has: its merged range, or the cell alone.
double TextWidth(const CWorksheet& sheet, const CCellRange* merge, const CCellPos& pos) {
    double width = 0.0;
    const int first = merge != nullptr ? merge->m_first.m_nCol : pos.m_nCol;
    const int last = merge != nullptr ? merge->m_last.m_nCol : pos.m_nCol;
    for (int col = first; col <= last; ++col) {
        width += ColumnWidthToPoints(sheet.ColumnWidth(col));
    }
    return width - 2 * kCellPadding;
}

}  // namespace

std::map<int, double> FittedRowHeights(const CWorkbook& workbook, const CWorksheet& sheet,
                                       const QPaintDevice* device) {
    std::map<int, double> heights;
    const CMergeIndex merges(sheet.m_merges);
    sheet.ForEachCell([&](const CCellPos& pos, const CCell& cell) {
        if (!cell.m_format.m_bWrap) {
            return;
        }
        const CCellRange* merge = merges.Containing(pos);
        if (merge != nullptr && !(merge->m_first == pos)) {
            return;
        }
        const std::string text = workbook.DisplayText(sheet, cell);
        if (text.empty()) {
            return;
        }
        const QFont font = PageFont(device, cell.m_format.m_dFontSize, cell.m_format.m_bBold,
                                    cell.m_format.m_bItalic);
        QTextLayout layout(QString::fromStdString(text), font, device);
        const double needed = BreakLines(layout, TextWidth(sheet, merge, pos)) + 2.0;
        double& height = heights[pos.m_nRow];
        height = std::max({height, needed, sheet.RowHeight(pos.m_nRow)});
    });
    return heights;
}

namespace {

CGrid LayOut(const CWorkbook& workbook, const CWorksheet& sheet, const CCellRange& area,
             const QPaintDevice* device) {
    const std::map<int, double> fitted = FittedRowHeights(workbook, sheet, device);
    CGrid grid;
    grid.m_nFirstRow = area.m_first.m_nRow;
    grid.m_nFirstCol = area.m_first.m_nCol;
    double x = 0.0;
    for (int col = area.m_first.m_nCol; col <= area.m_last.m_nCol + 1; ++col) {
        grid.m_x.push_back(x);
        x += ColumnWidthToPoints(sheet.ColumnWidth(col));
    }
    double y = 0.0;
    for (int row = area.m_first.m_nRow; row <= area.m_last.m_nRow + 1; ++row) {
        grid.m_y.push_back(y);
        const auto found = fitted.find(row);
        y += found != fitted.end() ? found->second : sheet.RowHeight(row);
    }
    return grid;
}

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

    const CEntry& Get(const CCellFormat& format) {
        const auto key =
            std::make_tuple(format.m_dFontSize, bool(format.m_bBold), bool(format.m_bItalic));
        auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            const QFont font =
                PageFont(m_device, format.m_dFontSize, format.m_bBold, format.m_bItalic);
            CEntry entry{font, QFontMetricsF(font, m_device), {}, std::nullopt};
            for (int c = 0x20; c < 0x7F; ++c) {
                entry.m_ascii[c] = entry.m_metrics.horizontalAdvance(QChar(c));
            }
            found = m_entries.emplace(key, std::move(entry)).first;
        }
        return found->second;
    }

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
    CNumberGlyphs MakeNumberGlyphs(const QFont& font) const {
        CNumberGlyphs glyphs;
        // Lays text out on one line as drawText does; its glyphs when they come from one font.
        auto layOut = [&](const QString& text, QList<QPointF>& positions, double& advance) {
            QTextLayout layout(text, font, const_cast<QPaintDevice*>(m_device));
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (!line.isValid() || runs.size() != 1 ||
                runs.front().glyphIndexes().size() != text.size()) {
                return QList<quint32>();
            }
            if (!glyphs.m_raw.isValid()) {
                glyphs.m_raw = runs.front().rawFont();
                glyphs.m_dDescent = line.descent();
            } else if (!(runs.front().rawFont() == glyphs.m_raw)) {
                return QList<quint32>();
            }
            positions = runs.front().positions();
            advance = line.horizontalAdvance();
            return runs.front().glyphIndexes();
        };
        QList<QPointF> positions;
        double advance = 0.0;
        for (std::size_t a = 0; a < kNumberCount; ++a) {
            const QList<quint32> one =
                layOut(QString(QChar(kNumberCharacters[a])), positions, advance);
            if (one.size() != 1) {
                return glyphs;
            }
            glyphs.m_glyph[a] = one.front();
            glyphs.m_last[a] = advance;
        }
        for (std::size_t a = 0; a < kNumberCount; ++a) {
            for (std::size_t b = 0; b < kNumberCount; ++b) {
                const QString pair = QString(QChar(kNumberCharacters[a])) + kNumberCharacters[b];
                if (layOut(pair, positions, advance).size() != 2) {
                    return glyphs;
                }
                glyphs.m_before[a * kNumberCount + b] = positions[1].x() - positions[0].x();
            }
        }
        glyphs.m_bUsable = true;
        return glyphs;
    }

    const QPaintDevice* m_device;
    std::map<std::tuple<double, bool, bool>, CEntry> m_entries;
};

// The numbers of a part of a page, gathered by font and drawn as one glyph run of each: the
// report's sample tables hold hundreds of thousands of numbers, and shaping each, or writing
// each as a text of its own into the PDF, costs more than all else.
class CNumberRuns {
public:
    // Glyph runs keep their text only where painter writes a PDF or draws pixels; a recording
    // device, such as the print preview's, would keep them as outlines.
    explicit CNumberRuns(const QPainter& painter)
        : m_bEnabled(painter.paintEngine() != nullptr &&
                     (painter.paintEngine()->type() == QPaintEngine::Pdf ||
                      painter.paintEngine()->type() == QPaintEngine::Raster)) {}

    bool Enabled() const { return m_bEnabled; }

    // Places a number's glyphs in box as drawText with align would.
    void Add(const CPageFonts::CNumberGlyphs& glyphs, const std::vector<std::size_t>& indexes,
             const QRectF& box, int align) {
        double width = 0.0;
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            width += Advance(glyphs, indexes, i);
        }
        double x = box.left();
        if ((align & Qt::AlignRight) != 0) {
            x = box.right() - width;
        } else if ((align & Qt::AlignHCenter) != 0) {
            x = box.left() + (box.width() - width) / 2;
        }
        const double baseline = box.bottom() - glyphs.m_dDescent;
        CRun& run = RunOf(glyphs);
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            run.m_glyphs.push_back(glyphs.m_glyph[indexes[i]]);
            run.m_positions.push_back(QPointF(x, baseline));
            x += Advance(glyphs, indexes, i);
        }
    }

    void Draw(QPainter& painter) {
        for (const auto& [glyphs, run] : m_runs) {
            QGlyphRun glyphRun;
            glyphRun.setRawFont(glyphs->m_raw);
            glyphRun.setGlyphIndexes(run.m_glyphs);
            glyphRun.setPositions(run.m_positions);
            painter.drawGlyphRun(QPointF(0.0, 0.0), glyphRun);
        }
        m_runs.clear();
    }

private:
    struct CRun {
        QList<quint32> m_glyphs;
        QList<QPointF> m_positions;
    };

    static double Advance(const CPageFonts::CNumberGlyphs& glyphs,
                          const std::vector<std::size_t>& indexes, std::size_t i) {
        return i + 1 < indexes.size()
                   ? glyphs.m_before[indexes[i] * CPageFonts::kNumberCount + indexes[i + 1]]
                   : glyphs.m_last[indexes[i]];
    }

    CRun& RunOf(const CPageFonts::CNumberGlyphs& glyphs) {
        for (auto& [font, run] : m_runs) {
            if (font == &glyphs) {
                return run;
            }
        }
        return m_runs.emplace_back(&glyphs, CRun()).second;
    }

    bool m_bEnabled;
    std::vector<std::pair<const CPageFonts::CNumberGlyphs*, CRun>> m_runs;  // first drawn first
};

void DrawCell(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
              const CGrid& grid, const CCellRange& area, CPageFonts& fonts,
              const CMergeIndex& merges, CNumberRuns& numbers, const CCellPos& pos,
              const CCell& cell);

void DrawCells(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
               const CGrid& grid, const CCellRange& area, CPageFonts& fonts) {
    const CMergeIndex merges(sheet.m_merges);
    CNumberRuns numbers(painter);
    // Only the rows of this page are walked.
    sheet.ForEachCell(
        [&](const CCellPos& pos, const CCell& cell) {
            DrawCell(painter, workbook, sheet, grid, area, fonts, merges, numbers, pos, cell);
        },
        area.m_first.m_nRow, area.m_last.m_nRow);
    painter.setPen(Qt::black);
    numbers.Draw(painter);
}

void DrawCell(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
              const CGrid& grid, const CCellRange& area, CPageFonts& fonts,
              const CMergeIndex& merges, CNumberRuns& numbers, const CCellPos& pos,
              const CCell& cell) {
    if (!area.Contains(pos)) {
        return;
    }
    const CCellRange* merge = merges.Containing(pos);
    if (merge != nullptr && !(merge->m_first == pos)) {
        return;
    }
    const QRectF rect = grid.Rect(merge != nullptr ? *merge : CCellRange{{}, pos, pos});
    const CCellFormat& format = cell.m_format;
    if (format.m_bBottomBorder) {
        painter.setPen(QPen(Qt::black, 0.75));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    const CCellValue value = workbook.Value(sheet, cell);
    const std::string text = workbook.DisplayText(sheet, cell);
    if (text.empty()) {
        return;
    }
    int align = Qt::AlignBottom;
    switch (format.m_align) {
        case CHorizontalAlign::Left:
            align |= Qt::AlignLeft;
            break;
        case CHorizontalAlign::Center:
            align |= Qt::AlignHCenter;
            break;
        case CHorizontalAlign::Right:
            align |= Qt::AlignRight;
            break;
        case CHorizontalAlign::General:
            align |= std::holds_alternative<double>(value) ? Qt::AlignRight : Qt::AlignLeft;
            break;
    }
    const CPageFonts::CEntry& fontEntry = fonts.Get(format);
    const QFont& font = fontEntry.m_font;
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (format.m_bWrap) {
        // Its row was made tall enough for every line.
        QTextLayout layout(QString::fromStdString(text), font, painter.device());
        BreakLines(layout, rect.width() - 2 * kCellPadding);
        layout.draw(&painter, rect.topLeft() + QPointF(kCellPadding, 1.0));
        return;
    }
    // A little room on each side, as the spreadsheet leaves it. A text may run over the
    // cells to its right but never off the printed area: what does not fit ends in an
    // ellipsis (a customer's name of thousands of characters stays on the page).
    const QRectF box = rect.adjusted(kCellPadding, 0, -kCellPadding, -1.0);
    const double room =
        merge != nullptr ? box.width() : grid.X(area.m_last.m_nCol + 1) - box.left() - kCellPadding;
    thread_local std::vector<std::size_t> indexes;
    if (numbers.Enabled() && CPageFonts::NumberIndexes(text, indexes) &&
        CPageFonts::SurelyFits(fontEntry, text, room)) {
        if (const CPageFonts::CNumberGlyphs* glyphs = fonts.NumberGlyphs(fontEntry)) {
            numbers.Add(*glyphs, indexes, box, align);
            return;
        }
    }
    const QString whole = QString::fromStdString(text);
    const QString shown =
        CPageFonts::SurelyFits(fontEntry, text, room)
            ? whole
            : fontEntry.m_metrics.elidedText(whole, Qt::ElideRight, std::max(room, 0.0));
    painter.drawText(box, align | Qt::TextDontClip, shown);
}

// The 50 % pattern: a checkerboard of the colour on white, one square per point, so that it
// shows as a pattern at printer resolution rather than melting into a flat grey.
QBrush PatternBrush(unsigned color) {
    QImage tile(2, 2, QImage::Format_RGB32);
    const QRgb fg = Rgb(color).rgb();
    const QRgb bg = qRgb(255, 255, 255);
    tile.setPixel(0, 0, fg);
    tile.setPixel(1, 1, fg);
    tile.setPixel(1, 0, bg);
    tile.setPixel(0, 1, bg);
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(1.0, 1.0));
    return brush;
}

struct CChartPoint {
    QString m_strLabel;
    double m_dValue = 0.0;
};

std::vector<CChartPoint> ChartData(const CWorkbook& workbook, const CSheetChart& chart) {
    std::vector<CChartPoint> points;
    const CWorksheet* catSheet = workbook.FindSheet(chart.m_categories.m_strSheet);
    const CWorksheet* valSheet = workbook.FindSheet(chart.m_values.m_strSheet);
    if (catSheet == nullptr || valSheet == nullptr) {
        return points;
    }
    const int count = chart.m_values.m_last.m_nRow - chart.m_values.m_first.m_nRow + 1;
    for (int i = 0; i < count; ++i) {
        const CCellPos catPos{chart.m_categories.m_first.m_nRow + i,
                              chart.m_categories.m_first.m_nCol};
        const CCellPos valPos{chart.m_values.m_first.m_nRow + i, chart.m_values.m_first.m_nCol};
        CChartPoint point;
        const CCellValue category = workbook.Value(*catSheet, catPos);
        if (const auto* number = std::get_if<double>(&category)) {
            point.m_strLabel =
                QString::fromStdString(FormatCellNumber(*number, chart.m_strCategoryFormat));
        } else {
            point.m_strLabel = QString::fromStdString(workbook.DisplayText(*catSheet, catPos));
        }
        // Blanks and texts plot as zero, as in the spreadsheet's area charts.
        const CCellValue value = workbook.Value(*valSheet, valPos);
        if (const auto* number = std::get_if<double>(&value); number && std::isfinite(*number)) {
            point.m_dValue = *number;
        }
        points.push_back(point);
    }
    return points;
}

void DrawChart(QPainter& painter, const CWorkbook& workbook, const CSheetChart& chart,
               const QRectF& area) {
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);

    const QFont tickFont = PageFont(painter.device(), 8);
    const QFont titleFont = PageFont(painter.device(), 9, true);
    const QFontMetricsF tickMetrics(tickFont, painter.device());
    const QFontMetricsF titleMetrics(titleFont, painter.device());
    const std::vector<CChartPoint> points = ChartData(workbook, chart);

    constexpr double kPad = 6.0;
    constexpr double kTick = 3.0;
    const CValueAxis axis = DrawableAxis(chart.m_dValueMin, chart.m_dValueMax, chart.m_dMajorUnit);
    const std::vector<CAxisTick> ticks = AxisTicks(axis);
    double valueLabelWidth = 0.0;
    for (const CAxisTick& tick : ticks) {
        valueLabelWidth =
            std::max(valueLabelWidth,
                     tickMetrics.horizontalAdvance(QString::fromStdString(tick.m_strLabel)));
    }
    double labelWidth = 0.0;
    for (const CChartPoint& point : points) {
        labelWidth = std::max(labelWidth, tickMetrics.horizontalAdvance(point.m_strLabel));
    }

    const double left =
        area.left() + kPad + titleMetrics.height() + 4 + valueLabelWidth + kTick + 2;
    const double right = area.right() - kPad - labelWidth / 2;
    const double plotWidth = std::max(1.0, right - left);
    const double spacing = points.size() > 1 ? plotWidth / (points.size() - 1) : plotWidth;
    // Category labels turn upright when they would run into each other.
    const bool upright = labelWidth > spacing * 0.9;
    const double labelHeight = upright ? labelWidth : tickMetrics.height();
    const double bottom =
        area.bottom() - kPad - titleMetrics.height() - 4 - labelHeight - kTick - 2;
    const double top = area.top() + kPad + tickMetrics.height() / 2;
    const QRectF plot(QPointF(left, top), QPointF(right, std::max(top + 1, bottom)));

    painter.fillRect(plot, Qt::white);
    auto yOf = [&](double value) {
        const double t = (PlottedValue(axis, value) - axis.m_dMin) / (axis.m_dMax - axis.m_dMin);
        return plot.bottom() - t * plot.height();
    };
    auto xOf = [&](std::size_t i) {
        return points.size() > 1 ? plot.left() + i * spacing : plot.center().x();
    };

    // The series: ratios above the axis maximum run off the top of the plot area.
    if (!points.empty()) {
        QPainterPath path;
        const double base = yOf(std::clamp(0.0, axis.m_dMin, axis.m_dMax));
        if (points.size() == 1) {
            const double y = yOf(points[0].m_dValue);
            path.addRect(QRectF(QPointF(plot.left(), y), QPointF(plot.right(), base)));
        } else {
            path.moveTo(xOf(0), base);
            for (std::size_t i = 0; i < points.size(); ++i) {
                path.lineTo(xOf(i), yOf(points[i].m_dValue));
            }
            path.lineTo(xOf(points.size() - 1), base);
            path.closeSubpath();
        }
        painter.save();
        painter.setClipRect(plot, Qt::IntersectClip);
        painter.setBrush(PatternBrush(chart.m_nPatternColor));
        painter.setPen(QPen(Rgb(chart.m_nOutlineColor), 0.5));
        painter.drawPath(path);
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Rgb(chart.m_nPlotBorderColor), 0.75));
    painter.drawRect(plot);

    // Value axis with a tick and a label at every major unit.
    painter.setPen(QPen(Qt::black, 0.75));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.setFont(tickFont);
    for (const CAxisTick& tick : ticks) {
        const double y = yOf(tick.m_dValue);
        painter.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        const QRectF box(plot.left() - kTick - 2 - valueLabelWidth, y - tickMetrics.height() / 2,
                         valueLabelWidth, tickMetrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(tick.m_strLabel));
    }

    // Category axis, crossing the value axis at the first category: a tick and a label at
    // every category.
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = xOf(i);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTick));
        const double y = plot.bottom() + kTick + 2;
        if (upright) {
            painter.save();
            painter.translate(x, y);
            painter.rotate(-90);
            painter.drawText(
                QRectF(-labelWidth, -tickMetrics.height() / 2, labelWidth, tickMetrics.height()),
                Qt::AlignRight | Qt::AlignVCenter, points[i].m_strLabel);
            painter.restore();
        } else {
            painter.drawText(QRectF(x - spacing / 2, y, spacing, tickMetrics.height()),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                             points[i].m_strLabel);
        }
    }

    // Axis titles: the value title turned 90 degrees.
    painter.setFont(titleFont);
    painter.drawText(QRectF(plot.left(), area.bottom() - kPad - titleMetrics.height(), plot.width(),
                            titleMetrics.height()),
                     Qt::AlignCenter | Qt::TextDontClip,
                     QString::fromStdString(chart.m_strCategoryTitle));
    painter.save();
    painter.translate(area.left() + kPad, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), titleMetrics.height()),
                     Qt::AlignCenter | Qt::TextDontClip,
                     QString::fromStdString(chart.m_strValueTitle));
    painter.restore();
    painter.restore();
}

}  // namespace

QPageLayout SheetPageLayout(const CWorksheet& sheet) {
    return QPageLayout(QPageSize(QPageSize::Letter),
                       sheet.m_page.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

namespace {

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

double HeadingsHeight(const CGrid& grid, const CSheetPlan::CPage& page) {
    return page.m_nHeadLast >= page.m_nHeadFirst
               ? grid.Y(page.m_nHeadLast + 1) - grid.Y(page.m_nHeadFirst)
               : 0.0;
}

// Whether a cell of row shows a text (underlined, when underlined is true).
bool RowShowsText(const CWorksheet& sheet, int row, bool underlined) {
    bool shows = false;
    sheet.ForEachCell(
        [&](const CCellPos&, const CCell& cell) {
            shows = shows ||
                    ((!underlined || cell.m_format.m_bBottomBorder) && !CWorksheet::IsEmpty(cell));
        },
        row, row);
    return shows;
}

// A row with an underlined text: a heading, which never ends a page.
bool IsHeadingRow(const CWorksheet& sheet, int row) {
    return RowShowsText(sheet, row, true);
}

CSheetPlan PlanSheet(const CWorkbook& workbook, const CWorksheet& sheet,
                     const QPaintDevice* device) {
    CSheetPlan plan;
    const QRectF paper = SheetPageLayout(sheet).fullRect(QPageLayout::Point);
    const CPageSetup& page = sheet.m_page;
    plan.m_printable = QRectF(QPointF(page.m_dLeft * kPointsPerInch, page.m_dTop * kPointsPerInch),
                              QPointF(paper.width() - page.m_dRight * kPointsPerInch,
                                      paper.height() - page.m_dBottom * kPointsPerInch));
    plan.m_area = PrintedRange(sheet);
    plan.m_grid = LayOut(workbook, sheet, plan.m_area, device);
    const QSizeF size(plan.m_grid.m_x.back(), plan.m_grid.m_y.back());
    const int first = plan.m_area.m_first.m_nRow;
    const int last = plan.m_area.m_last.m_nRow;
    // The page is printed at its scale, but never wider than the printable area; a sheet that
    // is fitted to a number of pages wide only goes on over as many pages as its rows need,
    // any other is shrunk onto one page.
    double scale = std::min(page.m_nScale / 100.0, plan.m_printable.width() / size.width());
    const bool paged = page.m_nFitWide > 0 && page.m_nFitTall == 0;
    if (!paged) {
        plan.m_dScale = std::min(scale, plan.m_printable.height() / size.height());
        plan.m_pages.push_back({first, last});
        return plan;
    }
    plan.m_dScale = scale;
    const double room = plan.m_printable.height() / scale;
    const CGrid& grid = plan.m_grid;
    CSheetPlan::CPage printed{first, first};
    // The run of heading rows seen last, and the rows since it.
    int headFirst = 0;
    int headLast = -1;
    for (int row = first; row <= last; ++row) {
        const double heads = HeadingsHeight(grid, printed);
        // A row taller than a whole page stays on a page of its own.
        if (row > printed.m_nFirst && grid.Y(row + 1) - grid.Y(printed.m_nFirst) + heads > room) {
            // A heading goes over with what it heads.
            int next = row;
            while (next - 1 > printed.m_nFirst && IsHeadingRow(sheet, next - 1)) {
                --next;
            }
            printed.m_nLast = next - 1;
            plan.m_pages.push_back(printed);
            printed = {next, next};
            // A page that begins inside a table or a long text repeats its headings.
            if (headLast >= first && headLast < next - 1 && !IsHeadingRow(sheet, next) &&
                RowShowsText(sheet, next, false)) {
                printed.m_nHeadFirst = headFirst;
                printed.m_nHeadLast = headLast;
            }
        }
        if (IsHeadingRow(sheet, row)) {
            headFirst = row == headLast + 1 ? headFirst : row;
            headLast = row;
        }
    }
    printed.m_nLast = last;
    plan.m_pages.push_back(printed);
    return plan;
}

// The sheet's footer for page of pages, on the paper's bottom edge at the footer margin and
// never nearer the side edges than the footer margin.
void DrawPageFooter(QPainter& painter, const CWorksheet& sheet, int page, int pages) {
    if (sheet.m_page.m_strFooter.empty()) {
        return;
    }
    const CFooterText footer = ExpandFooter(sheet.m_page.m_strFooter, page, pages);
    const QRectF paper = SheetPageLayout(sheet).fullRect(QPageLayout::Point);
    const double inset = std::max(sheet.m_page.m_dFooter, 0.25) * kPointsPerInch;
    painter.save();
    const double deviceScale = painter.device()->logicalDpiX() / kPointsPerInch;
    painter.scale(deviceScale, deviceScale);
    const QFont font = PageFont(painter.device(), footer.m_dFontSize);
    const QFontMetricsF metrics(font, painter.device());
    const QRectF box(inset,
                     paper.height() - sheet.m_page.m_dFooter * kPointsPerInch - metrics.height(),
                     paper.width() - 2 * inset, metrics.height());
    painter.setFont(font);
    painter.setPen(Qt::black);
    const std::pair<const std::string*, int> parts[] = {
        {&footer.m_strLeft, Qt::AlignLeft},
        {&footer.m_strCenter, Qt::AlignHCenter},
        {&footer.m_strRight, Qt::AlignRight},
    };
    for (const auto& [text, align] : parts) {
        if (!text->empty()) {
            painter.drawText(
                box, align | Qt::AlignBottom,
                metrics.elidedText(QString::fromStdString(*text), Qt::ElideRight, box.width()));
        }
    }
    painter.restore();
}

// fonts: those of the pages drawn before on the same device, kept from page to page.
void RenderPlannedPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                       const CSheetPlan& plan, std::size_t index, CPageFonts& fonts) {
    const CSheetPlan::CPage& page = plan.m_pages.at(index);
    const CGrid& grid = plan.m_grid;
    const double heads = HeadingsHeight(grid, page);
    const double width = grid.m_x.back() * plan.m_dScale;
    const double height =
        (heads + grid.Y(page.m_nLast + 1) - grid.Y(page.m_nFirst)) * plan.m_dScale;
    const QRectF& printable = plan.m_printable;
    const double x = sheet.m_page.m_bCenterHorizontally
                         ? printable.left() + (printable.width() - width) / 2
                         : printable.left();
    const double y = sheet.m_page.m_bCenterVertically
                         ? printable.top() + (printable.height() - height) / 2
                         : printable.top();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double deviceScale = painter.device()->logicalDpiX() / kPointsPerInch;
    painter.scale(deviceScale, deviceScale);
    painter.translate(x, y);
    painter.scale(plan.m_dScale, plan.m_dScale);
    CCellRange rows = plan.m_area;
    if (page.m_nHeadLast >= page.m_nHeadFirst) {
        painter.save();
        painter.translate(0, -grid.Y(page.m_nHeadFirst));
        rows.m_first.m_nRow = page.m_nHeadFirst;
        rows.m_last.m_nRow = page.m_nHeadLast;
        DrawCells(painter, workbook, sheet, grid, rows, fonts);
        painter.restore();
    }
    painter.translate(0, heads - grid.Y(page.m_nFirst));
    rows.m_first.m_nRow = page.m_nFirst;
    rows.m_last.m_nRow = page.m_nLast;
    DrawCells(painter, workbook, sheet, grid, rows, fonts);
    for (const CSheetChart& chart : sheet.m_charts) {
        if (rows.Contains({chart.m_from.m_cell.m_nRow, rows.m_first.m_nCol})) {
            DrawChart(painter, workbook, chart,
                      QRectF(grid.Anchor(chart.m_from), grid.Anchor(chart.m_to)));
        }
    }
    painter.restore();
}

}  // namespace

int SheetPageCount(const CWorkbook& workbook, const CWorksheet& sheet, const QPaintDevice* device) {
    return static_cast<int>(PlanSheet(workbook, sheet, device).m_pages.size());
}

void RenderSheetPage(QPainter& painter, const CWorkbook& workbook, const CWorksheet& sheet,
                     int page) {
    const CSheetPlan plan = PlanSheet(workbook, sheet, painter.device());
    CPageFonts fonts(painter.device());
    RenderPlannedPage(painter, workbook, sheet, plan, static_cast<std::size_t>(page), fonts);
}

std::vector<const CWorksheet*> PrintedSheets(const CWorkbook& workbook, CReportPages pages) {
    std::vector<const CWorksheet*> sheets;
    const CWorksheet& plot = workbook.ActiveSheet();
    if (pages != CReportPages::Record) {
        sheets.push_back(&plot);
    }
    const CWorksheet* record = workbook.FindSheet(kRecordSheetName);
    if (pages != CReportPages::Plot && record != nullptr && record != &plot) {
        sheets.push_back(record);
    }
    if (sheets.empty()) {
        throw CSheetException("The report has no record page.");
    }
    return sheets;
}

void RenderReport(QPainter& painter, QPagedPaintDevice& device, const CWorkbook& workbook,
                  const std::vector<const CWorksheet*>& sheets) {
    // Pages are numbered through the whole document: every sheet is planned first.
    std::vector<CSheetPlan> plans;
    int pages = 0;
    for (const CWorksheet* sheet : sheets) {
        plans.push_back(PlanSheet(workbook, *sheet, &device));
        pages += static_cast<int>(plans.back().m_pages.size());
    }
    bool first = true;
    int number = 0;
    CPageFonts fonts(&device);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const CWorksheet* sheet = sheets[i];
        const CSheetPlan& plan = plans[i];
        for (std::size_t page = 0; page < plan.m_pages.size(); ++page) {
            if (!first) {
                // Each sheet on its own paper: the plot lies on its side, the record stands.
                device.setPageLayout(SheetPageLayout(*sheet));
                device.newPage();
            }
            first = false;
            // A print preview keeps the first sheet's paper for every page: a sheet made for
            // other paper is shown whole, shrunk onto it, rather than cut off at its edge.
            const QSizeF own = SheetPageLayout(*sheet).fullRect(QPageLayout::Point).size();
            const QSizeF given = device.pageLayout().fullRect(QPageLayout::Point).size();
            painter.save();
            if (own != given) {
                const double fit =
                    std::min(given.width() / own.width(), given.height() / own.height());
                const double pixelsPerPoint = device.logicalDpiX() / kPointsPerInch;
                painter.translate((given.width() - own.width() * fit) / 2 * pixelsPerPoint, 0);
                painter.scale(fit, fit);
            }
            RenderPlannedPage(painter, workbook, *sheet, plan, page, fonts);
            DrawPageFooter(painter, *sheet, ++number, pages);
            painter.restore();
        }
    }
}

void WriteSheetPdf(const CWorkbook& workbook, const std::string& path, CReportPages pages) {
    const std::vector<const CWorksheet*> sheets = PrintedSheets(workbook, pages);
    // Opened first, to report the system's reason before any drawing; the pages are made in
    // memory and replace the file only once it is wholly on disk, like a job file.
    CMirrorFile file;
    file.Open(path, CMirrorFile::Mode::write);
    QByteArray content;
    {
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(SheetPageLayout(*sheets.front()));
        writer.setCreator("Zevodu");
        writer.setTitle(sheets.front()->Name() == kRecordSheetName
                            ? QString::fromStdString(LoadString(kIdsRecordTitle))
                            : QString("PLOT OF VERIZO TEST DATA"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw CFileException(CFileException::genericException, 0, path);
        }
        RenderReport(painter, writer, workbook, sheets);
        if (!painter.end()) {
            throw CFileException(CFileException::hardIO, 0, path);
        }
    }
    file.Write(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    file.Close();
}

void SetUpReportPrinter(QPrinter& printer, const CWorksheet& sheet, const std::string& suggested) {
    printer.setFullPage(true);
    printer.setPageLayout(SheetPageLayout(sheet));
    printer.setDocName("PLOT OF VERIZO TEST DATA");
    if (!suggested.empty()) {
        // Each tank gets its own file beside the job, so a second tank's PDF does not replace
        // the first. Naming the file turns the printer into a PDF writer: turn it back into
        // the system's printer where there is one.
        printer.setOutputFileName(QFileInfo(QString::fromStdString(suggested)).absoluteFilePath());
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
}

void CQtPrintPreviewer::PrintPreview(const CWorkbook& workbook) {
    const std::vector<const CWorksheet*> sheets = PrintedSheets(workbook, CReportPages::All);
    QPrinter printer(QPrinter::HighResolution);
    SetUpReportPrinter(printer, *sheets.front(), m_strSuggested);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle("Print Preview");
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        // Every run starts from the first sheet's paper.
        target->setPageLayout(SheetPageLayout(*sheets.front()));
        QPainter painter(target);
        RenderReport(painter, *target, workbook, sheets);
    });
    dialog.exec();
}

}  // namespace zv
