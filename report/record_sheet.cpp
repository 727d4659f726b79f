#include "record_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/string_table.h"
#include "report/workbook.h"

namespace zv {
namespace {

// Two halves of five columns with a gap between them; each half holds a label and its value
// or one sample table (number, 12.5 kHz value and mark, 25 kHz value and mark).
enum EColumn { kNo = 1, k12k, kMark12k, k25k, kMark25k, kGap, kRight };
constexpr int kHalf = 5;
constexpr int kLast = kRight + kHalf - 1;
// Widths in whole pixels of the spreadsheet's 96-pixel inch: 540 points, the width of an
// upright Letter page inside half-inch margins.
constexpr double kColumnPixels[kHalf] = {40, 96, 48, 96, 48};
constexpr double kGapPixels = 64;
constexpr double kPixelsPerCharacter = 7.0;
constexpr double kMargin = 0.5;
// Above and below a little less, and the page line in the bottom margin, so that the record of
// a standard test (11 reference, 20 test samples) stays on one page.
constexpr double kEndMargin = 0.35;
constexpr double kFooterMargin = 0.2;
// The height of the empty row between sections.
constexpr double kGapPoints = 6.0;

// Texts longer than this are spread over several rows, each of which wraps, so that a row
// never grows taller than a page or than a spreadsheet row may be.
constexpr std::size_t kRowCharacters = 400;

CCellFormat Format(double size, bool bold = false,
                   CHorizontalAlign align = CHorizontalAlign::Left) {
    CCellFormat format;
    format.m_dFontSize = size;
    format.m_bBold = bold;
    format.m_align = align;
    return format;
}

CCellFormat TextFormat(double size, bool bold = false) {
    CCellFormat format = Format(size, bold);
    format.m_strNumberFormat = "@";
    format.m_bWrap = true;
    return format;
}

CCellFormat Heading() {
    CCellFormat format = Format(10, true);
    format.m_bBottomBorder = true;
    return format;
}

// The pieces of text, each at most kRowCharacters long, broken after a space where there is one.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (text.size() - start > kRowCharacters) {
        std::size_t end = text.rfind(' ', start + kRowCharacters - 1);
        end = end == std::string::npos || end <= start ? start + kRowCharacters : end + 1;
        // A UTF-8 character stays whole.
        while (end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

struct CField {
    int m_nLabel = 0;  // string id; 0 for none
    std::string m_strValue;
};

// One line of a column of the page: a heading, a labelled field, or the verdict (large, with
// no label).
struct CItem {
    enum class Kind { Heading, Field, Verdict } m_kind = Kind::Field;
    CField m_field;
};
CItem HeadingItem(int id) {
    return {CItem::Kind::Heading, {id, {}}};
}
CItem FieldItem(int label, std::string value) {
    return {CItem::Kind::Field, {label, std::move(value)}};
}

// Values longer than this do not fit beside another column in a few lines: their section is
// laid out across the whole page, one column under the other.
constexpr std::size_t kHalfCharacters = 100;

class CRecordLayout {
public:
    explicit CRecordLayout(CWorksheet& sheet) : m_sheet(sheet) {}

    void Put(int first, int last, CCellValue value, const CCellFormat& format) {
        CCell& cell = m_sheet.At({m_nRow, first});
        cell.m_value = std::move(value);
        cell.m_format = format;
        if (last > first) {
            m_sheet.m_merges.push_back({{}, {m_nRow, first}, {m_nRow, last}});
        }
    }
    void Next(double height = 0.0) {
        if (height > 0.0) {
            m_sheet.SetRowHeight(m_nRow, height);
        }
        ++m_nRow;
    }

    // A line across the page.
    void Line(const std::string& text, const CCellFormat& format, double height = 0.0) {
        Put(kNo, kLast, text, format);
        Next(height);
    }

    // Headings over the two halves.
    void Headings(int left, int right) {
        Put(kNo, kMark25k, LoadString(left), Heading());
        if (right != 0) {
            Put(kRight, kLast, LoadString(right), Heading());
        }
        Next();
    }

    // Two columns of items side by side, or, when a value is too long for half the page, the
    // left above the right, each across the page.
    void Columns(const std::vector<CItem>& left, const std::vector<CItem>& right) {
        auto isLong = [](const CItem& item) {
            return item.m_field.m_strValue.size() > kHalfCharacters;
        };
        if (std::none_of(left.begin(), left.end(), isLong) &&
            std::none_of(right.begin(), right.end(), isLong)) {
            for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
                SideBySide(i < left.size() ? left[i] : CItem{},
                           i < right.size() ? right[i] : CItem{});
            }
            return;
        }
        for (const CItem& item : left) {
            Across(item);
        }
        Next(kGapPoints);
        for (const CItem& item : right) {
            Across(item);
        }
    }

    // The two sample tables side by side, row by row.
    void Tables(const CRecordContents& record) {
        for (std::size_t band = 0; band < 2; ++band) {
            m_valueFormats[band] = ValueFormat(record, band);
        }
        Headings(kIdsRecordReferenceSamples, kIdsRecordTestSamples);
        CCellFormat head = Format(9, true, CHorizontalAlign::Right);
        head.m_bBottomBorder = true;
        for (const int first : {kNo, kRight}) {
            Put(first, first, LoadString(kIdsRecordSampleNumber), head);
            Put(first + 1, first + 1, LoadString(kIdsRecordBand12k), head);
            Put(first + 2, first + 2, CCellValue(), head);
            Put(first + 3, first + 3, LoadString(kIdsRecordBand25k), head);
            Put(first + 4, first + 4, CCellValue(), head);
        }
        Next();
        const std::size_t rows = std::max(record.m_reference.size(), record.m_test.size());
        for (std::size_t i = 0; i < rows; ++i) {
            if (i < record.m_reference.size()) {
                Sample(kNo, record.m_reference[i], record);
            }
            if (i < record.m_test.size()) {
                Sample(kRight, record.m_test[i], record);
            }
            Next();
        }
    }

    // The figures of the result, each beside what it is formed from, their values under the
    // value columns of the test table.
    void Figures(const CRecordContents& record) {
        const auto& f = record.m_fields;
        CCellFormat head = Format(9, true);
        head.m_bBottomBorder = true;
        Put(kNo, kRight, LoadString(kIdsRecordFigures), Heading());
        Put(kRight + 1, kRight + 2, LoadString(kIdsRecordBand12k), head);
        Put(kRight + 3, kLast, LoadString(kIdsRecordBand25k), head);
        Next();
        const std::array<ERecordField, 3> rows[] = {
            {kRecTestMeanLabel, kRecTestMean12k, kRecTestMean25k},
            {kRecReferenceMeanLabel, kRecReferenceMean12k, kRecReferenceMean25k},
            {kRecRatioLabel, kRecRatio12k, kRecRatio25k},
            {kRecLevelLabel, kRecLevel12k, kRecLevel25k},
            {kRecLeakLimitLabel, kRecLeakLimit12k, kRecLeakLimit25k},
        };
        for (const auto& [label, band12k, band25k] : rows) {
            Put(kNo, kRight, f[label], TextFormat(8));
            Put(kRight + 1, kRight + 2, f[band12k], TextFormat(10, true));
            Put(kRight + 3, kLast, f[band25k], TextFormat(10, true));
            Next();
        }
        // How a reader redoes each mark from the printed figures.
        Put(kNo, kLast, LoadString(kIdsRecordLeakRule), TextFormat(8));
        Next();
    }

    int Row() const { return m_nRow; }

private:
    void SideBySide(const CItem& left, const CItem& right) {
        const std::vector<std::string> leftPieces = Pieces(left.m_field.m_strValue);
        const std::vector<std::string> rightPieces = Pieces(right.m_field.m_strValue);
        const std::size_t rows = std::max(leftPieces.size(), rightPieces.size());
        for (std::size_t i = 0; i < rows; ++i) {
            Item(kNo, kHalf, left, leftPieces, i);
            Item(kRight, kHalf, right, rightPieces, i);
            Next();
        }
    }

    void Across(const CItem& item) {
        const std::vector<std::string> pieces = Pieces(item.m_field.m_strValue);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Item(kNo, kLast, item, pieces, i);
            Next();
        }
    }

