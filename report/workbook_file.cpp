// The workbook's own file: a JSON text holding its sheets, cells, formats, merged ranges, page
// setup, charts and defined names. The embedded template is such a file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <cstdio>

#include "base/framework_exceptions.h"
#include "report/sheet_exception.h"
#include "report/workbook.h"

namespace zv {
namespace {

constexpr const char* kFormatName = "Zevodu workbook";
constexpr int kFormatVersion = 1;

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
    const QJsonArray fit = page["fitToPages"].toArray();
    if (fit.size() == 2) {
        sheet.m_page.m_nFitWide = fit[0].toInt();
        sheet.m_page.m_nFitTall = fit[1].toInt();
        if (sheet.m_page.m_nFitWide < 0 || sheet.m_page.m_nFitTall < 0) {
            throw BadContent("bad page fit");
        }
    }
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
    if (sheet.m_page.m_nFitWide > 0 || sheet.m_page.m_nFitTall > 0) {
        page["fitToPages"] = QJsonArray{sheet.m_page.m_nFitWide, sheet.m_page.m_nFitTall};
    }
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

}  // namespace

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

}  // namespace zv
