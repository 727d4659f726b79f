#include "workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "report/sheet_exception.h"

namespace zv {
namespace {

constexpr const char* kFormatName = "Zevodu workbook";
constexpr int kFormatVersion = 1;
constexpr int kMaxFormulaDepth = 32;
// The chart macro hard-wires the data sheet's name.
constexpr const char* kDataSheet = "Plot Data";
constexpr const char* kPlotSheet = "Plot";

std::string ToStd(const QString& text) {
    return text.toStdString();
}
QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

CSheetException BadContent(const std::string& what) {
    return CSheetException("The workbook file is damaged: " + what + ".");
}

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

QString AlignText(CHorizontalAlign align) {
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
}

void WriteFormat(const CCellFormat& format, QJsonObject& object) {
    object["size"] = format.m_dFontSize;
    object["bold"] = format.m_bBold;
    object["italic"] = format.m_bItalic;
    object["align"] = AlignText(format.m_align);
    if (!format.m_strNumberFormat.empty()) {
        object["numberFormat"] = ToQ(format.m_strNumberFormat);
    }
}

unsigned ColorFromText(const QJsonValue& value, unsigned fallback) {
    if (!value.isString()) {
        return fallback;
    }
    bool ok = false;
    const unsigned color = value.toString().remove('#').toUInt(&ok, 16);
    return ok ? color : fallback;
}

QString ColorText(unsigned color) {
    return QString("#%1").arg(color, 6, 16, QChar('0')).toUpper();
}

CChartAnchor ReadAnchor(const QJsonObject& object) {
    CChartAnchor anchor;
    anchor.m_cell = CellOrThrow(object["cell"].toString());
    anchor.m_dColFraction = object["colFraction"].toDouble();
    anchor.m_dRowFraction = object["rowFraction"].toDouble();
    return anchor;
}

QJsonObject WriteAnchor(const CChartAnchor& anchor) {
    QJsonObject object;
    object["cell"] = ToQ(FormatCellAddress(anchor.m_cell));
    object["colFraction"] = anchor.m_dColFraction;
    object["rowFraction"] = anchor.m_dRowFraction;
    return object;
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
    chart.m_dValueMin = object["valueMin"].toDouble(0.0);
    chart.m_dValueMax = object["valueMax"].toDouble(5.0);
    chart.m_dMajorUnit = object["majorUnit"].toDouble(1.0);
    chart.m_dMinorUnit = object["minorUnit"].toDouble(1.0);
    chart.m_nPatternColor = ColorFromText(object["patternColor"], chart.m_nPatternColor);
    chart.m_nOutlineColor = ColorFromText(object["outlineColor"], chart.m_nOutlineColor);
    chart.m_nPlotBorderColor = ColorFromText(object["plotBorderColor"], chart.m_nPlotBorderColor);
    if (chart.m_strName.empty() || chart.m_dValueMax <= chart.m_dValueMin ||
        chart.m_dMajorUnit <= 0.0) {
        throw BadContent("bad chart");
    }
    return chart;
}

QJsonObject WriteChart(const CSheetChart& chart) {
    QJsonObject object;
    object["name"] = ToQ(chart.m_strName);
    object["from"] = WriteAnchor(chart.m_from);
    object["to"] = WriteAnchor(chart.m_to);
    object["seriesName"] = ToQ(chart.m_strSeriesName);
    object["categories"] = ToQ(FormatRangeReference(chart.m_categories));
    object["values"] = ToQ(FormatRangeReference(chart.m_values));
    object["categoryFormat"] = ToQ(chart.m_strCategoryFormat);
    object["categoryTitle"] = ToQ(chart.m_strCategoryTitle);
    object["valueTitle"] = ToQ(chart.m_strValueTitle);
    object["valueMin"] = chart.m_dValueMin;
    object["valueMax"] = chart.m_dValueMax;
    object["majorUnit"] = chart.m_dMajorUnit;
    object["minorUnit"] = chart.m_dMinorUnit;
    object["patternColor"] = ColorText(chart.m_nPatternColor);
    object["outlineColor"] = ColorText(chart.m_nOutlineColor);
    object["plotBorderColor"] = ColorText(chart.m_nPlotBorderColor);
    return object;
}

void ReadSheet(const QJsonObject& object, const QJsonObject& styles, CWorksheet& sheet) {
    const QJsonObject page = object["page"].toObject();
    sheet.m_page.m_bLandscape = page["landscape"].toBool();
    sheet.m_page.m_nScale = page["scale"].toInt(100);
    sheet.m_page.m_bCenterHorizontally = page["centerHorizontally"].toBool();
    sheet.m_page.m_bCenterVertically = page["centerVertically"].toBool();
    const QJsonArray margins = page["margins"].toArray();
    if (margins.size() == 6) {
        sheet.m_page.m_dLeft = margins[0].toDouble();
        sheet.m_page.m_dRight = margins[1].toDouble();
        sheet.m_page.m_dTop = margins[2].toDouble();
        sheet.m_page.m_dBottom = margins[3].toDouble();
        sheet.m_page.m_dHeader = margins[4].toDouble();
        sheet.m_page.m_dFooter = margins[5].toDouble();
    }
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
        sheet.SetRowHeight(pair[0].toInt(), pair[1].toDouble());
    }
    for (const QJsonValue& entry : object["merges"].toArray()) {
        sheet.m_merges.push_back(RangeOrThrow(entry.toString()));
    }
    const CCellFormat sheetFormat = [&] {
        CCellFormat format;
        ReadFormat(object["format"].toObject(), format);
        return format;
    }();
    for (const QJsonValue& entry : object["cells"].toArray()) {
        const QJsonObject cellObject = entry.toObject();
        // "cells" may list one cell ("C3") or a block ("E6:E25") sharing the same content.
        const CCellRange range = RangeOrThrow(cellObject["ref"].toString());
        CCellFormat format = sheetFormat;
        if (cellObject.contains("style")) {
            const QString name = cellObject["style"].toString();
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
        for (int row = range.m_first.m_nRow; row <= range.m_last.m_nRow; ++row, ++index) {
            CCell& cell = sheet.At({row, range.m_first.m_nCol});
            cell.m_format = format;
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

QJsonObject WriteSheet(const CWorksheet& sheet) {
    QJsonObject object;
    object["name"] = ToQ(sheet.Name());
    QJsonObject page;
    page["landscape"] = sheet.m_page.m_bLandscape;
    page["scale"] = sheet.m_page.m_nScale;
    page["centerHorizontally"] = sheet.m_page.m_bCenterHorizontally;
    page["centerVertically"] = sheet.m_page.m_bCenterVertically;
    page["margins"] =
        QJsonArray{sheet.m_page.m_dLeft,   sheet.m_page.m_dRight,  sheet.m_page.m_dTop,
                   sheet.m_page.m_dBottom, sheet.m_page.m_dHeader, sheet.m_page.m_dFooter};
    object["page"] = page;
    if (sheet.m_printArea) {
        object["printArea"] = ToQ(FormatRangeReference(*sheet.m_printArea));
    }
    object["activeCell"] = ToQ(FormatCellAddress(sheet.m_activeCell));
    object["defaultColumnWidth"] = sheet.m_dDefaultColumnWidth;
    object["defaultRowHeight"] = sheet.m_dDefaultRowHeight;
    QJsonArray columns;
    for (const auto& [column, width] : sheet.ColumnWidths()) {
        columns.append(QJsonArray{ToQ(ColumnLetters(column)), width});
    }
    object["columns"] = columns;
    QJsonArray rows;
    for (const auto& [row, height] : sheet.RowHeights()) {
        rows.append(QJsonArray{row, height});
    }
    object["rows"] = rows;
    QJsonArray merges;
    for (const CCellRange& merge : sheet.m_merges) {
        merges.append(ToQ(FormatRangeReference(merge)));
    }
    object["merges"] = merges;
    QJsonArray cells;
    for (const auto& [pos, cell] : sheet.Cells()) {
        QJsonObject cellObject;
        cellObject["ref"] = ToQ(FormatCellAddress(pos));
        WriteFormat(cell.m_format, cellObject);
        if (!cell.m_strFormula.empty()) {
            cellObject["formula"] = ToQ(cell.m_strFormula);
        } else if (const auto* text = std::get_if<std::string>(&cell.m_value)) {
            cellObject["text"] = ToQ(*text);
        } else if (const auto* number = std::get_if<double>(&cell.m_value)) {
            cellObject["number"] = *number;
        }
        cells.append(cellObject);
    }
    object["cells"] = cells;
    QJsonArray charts;
    for (const CSheetChart& chart : sheet.m_charts) {
        charts.append(WriteChart(chart));
    }
    object["charts"] = charts;
    return object;
}

// Splits "\"TEST RESULT = \" & TestResult" into its terms; nullopt on a malformed formula.
std::optional<std::vector<std::pair<bool, std::string>>> SplitFormula(const std::string& formula) {
    std::vector<std::pair<bool, std::string>> terms;  // (is literal, text)
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < formula.size() && std::isspace(static_cast<unsigned char>(formula[i]))) {
            ++i;
        }
    };
    while (true) {
        skipBlanks();
        if (i >= formula.size()) {
            return std::nullopt;
        }
        if (formula[i] == '"') {
            std::string literal;
            ++i;
            while (true) {
                if (i >= formula.size()) {
                    return std::nullopt;
                }
                if (formula[i] == '"') {
                    if (i + 1 < formula.size() && formula[i + 1] == '"') {
                        literal += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += formula[i++];
            }
            terms.emplace_back(true, literal);
        } else {
            const std::size_t start = i;
            while (i < formula.size() && formula[i] != '&' &&
                   !std::isspace(static_cast<unsigned char>(formula[i]))) {
                ++i;
            }
            terms.emplace_back(false, formula.substr(start, i - start));
        }
        skipBlanks();
        if (i >= formula.size()) {
            return terms;
        }
        if (formula[i] != '&') {
            return std::nullopt;
        }
        ++i;
    }
}

std::string ValueText(const CCellValue& value, const std::string& numberFormat) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return FormatCellNumber(*number, numberFormat);
    }
    return {};
}

}  // namespace

std::string FormatCellNumber(double value, const std::string& numberFormat) {
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    if (numberFormat == "0.0") {
        return FormatC("%0.1f", value);
    }
    if (numberFormat == "0.00") {
        return FormatC("%0.2f", value);
    }
    return FormatC("%.10g", value);
}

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
    if (root["version"].toInt() > kFormatVersion) {
        throw CSheetException("The workbook was written by a newer version of this program.");
    }
    auto workbook = std::make_unique<CWorkbook>();
    const QJsonObject styles = root["styles"].toObject();
    for (const QJsonValue& entry : root["sheets"].toArray()) {
        const QJsonObject object = entry.toObject();
        const std::string name = ToStd(object["name"].toString());
        if (name.empty() || workbook->FindSheet(name) != nullptr) {
            throw BadContent("a sheet without a name or with the name of another");
        }
        ReadSheet(object, styles, workbook->AddSheet(name));
    }
    if (workbook->m_sheets.empty()) {
        throw BadContent("no sheets");
    }
    for (const QJsonValue& entry : root["names"].toArray()) {
        const QJsonArray pair = entry.toArray();
        const CCellRange target = RangeOrThrow(pair[1].toString());
        if (target.m_strSheet.empty() || workbook->FindSheet(target.m_strSheet) == nullptr) {
            throw BadContent("a name on an unknown sheet");
        }
        workbook->DefineName(ToStd(pair[0].toString()), target);
    }
    if (const CWorksheet* active = workbook->FindSheet(ToStd(root["activeSheet"].toString()))) {
        workbook->Activate(*active);
    }
    return workbook;
}

std::string CWorkbook::ToText() const {
    QJsonObject root;
    root["format"] = kFormatName;
    root["version"] = kFormatVersion;
    root["activeSheet"] = ToQ(ActiveSheet().Name());
    QJsonArray names;
    for (const auto& [name, target] : m_names) {
        names.append(QJsonArray{ToQ(name), ToQ(FormatRangeReference(target))});
    }
    root["names"] = names;
    QJsonArray sheets;
    for (const auto& sheet : m_sheets) {
        sheets.append(WriteSheet(*sheet));
    }
    root["sheets"] = sheets;
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

void CWorkbook::Save() const {
    SaveAs(m_strPath);
}

void CWorkbook::SaveAs(const std::string& path) const {
    const std::string text = ToText();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw CFileException(errno, path);
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        throw CFileException(written ? errno : error, path);
    }
}

CWorksheet* CWorkbook::FindSheet(const std::string& name) {
    for (auto& sheet : m_sheets) {
        if (sheet->Name() == name) {
            return sheet.get();
        }
    }
    return nullptr;
}

const CWorksheet* CWorkbook::FindSheet(const std::string& name) const {
    return const_cast<CWorkbook*>(this)->FindSheet(name);
}

CWorksheet& CWorkbook::AddSheet(const std::string& name) {
    m_sheets.push_back(std::make_unique<CWorksheet>(name));
    return *m_sheets.back();
}

void CWorkbook::Activate(const CWorksheet& sheet) {
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].get() == &sheet) {
            m_nActiveSheet = i;
            return;
        }
    }
}