    // The piece i of item in the columns from first, span columns wide.
    void Item(int first, int span, const CItem& item, const std::vector<std::string>& pieces,
              std::size_t i) {
        const int last = first + span - 1;
        switch (item.m_kind) {
            case CItem::Kind::Heading:
                Put(first, last, LoadString(item.m_field.m_nLabel), Heading());
                break;
            case CItem::Kind::Verdict:
                // Large: it is what the record is read for.
                Put(first, last, FormatString(kIdsRecordTestResult, item.m_field.m_strValue),
                    TextFormat(18, true));
                break;
            case CItem::Kind::Field:
                if (i == 0 && item.m_field.m_nLabel != 0) {
                    Put(first, first + 1, LoadString(item.m_field.m_nLabel), TextFormat(9));
                }
                if (i < pieces.size() && !pieces[i].empty()) {
                    Put(first + 2, last, pieces[i], TextFormat(10, true));
                }
                break;
        }
    }

    // The format of a band's value cells: its decimals, and a smaller font where the widest
    // figure would not fit its column at the usual size.
    static CCellFormat ValueFormat(const CRecordContents& record, std::size_t band) {
        constexpr double kSize = 10.0;
        constexpr double kLeastSize = 6.0;
        // The digits of the usual size a value column holds.
        constexpr double kFittingDigits = 11.5;
        CCellFormat format = Format(kSize, false, CHorizontalAlign::Right);
        const int decimals = record.m_nDecimals[band];
        if (decimals >= 0) {
            format.m_strNumberFormat = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
        }
        std::size_t widest = 0;
        for (const std::vector<CRecordSample>* table : {&record.m_reference, &record.m_test}) {
            for (const CRecordSample& sample : *table) {
                const double value = band == 0 ? sample.m_dBand12k : sample.m_dBand25k;
                widest = std::max(widest, RecordValueText(value, decimals).size());
            }
        }
        if (static_cast<double>(widest) > kFittingDigits) {
            format.m_dFontSize =
                std::max(kLeastSize, std::floor(kSize * kFittingDigits / widest * 2) / 2);
        }
        return format;
    }

