#include "report/cell_layout.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <variant>

namespace zv {
namespace {

constexpr const char* kFontFamily = "Arial";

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

QFont PageFont(const QPaintDevice* device, double points, bool bold, bool italic) {
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points * kPointsPerInch / device->logicalDpiY());
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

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

CGrid LayOutGrid(const CWorkbook& workbook, const CWorksheet& sheet, const CCellRange& area,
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

const CPageFonts::CEntry& CPageFonts::Get(const CCellFormat& format) {
    const auto key =
        std::make_tuple(format.m_dFontSize, bool(format.m_bBold), bool(format.m_bItalic));
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        const QFont font = PageFont(m_device, format.m_dFontSize, format.m_bBold, format.m_bItalic);
        CEntry entry{font, QFontMetricsF(font, m_device), {}, std::nullopt};
        for (int c = 0x20; c < 0x7F; ++c) {
            entry.m_ascii[c] = entry.m_metrics.horizontalAdvance(QChar(c));
        }
        found = m_entries.emplace(key, std::move(entry)).first;
    }
    return found->second;
}

CPageFonts::CNumberGlyphs CPageFonts::MakeNumberGlyphs(const QFont& font) const {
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
        const QList<quint32> one = layOut(QString(QChar(kNumberCharacters[a])), positions, advance);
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

namespace {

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

}  // namespace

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

}  // namespace zv
