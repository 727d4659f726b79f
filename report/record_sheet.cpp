#include "record_sheet.h"

#include <algorithm>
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

    // A label and its value in each half; a long value goes on over the rows below.
    void Pair(const CField& left, const CField& right) {
        const std::vector<std::string> leftPieces = Pieces(left.m_strValue);
        const std::vector<std::string> rightPieces = Pieces(right.m_strValue);
        const std::size_t rows = std::max(leftPieces.size(), rightPieces.size());
        for (std::size_t i = 0; i < rows; ++i) {
            Half(kNo, left, leftPieces, i);
            Half(kRight, right, rightPieces, i);
            Next();
        }
    }

    // The two sample tables side by side, row by row.
    void Tables(const CRecordContents& record) {
        Headings(kIdsRecordReferenceSamples, kIdsRecordTestSamples);
        CCellFormat head = Format(9, true, CHorizontalAlign::Right);
        head.m_bBottomBorder = true;
        for (const int first : {kNo, kRight}) {
            Put(first, first, LoadString(kIdsRecordSampleNumber), head);
            Put(first + 1, first + 2, LoadString(kIdsRecordBand12k), head);
            Put(first + 3, first + 4, LoadString(kIdsRecordBand25k), head);
        }
        Next();
        const std::size_t rows = std::max(record.m_reference.size(), record.m_test.size());
        for (std::size_t i = 0; i < rows; ++i) {
            if (i < record.m_reference.size()) {
                Sample(kNo, record.m_reference[i]);
            }
            if (i < record.m_test.size()) {
                Sample(kRight, record.m_test[i]);
            }
            Next();
        }
    }

    int Row() const { return m_nRow; }

private:
    void Half(int first, const CField& field, const std::vector<std::string>& pieces,
              std::size_t i) {
        if (i == 0 && field.m_nLabel != 0) {
            Put(first, first + 1, LoadString(field.m_nLabel), TextFormat(9));
        }
        if (i < pieces.size() && !pieces[i].empty()) {
            Put(first + 2, first + kHalf - 1, pieces[i], TextFormat(10, true));
        }
    }

    void Sample(int first, const CRecordSample& sample) {
        const CCellFormat number = Format(10, false, CHorizontalAlign::Right);
        CCellFormat value = number;
        value.m_strNumberFormat = "0.0000";
        const CCellFormat mark = Format(9, true);
        Put(first, first, static_cast<double>(sample.m_nNumber), number);
        const std::pair<double, bool> bands[] = {{sample.m_dBand12k, sample.m_bLeak12k},
                                                 {sample.m_dBand25k, sample.m_bLeak25k}};
        int col = first + 1;
        for (const auto& [band, leak] : bands) {
            Put(col, col, std::isfinite(band) ? CCellValue(band) : CCellValue(), value);
            if (leak) {
                Put(col + 1, col + 1, LoadString(kIdsLeak), mark);
            }
            col += 2;
        }
    }

    CWorksheet& m_sheet;
    int m_nRow = 1;
};

void SetUpRecordPage(CWorksheet& sheet) {
    CPageSetup& page = sheet.m_page;
    page.m_bLandscape = false;
    page.m_nScale = 100;
    page.m_bCenterHorizontally = true;
    page.m_dLeft = page.m_dRight = page.m_dTop = page.m_dBottom = kMargin;
    page.m_dHeader = page.m_dFooter = 0.0;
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
    layout.Next(9);

    layout.Headings(kIdsRecordCustomer, kIdsRecordContractor);
    layout.Pair({kIdsRecordName, f[kRecCustName]}, {kIdsRecordName, f[kRecContName]});
    layout.Pair({kIdsRecordAddress, f[kRecCustAddress]}, {kIdsRecordAddress, f[kRecContAddress]});
    layout.Pair({kIdsRecordCityLine, f[kRecCustCityLine]},
                {kIdsRecordCityLine, f[kRecContCityLine]});
    layout.Pair({kIdsRecordTelephone, f[kRecCustPhone]}, {kIdsRecordTelephone, f[kRecContPhone]});
    layout.Put(kNo, kMark25k, LoadString(kIdsRecordSite), Heading());
    layout.Pair({}, {kIdsRecordOperator, f[kRecOperator]});
    layout.Pair({kIdsRecordAddress, f[kRecSiteAddress]},
                {kIdsRecordCertification, f[kRecCertification]});
    layout.Pair({kIdsRecordCityLine, f[kRecSiteCityLine]},
                {kIdsRecordExpiration, f[kRecExpiration]});
    layout.Next(9);

    layout.Headings(kIdsRecordTank, kIdsRecordResult);
    layout.Put(kNo, kNo + 1, LoadString(kIdsRecordTankNumber), TextFormat(9));
    layout.Put(kNo + 2, kMark25k, f[kRecTankNumber], TextFormat(10, true));
    // The verdict, large: it is what the record is read for.
    layout.Put(kRight, kLast, FormatString(kIdsRecordTestResult, f[kRecTestResult]),
               TextFormat(18, true));
    layout.Next(27);
    layout.Pair({kIdsRecordDescription, f[kRecDescription]},
                {kIdsRecordReferenceStatus, f[kRecReferenceStatus]});
    layout.Pair({kIdsRecordTestDate, f[kRecTestDate]}, {kIdsRecordRatio12k, f[kRecRatio12k]});
    layout.Pair({kIdsRecordTestTime, f[kRecTestTime]}, {kIdsRecordRatio25k, f[kRecRatio25k]});
    layout.Next(9);

    // Pressures as a small table: beginning and ending of the bottle and of the tank.
    layout.Headings(kIdsRecordPressures, kIdsRecordThresholds);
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
    layout.Pair({}, {kIdsRecordLevel12k, f[kRecLevel12k]});
    layout.Pair({}, {kIdsRecordLevel25k, f[kRecLevel25k]});
    layout.Next(9);

    layout.Tables(record);
    layout.Next(9);
    layout.Line(FormatString(kIdsRecordVersion, f[kRecVersion]), Format(8));
    layout.Next(24);
    // Lines to sign and date on.
    CCellFormat line = Format(10);
    line.m_bBottomBorder = true;
    layout.Put(kNo, k12k, LoadString(kIdsRecordSignature), Format(9));
    layout.Put(kMark12k, kMark25k, CCellValue(), line);
    layout.Put(kRight, kRight + 1, LoadString(kIdsRecordSignatureDate), Format(9));
    layout.Put(kRight + 2, kLast, CCellValue(), line);
    layout.Next(18);
    sheet.m_printArea = CCellRange{{}, {1, kNo}, {layout.Row() - 1, kLast}};
    return sheet;
}

}  // namespace zv
