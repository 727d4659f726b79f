// The workbook's own file: a JSON text holding its sheets, cells, formats, merged ranges, page
// setup, charts and defined names. The embedded template is such a file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "report/sheet_exception.h"
#include "report/workbook.h"

namespace zv {
namespace {

// Written into every file and checked by FromText: another format name is refused, as is a version
// above kFormatVersion, while a lower or missing version is read.
constexpr const char* kFormatName = "Zevodu workbook";
constexpr int kFormatVersion = 1;

std::string ToStd(const QString& text) {
    return text.toStdString();
}

// Returns rather than throws, so each caller writes throw at the failing check.
CSheetException BadContent(const std::string& what) {
    return CSheetException("The workbook file is damaged: " + what + ".");
}

// Every reference read from the file goes through here or CellOrThrow, so one that does not parse
// stops the load with its text in the message.
CCellRange RangeOrThrow(const QString& text) {
    const auto range = ParseRangeReference(ToStd(text));
    if (!range) {
        throw BadContent("bad reference \"" + ToStd(text) + "\"");
    }
    return *range;
}

CCellPos CellOrThrow(const QString& text) {
    const auto pos = ParseCellAddress(ToStd(text));
    if (!pos) {
        throw BadContent("bad cell address \"" + ToStd(text) + "\"");
    }
    return *pos;
}

// Any other text, including a missing align, reads as General.
CHorizontalAlign AlignFromText(const QString& text) {
    if (text == "left") {
        return CHorizontalAlign::Left;
    }
    if (text == "center") {
        return CHorizontalAlign::Center;
    }
    if (text == "right") {
        return CHorizontalAlign::Right;
    }
    return CHorizontalAlign::General;
}

// The inverse of AlignFromText, so each alignment written reads back the same.
const char* AlignText(CHorizontalAlign align) {
    switch (align) {
        case CHorizontalAlign::Left:
            return "left";
        case CHorizontalAlign::Center:
            return "center";
        case CHorizontalAlign::Right:
            return "right";
        case CHorizontalAlign::General:
            break;
    }
    return "general";
}

// Applies the format keys present in object; absent keys keep what format holds.
void ReadFormat(const QJsonObject& object, CCellFormat& format) {
    if (object.contains("size")) {
        // A size that is present but not a number becomes 10.0; the bool keys read false unless
        // they hold JSON true.
        format.m_dFontSize = object["size"].toDouble(10.0);
    }
    if (object.contains("bold")) {
        format.m_bBold = object["bold"].toBool();
    }
    if (object.contains("italic")) {
        format.m_bItalic = object["italic"].toBool();
    }
    if (object.contains("align")) {
        format.m_align = AlignFromText(object["align"].toString());
    }
    if (object.contains("numberFormat")) {
        format.m_strNumberFormat = ToStd(object["numberFormat"].toString());
    }
    if (object.contains("wrap")) {
        format.m_bWrap = object["wrap"].toBool();
    }
    if (object.contains("bottomBorder")) {
        format.m_bBottomBorder = object["bottomBorder"].toBool();
    }
}

unsigned ColorFromText(const QJsonValue& value, unsigned fallback) {
    // A missing or non-text value keeps fallback; otherwise hex digits with any '#' removed:
    // "#FF8000" gives 0xFF8000, and text that is not hex also falls back.
    if (!value.isString()) {
        return fallback;
    }
    bool ok = false;
    const unsigned color = value.toString().remove('#').toUInt(&ok, 16);
    return ok ? color : fallback;
}

std::string ColorText(unsigned color) {
    // Only the low 24 bits, zero-padded to six hex digits: 0xFF gives "#0000FF", which
    // ColorFromText reads back as 0xFF.
    return FormatC("#%06X", color & 0xFFFFFFu);
}

CChartAnchor ReadAnchor(const QJsonObject& object) {
    CChartAnchor anchor;
    anchor.m_cell = CellOrThrow(object["cell"].toString());
    // Absent fractions read as 0.
    anchor.m_dColFraction = object["colFraction"].toDouble();
    anchor.m_dRowFraction = object["rowFraction"].toDouble();
    return anchor;
}

CSheetChart ReadChart(const QJsonObject& object) {
    CSheetChart chart;
    chart.m_strName = ToStd(object["name"].toString());
    chart.m_from = ReadAnchor(object["from"].toObject());
    chart.m_to = ReadAnchor(object["to"].toObject());
    chart.m_strSeriesName = ToStd(object["seriesName"].toString());
    chart.m_categories = RangeOrThrow(object["categories"].toString());
    chart.m_values = RangeOrThrow(object["values"].toString());
    chart.m_strCategoryFormat = ToStd(object["categoryFormat"].toString());
    chart.m_strCategoryTitle = ToStd(object["categoryTitle"].toString());
    chart.m_strValueTitle = ToStd(object["valueTitle"].toString());
    // Axis values default to 0 to 5 with units of 1 when absent; colors not given keep
    // CSheetChart's own defaults.
    chart.m_dValueMin = object["valueMin"].toDouble(0.0);
    chart.m_dValueMax = object["valueMax"].toDouble(5.0);
    chart.m_dMajorUnit = object["majorUnit"].toDouble(1.0);
    chart.m_dMinorUnit = object["minorUnit"].toDouble(1.0);
    chart.m_nPatternColor = ColorFromText(object["patternColor"], chart.m_nPatternColor);
    chart.m_nOutlineColor = ColorFromText(object["outlineColor"], chart.m_nOutlineColor);
    chart.m_nPlotBorderColor = ColorFromText(object["plotBorderColor"], chart.m_nPlotBorderColor);
    // Rejected unless named, with a maximum above the minimum and a positive major unit; the minor
    // unit is not checked.
    if (chart.m_strName.empty() || chart.m_dValueMax <= chart.m_dValueMin ||
        chart.m_dMajorUnit <= 0.0) {
        throw BadContent("bad chart");
    }
    return chart;
}

void ReadSheet(const QJsonObject& object, const QJsonObject& styles, CWorksheet& sheet) {
    // An absent page object reads as empty: portrait, scale 100, no centering.
    const QJsonObject page = object["page"].toObject();
    sheet.m_page.m_bLandscape = page["landscape"].toBool();
    sheet.m_page.m_nScale = page["scale"].toInt(100);
    sheet.m_page.m_bCenterHorizontally = page["centerHorizontally"].toBool();
    sheet.m_page.m_bCenterVertically = page["centerVertically"].toBool();
    const QJsonArray fit = page["fitToPages"].toArray();
    // Applied only with exactly two entries, wide then tall; otherwise the sheet keeps the fit it
    // held.
    if (fit.size() == 2) {
        sheet.m_page.m_nFitWide = fit[0].toInt();
        sheet.m_page.m_nFitTall = fit[1].toInt();
        if (sheet.m_page.m_nFitWide < 0 || sheet.m_page.m_nFitTall < 0) {
            throw BadContent("bad page fit");
        }
    }
    const QJsonArray margins = page["margins"].toArray();
    // Six numbers in the order WriteSheet writes them: left, right, top, bottom, header, footer;
    // any other count is ignored.
    if (margins.size() == 6) {
        sheet.m_page.m_dLeft = margins[0].toDouble();
        sheet.m_page.m_dRight = margins[1].toDouble();
        sheet.m_page.m_dTop = margins[2].toDouble();
        sheet.m_page.m_dBottom = margins[3].toDouble();
        sheet.m_page.m_dHeader = margins[4].toDouble();
        sheet.m_page.m_dFooter = margins[5].toDouble();
    }
    sheet.m_page.m_strFooter = page["footer"].toString().toStdString();
    // Checked after reading, so an absent scale (100) passes while 5 or 500 stops the load.
    if (sheet.m_page.m_nScale < 10 || sheet.m_page.m_nScale > 400) {
        throw BadContent("bad print scale");
    }
    if (object.contains("printArea")) {
        sheet.m_printArea = RangeOrThrow(object["printArea"].toString());
    }
    if (object.contains("activeCell")) {
        sheet.m_activeCell = CellOrThrow(object["activeCell"].toString());
    }
    sheet.m_dDefaultColumnWidth = object["defaultColumnWidth"].toDouble(8.43);
    sheet.m_dDefaultRowHeight = object["defaultRowHeight"].toDouble(12.75);
    for (const QJsonValue& entry : object["columns"].toArray()) {
        const QJsonArray pair = entry.toArray();
        const QString span = pair[0].toString();
        // A span is one column letter or two joined by ':', and row 1 is added to make it a range:
        // "B:D" parses as B1:D1 and sets B, C and D, "C" parses as C1:C1.
        const auto range = ParseRangeReference(
            ToStd(span.section(':', 0, 0) + "1:" + span.section(':', -1) + "1"));
        if (!range) {
            throw BadContent("bad column span \"" + ToStd(span) + "\"");
        }
        for (int column = range->m_first.m_nCol; column <= range->m_last.m_nCol; ++column) {
            sheet.SetColumnWidth(column, pair[1].toDouble());
        }
    }
    for (const QJsonValue& entry : object["rows"].toArray()) {
        const QJsonArray pair = entry.toArray();
        // Each entry is [row, height].
        sheet.SetRowHeight(pair[0].toInt(), pair[1].toDouble());
    }
    for (const QJsonValue& entry : object["keptTogether"].toArray()) {
        const QJsonArray pair = entry.toArray();
        // Each entry is [first, last], rows from 1 with last not before first: [5, 5] keeps one
        // row.
        const CWorksheet::CRowRun run{pair[0].toInt(), pair[1].toInt()};
        if (pair.size() != 2 || run.m_nFirst < 1 || run.m_nLast < run.m_nFirst) {
            throw BadContent("bad rows kept together");
        }
        sheet.m_keptTogether.push_back(run);
    }
    for (const QJsonValue& entry : object["merges"].toArray()) {
        sheet.m_merges.push_back(RangeOrThrow(entry.toString()));
    }
    // The sheet's own "format" is the base every cell and series of the sheet starts from.
    const CCellFormat sheetFormat = [&] {
        CCellFormat format;
        ReadFormat(object["format"].toObject(), format);
        return format;
    }();
    for (const QJsonValue& entry : object["cells"].toArray()) {
        const QJsonObject cellObject = entry.toObject();
        // "cells" may list one cell ("C3") or a block ("E6:E25") sharing the same content.
        const CCellRange range = RangeOrThrow(cellObject["ref"].toString());
        // Formats layer: sheet base, then the named style from the root "styles", then keys on the
        // cell itself, each overriding only the keys it has.
        CCellFormat format = sheetFormat;
        if (cellObject.contains("style")) {
            const QString name = cellObject["style"].toString();
            // A style name not found among the root styles stops the load.
            if (!styles.contains(name)) {
                throw BadContent("unknown style \"" + ToStd(name) + "\"");
            }
            ReadFormat(styles[name].toObject(), format);
        }
        ReadFormat(cellObject, format);
        for (int row = range.m_first.m_nRow; row <= range.m_last.m_nRow; ++row) {
            for (int col = range.m_first.m_nCol; col <= range.m_last.m_nCol; ++col) {
                CCell& cell = sheet.At({row, col});
                cell.m_format = format;
                // When several content keys are present, text wins over number and number over
                // formula; a cell with none has only its format set.
                if (cellObject.contains("text")) {
                    cell.m_value = ToStd(cellObject["text"].toString());
                } else if (cellObject.contains("number")) {
                    cell.m_value = cellObject["number"].toDouble();
                } else if (cellObject.contains("formula")) {
                    cell.m_strFormula = ToStd(cellObject["formula"].toString());
                }
            }
        }
    }
    // Sample series may be given as a start and a step rather than cell by cell.
    for (const QJsonValue& entry : object["series"].toArray()) {
        const QJsonObject series = entry.toObject();
        const CCellRange range = RangeOrThrow(series["ref"].toString());
        double value = series["start"].toDouble();
        const double step = series["step"].toDouble();
        const QJsonArray values = series["values"].toArray();
        int index = 0;
        CCellFormat format = sheetFormat;
        ReadFormat(series, format);
        // Only the first column of the range is filled, one value per row from top to bottom.
        for (int row = range.m_first.m_nRow; row <= range.m_last.m_nRow; ++row, ++index) {
            CCell& cell = sheet.At({row, range.m_first.m_nCol});
            cell.m_format = format;
            // A values list repeats cyclically: [1, 2] over five rows gives 1, 2, 1, 2, 1; without
            // one, start 0 and step 0.5 give 0, 0.5, 1, 1.5, 2.
            if (!values.isEmpty()) {
                cell.m_value = values[index % values.size()].toDouble();
            } else {
                cell.m_value = value;
                value += step;
            }
        }
    }
    for (const QJsonValue& entry : object["charts"].toArray()) {
        sheet.m_charts.push_back(ReadChart(entry.toObject()));
    }
}

// Writes the workbook's text as it goes, so that a sheet of many cells costs a few bytes per
// cell instead of a document tree (the report's sample columns make such sheets).
class CJsonWriter {
public:
    // flush, when given, takes the text written so far whenever a chunk has gathered; the
    // caller hands it the rest at the end.
    explicit CJsonWriter(std::string& out, std::function<void(std::string&)> flush = {})
        : m_out(out), m_flush(std::move(flush)) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // Marks the value that follows as taking no comma, since it belongs right after the colon.
    void Key(std::string_view key) {
        Separate();
        String(key);
        m_out += ':';
        m_bPendingValue = true;
    }
    void Value(std::string_view text) {
        Separate();
        String(text);
    }
    void Value(const char* text) { Value(std::string_view(text)); }
    void Value(bool flag) {
        Separate();
        m_out += flag ? "true" : "false";
    }
    void Value(int number) {
        Separate();
        m_out += std::to_string(number);
    }
    void Value(double number) {
        Separate();
        // JSON has no infinity or NaN; the reader takes null as 0.
        if (!std::isfinite(number)) {
            m_out += "null";
            return;
        }
        // The shortest text that reads back as the same number, in no locale: a workbook of
        // many sample cells formats hundreds of thousands of them.
        char buffer[32];
        // With no precision given, std::to_chars picks the shortest form, e.g. 12.75 is written
        // "12.75".
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
        m_out.append(buffer, error == std::errc() ? end : buffer);
    }
    template <class T>
    void Member(std::string_view key, const T& value) {
        Key(key);
        Value(value);
    }

private:
    // Sets m_bFirst so the first element inside gets no leading comma.
    void Open(char bracket) {
        Separate();
        m_out += bracket;
        m_bFirst = true;
    }
    // Clears m_bFirst so the next sibling is preceded by a comma. The flush is tried only here,
    // after a whole object or array, so a chunk never ends inside a string or number, and each
    // chunk flushed holds at least kChunk bytes.
    void Close(char bracket) {
        m_out += bracket;
        m_bFirst = false;
        if (m_flush && m_out.size() >= kChunk) {
            m_flush(m_out);
            m_out.clear();
        }
    }
    // Called before every key, value and opening bracket: no comma directly after a key or an
    // opening bracket, a comma before each later sibling.
    void Separate() {
        if (m_bPendingValue) {
            m_bPendingValue = false;
            return;
        }
        if (!m_bFirst && !m_out.empty()) {
            m_out += ',';
        }
        m_bFirst = false;
    }
    void String(std::string_view text) {
        // Texts from old job files may be in an 8-bit code page: only valid UTF-8 is written.
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        std::string converted;
        if (!ascii) {
            converted =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
            text = converted;
        }
        m_out += '"';
        for (const char c : text) {
            switch (c) {
                case '"':
                    m_out += "\\\"";
                    break;
                case '\\':
                    m_out += "\\\\";
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        m_out += FormatC("\\u%04x", static_cast<unsigned>(c));
                    } else {
                        m_out += c;
                    }
            }
        }
        m_out += '"';
    }