void CWorkbook::DefineName(const std::string& name, const CCellRange& target) {
    for (auto& entry : m_names) {
        if (entry.first == name) {
            entry.second = target;
            return;
        }
    }
    m_names.emplace_back(name, target);
}

std::optional<CCellRange> CWorkbook::FindName(const std::string& name) const {
    for (const auto& [entryName, target] : m_names) {
        if (entryName == name) {
            return target;
        }
    }
    return std::nullopt;
}

std::optional<CCellRange> CWorkbook::Resolve(const CWorksheet& sheet,
                                             const std::string& reference) const {
    if (auto named = FindName(reference)) {
        return named;
    }
    auto range = ParseRangeReference(reference);
    if (range && range->m_strSheet.empty()) {
        range->m_strSheet = sheet.Name();
    }
    return range;
}

CCellValue CWorkbook::Value(const CWorksheet& sheet, const CCellPos& pos) const {
    return ValueAt(sheet, pos, 0);
}

CCellValue CWorkbook::ValueAt(const CWorksheet& sheet, const CCellPos& pos, int depth) const {
    const CCell* cell = sheet.Find(pos);
    if (cell == nullptr) {
        return {};
    }
    if (cell->m_strFormula.empty()) {
        return cell->m_value;
    }
    return Evaluate(sheet, cell->m_strFormula, depth + 1);
}