    void Sample(int first, const CRecordSample& sample, const CRecordContents& record) {
        const CCellFormat number = Format(10, false, CHorizontalAlign::Right);
        const CCellFormat mark = Format(9, true);
        Put(first, first, static_cast<double>(sample.m_nNumber), number);
        const std::pair<double, bool> bands[] = {{sample.m_dBand12k, sample.m_bLeak12k},
                                                 {sample.m_dBand25k, sample.m_bLeak25k}};
        int col = first + 1;
        for (std::size_t band = 0; band < 2; ++band) {
            const auto& [value, leak] = bands[band];
            // A number as the spreadsheet holds it where its format prints it as the record
            // does; otherwise the printed figure itself.
            const std::string text = RecordValueText(value, record.m_nDecimals[band]);
            const bool asNumber = std::isfinite(value) && record.m_nDecimals[band] >= 0;
            Put(col, col,
                asNumber ? CCellValue(value) : text.empty() ? CCellValue() : CCellValue(text),
                m_valueFormats[band]);
            if (leak) {
                Put(col + 1, col + 1, LoadString(kIdsLeak), mark);
            }
            col += 2;
        }
    }

    CWorksheet& m_sheet;
    int m_nRow = 1;
    std::array<CCellFormat, 2> m_valueFormats;
};

void SetUpRecordPage(CWorksheet& sheet) {
    CPageSetup& page = sheet.m_page;
    page.m_bLandscape = false;
    page.m_nScale = 100;
    page.m_bCenterHorizontally = true;
    page.m_dLeft = page.m_dRight = kMargin;
    page.m_dTop = page.m_dBottom = kEndMargin;
    // The page line (report number, page N of M) sits in the bottom margin.
    page.m_dHeader = 0.0;
    page.m_dFooter = kFooterMargin;
    // As wide as the page, as many pages tall as the tables need.
    page.m_nFitWide = 1;
    page.m_nFitTall = 0;
    for (int col = 0; col < kHalf; ++col) {
        sheet.SetColumnWidth(kNo + col, kColumnPixels[col] / kPixelsPerCharacter);
        sheet.SetColumnWidth(kRight + col, kColumnPixels[col] / kPixelsPerCharacter);
    }
    sheet.SetColumnWidth(kGap, kGapPixels / kPixelsPerCharacter);
}

}  // namespace