    // The amount of gathered text that triggers a flush.
    static constexpr std::size_t kChunk = 64 * 1024;
    std::string& m_out;
    std::function<void(std::string&)> m_flush;
    bool m_bFirst = true;
    bool m_bPendingValue = false;
};

// Size, bold, italic and align are always written; number format, wrap and bottom border only when
// set, since ReadFormat leaves an absent key at the format the cell starts from.
void WriteFormat(const CCellFormat& format, CJsonWriter& json) {
    json.Member("size", format.m_dFontSize);
    json.Member("bold", format.m_bBold);
    json.Member("italic", format.m_bItalic);
    json.Member("align", AlignText(format.m_align));
    if (!format.m_strNumberFormat.empty()) {
        json.Member("numberFormat", format.m_strNumberFormat.Text());
    }
    if (format.m_bWrap) {
        json.Member("wrap", true);
    }
    if (format.m_bBottomBorder) {
        json.Member("bottomBorder", true);
    }
}

// Writes key then an object of cell and fractions, the shape ReadAnchor expects.
void WriteAnchor(std::string_view key, const CChartAnchor& anchor, CJsonWriter& json) {
    json.Key(key);
    json.BeginObject();
    json.Member("cell", FormatCellAddress(anchor.m_cell));
    json.Member("colFraction", anchor.m_dColFraction);
    json.Member("rowFraction", anchor.m_dRowFraction);
    json.EndObject();
}

// Every chart field is written under the key ReadChart reads it from, colors as "#RRGGBB" text.
void WriteChart(const CSheetChart& chart, CJsonWriter& json) {
    json.BeginObject();
    json.Member("name", chart.m_strName);
    WriteAnchor("from", chart.m_from, json);
    WriteAnchor("to", chart.m_to, json);
    json.Member("seriesName", chart.m_strSeriesName);
    json.Member("categories", FormatRangeReference(chart.m_categories));
    json.Member("values", FormatRangeReference(chart.m_values));
    json.Member("categoryFormat", chart.m_strCategoryFormat);
    json.Member("categoryTitle", chart.m_strCategoryTitle);
    json.Member("valueTitle", chart.m_strValueTitle);
    json.Member("valueMin", chart.m_dValueMin);
    json.Member("valueMax", chart.m_dValueMax);
    json.Member("majorUnit", chart.m_dMajorUnit);
    json.Member("minorUnit", chart.m_dMinorUnit);
    json.Member("patternColor", ColorText(chart.m_nPatternColor));
    json.Member("outlineColor", ColorText(chart.m_nOutlineColor));
    json.Member("plotBorderColor", ColorText(chart.m_nPlotBorderColor));
    json.EndObject();
}

void WriteSheet(const CWorksheet& sheet, CJsonWriter& json) {
    json.BeginObject();
    json.Member("name", sheet.Name());
    json.Key("page");
    json.BeginObject();
    json.Member("landscape", sheet.m_page.m_bLandscape);
    json.Member("scale", sheet.m_page.m_nScale);
    json.Member("centerHorizontally", sheet.m_page.m_bCenterHorizontally);
    json.Member("centerVertically", sheet.m_page.m_bCenterVertically);
    // Written only when either dimension is positive, as a [wide, tall] pair.
    if (sheet.m_page.m_nFitWide > 0 || sheet.m_page.m_nFitTall > 0) {
        json.Key("fitToPages");
        json.BeginArray();
        json.Value(sheet.m_page.m_nFitWide);
        json.Value(sheet.m_page.m_nFitTall);
        json.EndArray();
    }
    json.Key("margins");
    json.BeginArray();
    // Always six margins, in the order ReadSheet assigns them.
    for (const double margin :
         {sheet.m_page.m_dLeft, sheet.m_page.m_dRight, sheet.m_page.m_dTop, sheet.m_page.m_dBottom,
          sheet.m_page.m_dHeader, sheet.m_page.m_dFooter}) {
        json.Value(margin);
    }
    json.EndArray();
    if (!sheet.m_page.m_strFooter.empty()) {
        json.Member("footer", sheet.m_page.m_strFooter);
    }
    json.EndObject();
    if (sheet.m_printArea) {
        json.Member("printArea", FormatRangeReference(*sheet.m_printArea));
    }
    // The active cell is always written; the print area only when set.
    json.Member("activeCell", FormatCellAddress(sheet.m_activeCell));
    json.Member("defaultColumnWidth", sheet.m_dDefaultColumnWidth);
    json.Member("defaultRowHeight", sheet.m_dDefaultRowHeight);
    json.Key("columns");
    json.BeginArray();
    // Each column is written by its letters alone, which ReadSheet reads as a span of one column.
    for (const auto& [column, width] : sheet.ColumnWidths()) {
        json.BeginArray();
        json.Value(ColumnLetters(column));
        json.Value(width);
        json.EndArray();
    }
    json.EndArray();
    json.Key("rows");
    json.BeginArray();
    for (const auto& [row, height] : sheet.RowHeights()) {
        json.BeginArray();
        json.Value(row);
        json.Value(height);
        json.EndArray();
    }
    json.EndArray();
    if (!sheet.m_keptTogether.empty()) {
        json.Key("keptTogether");
        json.BeginArray();
        for (const CWorksheet::CRowRun& run : sheet.m_keptTogether) {
            json.BeginArray();
            json.Value(run.m_nFirst);
            json.Value(run.m_nLast);
            json.EndArray();
        }
        json.EndArray();
    }
    json.Key("merges");
    json.BeginArray();
    for (const CCellRange& merge : sheet.m_merges) {
        json.Value(FormatRangeReference(merge));
    }
    json.EndArray();
    json.Key("cells");
    json.BeginArray();
    // Each cell ForEachCell visits is written as an entry of its own, never as a block; a formula
    // is written instead of the value, and a cell with neither text nor number gets only its ref
    // and format.
    sheet.ForEachCell([&json](const CCellPos& pos, const CCell& cell) {
        json.BeginObject();
        json.Member("ref", FormatCellAddress(pos));
        WriteFormat(cell.m_format, json);
        if (!cell.m_strFormula.empty()) {
            json.Member("formula", cell.m_strFormula.Text());
        } else if (const auto* text = std::get_if<std::string>(&cell.m_value)) {
            json.Member("text", *text);
        } else if (const auto* number = std::get_if<double>(&cell.m_value)) {
            json.Member("number", *number);
        }
        json.EndObject();
    });
    json.EndArray();
    json.Key("charts");
    json.BeginArray();
    for (const CSheetChart& chart : sheet.m_charts) {
        WriteChart(chart, json);
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace

// Reads the whole file into memory in 8 KiB pieces, then parses it with FromText; the path is
// recorded so Save writes back to it.
std::unique_ptr<CWorkbook> CWorkbook::Load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw CFileException(errno, path);
    }
    std::string text;
    char buffer[8192];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
    }
    // errno is taken before fclose, which may change it, so the read error is what is reported.
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        throw CFileException(error, path);
    }
    auto workbook = FromText(text);
    workbook->m_strPath = path;
    return workbook;
}