CCellValue CWorkbook::Evaluate(const CWorksheet& sheet, const std::string& formula,
                               int depth) const {
    if (depth > kMaxFormulaDepth) {
        return std::string("#REF!");
    }
    const auto terms = SplitFormula(formula);
    if (!terms) {
        return std::string("#NAME?");
    }
    if (terms->size() == 1 && !terms->front().first) {
        // A lone reference shows the referenced value itself, number or text.
        const auto target = Resolve(sheet, terms->front().second);
        const CWorksheet* targetSheet = target ? FindSheet(target->m_strSheet) : nullptr;
        if (targetSheet == nullptr) {
            return std::string("#NAME?");
        }
        return ValueAt(*targetSheet, target->m_first, depth);
    }
    std::string text;
    for (const auto& [literal, term] : *terms) {
        if (literal) {
            text += term;
            continue;
        }
        const auto target = Resolve(sheet, term);
        const CWorksheet* targetSheet = target ? FindSheet(target->m_strSheet) : nullptr;
        if (targetSheet == nullptr) {
            return std::string("#NAME?");
        }
        // Joining texts shows numbers in general form, whatever the referenced cell's format.
        text += ValueText(ValueAt(*targetSheet, target->m_first, depth), "");
    }
    return text;
}

std::string CWorkbook::DisplayText(const CWorksheet& sheet, const CCellPos& pos) const {
    const CCell* cell = sheet.Find(pos);
    if (cell == nullptr) {
        return {};
    }
    return ValueText(Value(sheet, pos), cell->m_format.m_strNumberFormat);
}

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
}

}  // namespace zv