CWorksheet& AddRecordSheet(CWorkbook& workbook, const CRecordContents& record) {
    CWorksheet& sheet = workbook.AddSheet(kRecordSheetName);
    SetUpRecordPage(sheet);
    const auto& f = record.m_fields;
    CRecordLayout layout(sheet);

    CCellFormat title = Format(16, true, CHorizontalAlign::Center);
    title.m_bItalic = true;
    layout.Line("TENVIK", title, 21);
    CCellFormat subtitle = Format(11, true, CHorizontalAlign::Center);
    subtitle.m_bItalic = true;
    layout.Line(LoadString(kIdsRecordTitle), subtitle, 15);
    layout.Next(kGapPoints);

    layout.Columns({HeadingItem(kIdsRecordCustomer), FieldItem(kIdsRecordName, f[kRecCustName]),
                    FieldItem(kIdsRecordAddress, f[kRecCustAddress]),
                    FieldItem(kIdsRecordCityLine, f[kRecCustCityLine]),
                    FieldItem(kIdsRecordTelephone, f[kRecCustPhone]), HeadingItem(kIdsRecordSite),
                    FieldItem(kIdsRecordAddress, f[kRecSiteAddress]),
                    FieldItem(kIdsRecordCityLine, f[kRecSiteCityLine])},
                   {HeadingItem(kIdsRecordContractor), FieldItem(kIdsRecordName, f[kRecContName]),
                    FieldItem(kIdsRecordAddress, f[kRecContAddress]),
                    FieldItem(kIdsRecordCityLine, f[kRecContCityLine]),
                    FieldItem(kIdsRecordTelephone, f[kRecContPhone]),
                    FieldItem(kIdsRecordOperator, f[kRecOperator]),
                    FieldItem(kIdsRecordCertification, f[kRecCertification]),
                    FieldItem(kIdsRecordExpiration, f[kRecExpiration])});
    layout.Next(kGapPoints);

    layout.Columns({HeadingItem(kIdsRecordTank), FieldItem(kIdsRecordTankNumber, f[kRecTankNumber]),
                    FieldItem(kIdsRecordDescription, f[kRecDescription]),
                    FieldItem(kIdsRecordTestDate, f[kRecTestDate]),
                    FieldItem(kIdsRecordTestTime, f[kRecTestTime])},
                   {HeadingItem(kIdsRecordResult),
                    {CItem::Kind::Verdict, {0, f[kRecTestResult]}},
                    FieldItem(kIdsRecordReferenceStatus, f[kRecReferenceStatus]),
                    FieldItem(kIdsRecordBandEdges12k, f[kRecBandEdges12k]),
                    FieldItem(kIdsRecordBandEdges25k, f[kRecBandEdges25k])});
    layout.Next(kGapPoints);

    // Pressures as a small table: beginning and ending of the bottle and of the tank.
    layout.Headings(kIdsRecordPressures, record.m_nThresholdsHeading);
    // Beside them the thresholds, two to a row.
    struct CThresholdRow {
        int m_nPressureLabel;  // 0 on the row of the pressure table's heads
        ERecordField m_beginning, m_ending;
        std::pair<int, ERecordField> m_first, m_second;
    };
    const CThresholdRow rows[] = {
        {0, kRecFieldCount, kRecFieldCount, {kIdsRecordLeak, kRecLeak}, {kIdsRecordMax, kRecMax}},
        {kIdsRecordBottle,
         kRecBeginBottle,
         kRecEndBottle,
         {kIdsRecordLow, kRecLow},
         {kIdsRecordHigh, kRecHigh}},
        {kIdsRecordTankPressure,
         kRecBeginTank,
         kRecEndTank,
         {kIdsRecordVar, kRecVar},
         {kIdsRecordReferencePoints, kRecReferencePoints}},
    };
    for (const CThresholdRow& row : rows) {
        if (row.m_nPressureLabel == 0) {
            const CCellFormat head = Format(9, true);
            layout.Put(k12k, kMark12k, LoadString(kIdsRecordBeginning), head);
            layout.Put(k25k, kMark25k, LoadString(kIdsRecordEnding), head);
        } else {
            layout.Put(kNo, kNo, LoadString(row.m_nPressureLabel), TextFormat(9));
            layout.Put(k12k, kMark12k, f[row.m_beginning], TextFormat(10, true));
            layout.Put(k25k, kMark25k, f[row.m_ending], TextFormat(10, true));
        }
        layout.Put(kRight, kRight + 1, LoadString(row.m_first.first), TextFormat(9));
        layout.Put(kRight + 2, kRight + 2, f[row.m_first.second], TextFormat(10, true));
        layout.Put(kRight + 3, kRight + 3, LoadString(row.m_second.first), TextFormat(9));
        layout.Put(kRight + 4, kRight + 4, f[row.m_second.second], TextFormat(10, true));
        layout.Next();
    }
    layout.Next(kGapPoints);
    layout.Figures(record);
    layout.Next(kGapPoints);

    layout.Tables(record);
    const int lastTableRow = layout.Row() - 1;
    layout.Next(kGapPoints);
    if (!f[kRecResampled].empty()) {
        layout.Line(f[kRecResampled], Format(8));
    }
    if (!f[kRecPreviousTest].empty()) {
        layout.Line(FormatString(kIdsRecordPreviousTest, f[kRecPreviousTest]), Format(8));
    }
    layout.Line(FormatString(kIdsRecordVersion, f[kRecVersion]), Format(8));
    layout.Next(12);
    // Lines to sign and date on.
    CCellFormat line = Format(10);
    line.m_bBottomBorder = true;
    layout.Put(kNo, k12k, LoadString(kIdsRecordSignature), Format(9));
    layout.Put(kMark12k, kMark25k, CCellValue(), line);
    layout.Put(kRight, kRight + 1, LoadString(kIdsRecordSignatureDate), Format(9));
    layout.Put(kRight + 2, kLast, CCellValue(), line);
    // The signature is given to the samples above it: it never stands on a page of its own.
    sheet.m_keptTogether.push_back({lastTableRow, layout.Row()});
    layout.Next(18);
    sheet.m_printArea = CCellRange{{}, {1, kNo}, {layout.Row() - 1, kLast}};
    return sheet;
}

}  // namespace zv