// Parses the whole text with QJsonDocument; anything but a JSON object carrying the format name is
// refused with the same message.
std::unique_ptr<CWorkbook> CWorkbook::FromText(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (document.isNull() || !document.isObject()) {
        throw CSheetException("The file is not a workbook this program can open.");
    }
    const QJsonObject root = document.object();
    if (root["format"].toString() != kFormatName) {
        throw CSheetException("The file is not a workbook this program can open.");
    }
    // A missing version reads as 0 and is accepted.
    if (root["version"].toInt() > kFormatVersion) {
        throw CSheetException("The workbook was written by a newer version of this program.");
    }
    auto workbook = std::make_unique<CWorkbook>();
    // Absent styles read as an empty object, so any cell naming a style then fails.
    const QJsonObject styles = root["styles"].toObject();
    for (const QJsonValue& entry : root["sheets"].toArray()) {
        const QJsonObject object = entry.toObject();
        const std::string name = ToStd(object["name"].toString());
        // Sheet names must be present and unique, because FindSheet returns the first match and
        // names refer to sheets by name.
        if (name.empty() || workbook->FindSheet(name) != nullptr) {
            throw BadContent("a sheet without a name or with the name of another");
        }
        ReadSheet(object, styles, workbook->AddSheet(name));
    }
    // A workbook needs at least one sheet: ActiveSheet reads m_sheets.at(m_nActiveSheet).
    if (workbook->m_sheets.empty()) {
        throw BadContent("no sheets");
    }
    // Each name is a [name, reference] pair whose reference must name an existing sheet
    // explicitly; defining a name twice keeps the last target.
    for (const QJsonValue& entry : root["names"].toArray()) {
        const QJsonArray pair = entry.toArray();
        const CCellRange target = RangeOrThrow(pair[1].toString());
        if (target.m_strSheet.empty() || workbook->FindSheet(target.m_strSheet) == nullptr) {
            throw BadContent("a name on an unknown sheet");
        }
        workbook->DefineName(ToStd(pair[0].toString()), target);
    }
    // An absent or unknown active sheet leaves the first sheet active.
    if (const CWorksheet* active = workbook->FindSheet(ToStd(root["activeSheet"].toString()))) {
        workbook->Activate(*active);
    }
    return workbook;
}

// Writes the root object in this order: format, version, active sheet, names, sheets. Text left in
// text after the last flush belongs to the caller.
void CWorkbook::WriteText(std::string& text, const std::function<void(std::string&)>& flush) const {
    CJsonWriter json(text, flush);
    json.BeginObject();
    json.Member("format", kFormatName);
    json.Member("version", kFormatVersion);
    json.Member("activeSheet", ActiveSheet().Name());
    json.Key("names");
    json.BeginArray();
    for (const auto& [name, target] : m_names) {
        json.BeginArray();
        json.Value(name);
        json.Value(FormatRangeReference(target));
        json.EndArray();
    }
    json.EndArray();
    json.Key("sheets");
    json.BeginArray();
    for (const auto& sheet : m_sheets) {
        WriteSheet(*sheet, json);
    }
    json.EndArray();
    json.EndObject();
    // Appended after the root closes, so it is in the remainder the caller receives.
    text += '\n';
}

std::string CWorkbook::ToText() const {
    std::string text;
    // Without flush nothing leaves text, so it holds the whole workbook.
    WriteText(text, {});
    return text;
}

void CWorkbook::Save() const {
    // Writes to the path Load recorded.
    SaveAs(m_strPath);
}

void CWorkbook::SaveAs(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw CFileException(errno, path);
    }
    // Written as it is made, so that the text of a large sheet is never held whole.
    int error = 0;
    // Only the first write failure is kept, and later chunks are skipped after it so error reports
    // the original cause; EIO is used when fwrite set no errno.
    auto put = [&](const std::string& chunk) {
        if (error == 0 && std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
            error = errno != 0 ? errno : EIO;
        }
    };
    std::string text;
    try {
        WriteText(text, put);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    // The part gathered since the last flush, which always includes the final newline.
    put(text);
    // fclose flushes the stdio buffer, so a failure there is a write failure too; it is reported
    // only if no earlier one was.
    if (std::fclose(file) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        throw CFileException(error, path);
    }
}

}  // namespace zv
