/*
 * Tests a workbook model that is parsed from text, a template held as a Qt resource among them,
 * into sheets, named cells, page setup and charts. A CSheetWorksheet wraps a workbook and one of
 * its sheets and writes values to cells found by name or address. The plot sheet's formulas then
 * show those values through CWorkbook::DisplayText. RefreshChart sizes a chart's ranges from
 * FindLastRow, which each test calls only after making the data sheet active. Other tests cover
 * the text round trip, the order in which CWorksheet visits cells, number-format comparison,
 * footer code expansion, the rejection of files that are not workbooks, and the writing of
 * template files.
 */
#include "report/workbook.h"

#include <gtest/gtest.h>

#include <QFile>

#include "qt_test_app.h"
#include "report/excel_graph.h"
#include "report/sheet_application.h"
#include "report/sheet_exception.h"

namespace zv {
namespace {

// Each test parses a fresh copy of the template, so edits made by one test never reach another; a
// failed ASSERT in SetUp stops the test before its body runs.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        QFile resource(":/EXCEL/111");
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        // The whole resource is read into one string, and FromText parses it in a single pass.
        m_book = CWorkbook::FromText(resource.readAll().toStdString());
        m_data = m_book->FindSheet("Plot Data");
        m_plot = m_book->FindSheet("Plot");
        ASSERT_NE(m_data, nullptr);
        ASSERT_NE(m_plot, nullptr);
    }
    // Owns every sheet; m_data and m_plot point into it and are valid only while m_book lives.
    std::unique_ptr<CWorkbook> m_book;
    CWorksheet* m_data = nullptr;
    CWorksheet* m_plot = nullptr;
};

TEST_F(TemplateTest, HoldsTheNamesSheetsAndCharts) {
    // The template opens with the plot sheet active, and the chart tests below check that
    // RefreshChart returns it there.
    EXPECT_EQ(&m_book->ActiveSheet(), m_plot);
    const std::pair<const char*, const char*> names[] = {
        {"CustomerName", "C3"},        {"CustomerZip", "C7"}, {"TankDescription", "C10"},
        {"EndingTankPressure", "C14"}, {"TestResult", "C17"}, {"Test25KHzRatio", "C21"}};
    for (const auto& [name, cell] : names) {
        const auto target = m_book->FindName(name);
        ASSERT_TRUE(target.has_value()) << name;
        EXPECT_EQ(target->m_strSheet, "Plot Data");
        EXPECT_EQ(FormatCellAddress(target->m_first), cell) << name;
    }
    // Fifteen names exist in all; the loop above checks only six of them.
    EXPECT_EQ(m_book->Names().size(), 15u);
    ASSERT_TRUE(m_plot->m_printArea.has_value());
    EXPECT_EQ(FormatRangeReference(*m_plot->m_printArea), "$A$1:$AZ$48");
    EXPECT_TRUE(m_plot->m_page.m_bLandscape);
    EXPECT_DOUBLE_EQ(m_plot->m_page.m_dRight, 0.46);
    ASSERT_EQ(m_plot->m_charts.size(), 2u);
    EXPECT_EQ(m_plot->m_charts[0].m_strName, "Chart 1");
    EXPECT_EQ(FormatRangeReference(m_plot->m_charts[0].m_values), "'Plot Data'!$F$6:$F$25");
    EXPECT_EQ(FormatRangeReference(m_plot->m_charts[1].m_categories), "'Plot Data'!$H$6:$H$25");
    // Each chart names its own band, both in the same words.
    const char* const bands[] = {"12 kHz AMPLITUDE RATIO", "25 kHz AMPLITUDE RATIO"};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m_plot->m_charts[i].m_strValueTitle, bands[i]);
        EXPECT_EQ(m_plot->m_charts[i].m_strSeriesName, bands[i]);
    }
    // Sample data fills rows 6 to 25: minutes 0 to 4.75 in steps of 0.25.
    EXPECT_EQ(m_book->DisplayText(*m_data, {25, 5}), "4.8");
    // Positions are {row, column} with 1-based columns, so {25, 8} is H25, the last cell of the
    // H6:H25 categories range checked above, and it holds exactly 4.75.
    EXPECT_EQ(std::get<double>(m_data->Find({25, 8})->m_value), 4.75);
    // Row 26, just past the sample block, holds nothing in column E.
    EXPECT_TRUE(m_data->IsEmpty({26, 5}));
}

TEST_F(TemplateTest, PlotLinesFollowTheNamedCells) {
    // Writes go straight into m_data, so the plot's formulas read the new values as soon as
    // DisplayText evaluates them: C38 joins a fixed label with TestResult, and C9 joins city,
    // state and zip.
    CSheetWorksheet data(*m_book, *m_data);
    // Passing one name as both ends of the range selects the single named cell.
    data.Range("TestResult", "TestResult").SetFormulaR1C1(std::string("GOOD"));
    data.Range("CustomerCity", "CustomerCity").SetFormulaR1C1(std::string("Dayton"));
    data.Range("CustomerState", "CustomerState").SetFormulaR1C1(std::string("OH"));
    data.Range("CustomerZip", "CustomerZip").SetFormulaR1C1(std::string("45402"));
    EXPECT_EQ(m_book->DisplayText(*m_plot, {38, 3}), "TEST RESULT = GOOD");
    EXPECT_EQ(m_book->DisplayText(*m_plot, {9, 3}), "Dayton, OH 45402");
}

TEST_F(TemplateTest, ValueCellsKeepTextsAsWritten) {
    CSheetWorksheet data(*m_book, *m_data);
    const char* texts[] = {"12/04/01", "0045402", "=1+1", "1.50"};
    for (const char* text : texts) {
        // Whatever a string looks like (a date, a zero-padded number, a formula, a decimal), it is
        // stored as the cell's text value and no formula is set; TestDate resolves to C18.
        data.Range("TestDate", "TestDate").SetFormulaR1C1(std::string(text));
        const CCell* cell = m_data->Find({18, 3});
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->m_strFormula.empty());
        EXPECT_EQ(std::get<std::string>(cell->m_value), text);
    }
    // An unknown name throws while the range is resolved, before anything is written.
    EXPECT_THROW(data.Range("NoSuchName", "NoSuchName"), CSheetException);
}

TEST_F(TemplateTest, RefreshChartPlotsExactlyTheFilledRows) {
    CSheetWorksheet data(*m_book, *m_data);
    for (int row = 6; row <= 9; ++row) {
        data.Range("E" + std::to_string(row), "E" + std::to_string(row)).SetFormulaR1C1(1.0);
    }
    // Emptying E10 ends the run at row 9 even though E25 is still filled, so FindLastRow stops at
    // the first gap going down, not at the last filled cell.
    data.Range("E10", "E10").SetFormulaR1C1(std::string());
    data.Activate();
    EXPECT_EQ(m_book->FindLastRow(6, 5), 9);
    // Column 5 (E) becomes the categories and the column to its right (F) the values, both cut to
    // rows 6..9.
    m_book->RefreshChart("Chart 1", 6, 5);
    EXPECT_EQ(FormatRangeReference(m_plot->m_charts[0].m_categories), "'Plot Data'!$E$6:$E$9");
    EXPECT_EQ(FormatRangeReference(m_plot->m_charts[0].m_values), "'Plot Data'!$F$6:$F$9");
    EXPECT_EQ(&m_book->ActiveSheet(), m_plot);
    // The other chart is untouched.
    EXPECT_EQ(FormatRangeReference(m_plot->m_charts[1].m_values), "'Plot Data'!$I$6:$I$25");
}

TEST_F(TemplateTest, RefreshChartOnAnEmptyColumnFails) {
    CSheetWorksheet data(*m_book, *m_data);
    data.Range("E6", "E6").SetFormulaR1C1(std::string());
    data.Activate();
    // With E6 empty there is no filled row at all, so FindLastRow returns nothing and RefreshChart
    // throws.
    EXPECT_FALSE(m_book->FindLastRow(6, 5).has_value());
    EXPECT_THROW(m_book->RefreshChart("Chart 1", 6, 5), CSheetException);
    // The data sheet is made active again before the next call, which throws because no chart has
    // that name.
    data.Activate();
    EXPECT_THROW(m_book->RefreshChart("Chart 9", 6, 8), CSheetException);
}

TEST_F(TemplateTest, FindLastRowLooksAtMost1000Cells) {
    for (int row = 1; row <= 1200; ++row) {
        m_data->At({row, 20}).m_value = 1.0;
    }
    m_book->Activate(*m_data);
    // Column 20 is filled from row 1 to 1200, yet the scan stops after 1000 cells, so it reports
    // row 1000.
    EXPECT_EQ(m_book->FindLastRow(1, 20), 1000);
}

TEST_F(TemplateTest, SavedWorkbookReadsBackTheSame) {
    CSheetWorksheet(*m_book, *m_data)
        .Range("TestResult", "TestResult")
        .SetFormulaR1C1(std::string("FAIL"));
    // The footer holds an escaped ampersand, quotes and a run of spaces, all of which must survive
    // saving.
    m_plot->m_page.m_strFooter = "&C&8Report No. A&&B \"1\"     Page &P of &N";
    m_plot->m_keptTogether = {{40, 44}, {46, 46}};
    const std::string text = m_book->ToText();
    const auto again = CWorkbook::FromText(text);
    // Writing the reloaded workbook gives the same text, so saving is stable across a round trip.
    EXPECT_EQ(again->ToText(), text);
    EXPECT_EQ(again->DisplayText(*again->FindSheet("Plot"), {38, 3}), "TEST RESULT = FAIL");
    EXPECT_EQ(again->FindSheet("Plot")->m_page.m_strFooter, m_plot->m_page.m_strFooter);
    // A sheet whose footer was never set reads back with an empty one.
    EXPECT_EQ(again->FindSheet("Plot Data")->m_page.m_strFooter, "");
    EXPECT_EQ(again->FindSheet("Plot")->m_keptTogether, m_plot->m_keptTogether);
    EXPECT_TRUE(again->FindSheet("Plot Data")->m_keptTogether.empty());
}

TEST(WorksheetTest, CellsWrittenInAnyOrderAreFoundAndVisitedRowByRowLeftToRight) {
    CWorksheet sheet("S");
    // Columns filled right to left and rows out of order, as the series and the record are.
    const CCellPos order[] = {{7, 9}, {7, 8}, {3, 2}, {7, 5}, {3, 4}, {3, 3}, {7, 6}, {1, 1}};
    for (const CCellPos& pos : order) {
        // Each value encodes its own position, for example 709 at {7, 9}, so the visit below can
        // check that cell and position match.
        sheet.At(pos).m_value = pos.m_nRow * 100.0 + pos.m_nCol;
    }
    sheet.At({3, 3}).m_strFormula = "A1";
    std::vector<CCellPos> visited;
    sheet.ForEachCell([&](const CCellPos& pos, const CCell& cell) {
        visited.push_back(pos);
        EXPECT_EQ(std::get<double>(cell.m_value), pos.m_nRow * 100.0 + pos.m_nCol);
    });
    // Cells come back sorted by row and then by column, whatever order they were written in.
    EXPECT_EQ(visited, (std::vector<CCellPos>{
                           {1, 1}, {3, 2}, {3, 3}, {3, 4}, {7, 5}, {7, 6}, {7, 8}, {7, 9}}));
    EXPECT_EQ(sheet.Find({3, 3})->m_strFormula.Text(), "A1");
    EXPECT_TRUE(sheet.Find({7, 9})->m_strFormula.empty());
    // Both a gap inside a filled row and a row with no cells at all give nullptr.
    EXPECT_EQ(sheet.Find({7, 7}), nullptr);
    EXPECT_EQ(sheet.Find({2, 1}), nullptr);
    EXPECT_EQ(sheet.Find({8, 1}), nullptr);

    sheet.ClearRow(7);
    visited.clear();
    // Row 7 is gone, and the bounds 2 and 9 leave {1, 1} out, so only row 3's three cells remain.
    sheet.ForEachCell([&](const CCellPos& pos, const CCell&) { visited.push_back(pos); }, 2, 9);
    EXPECT_EQ(visited, (std::vector<CCellPos>{{3, 2}, {3, 3}, {3, 4}}));
    EXPECT_TRUE(sheet.IsEmpty({7, 5}));
}

TEST(WorksheetTest, NumberFormatsCompareByTheirText) {
    CCellFormat format;
    EXPECT_TRUE(format.m_strNumberFormat.empty());
    format.m_strNumberFormat = "0.0000";
    const CNumberFormat same(std::string("0.0000"));
    // A CNumberFormat equals another one whose text is the same; assigning an empty string makes
    // it empty again.
    EXPECT_EQ(format.m_strNumberFormat, same);
    EXPECT_EQ(format.m_strNumberFormat.Text(), "0.0000");
    EXPECT_FALSE(format.m_strNumberFormat == "@");
    format.m_strNumberFormat = "";
    EXPECT_TRUE(format.m_strNumberFormat.empty());
}

TEST(FooterTest, ExpandsTheSpreadsheetsCodesForOnePage) {
    struct Case {
        const char* code;
        const char* left;
        const char* center;
        const char* right;
        double size;
    };
    // Each case expands with page 2 of 5. &L, &C and &R switch sections, and text before any code
    // goes to the center. && yields one ampersand, and a quoted font name is dropped. A number
    // sets the size, which is 10 by default, and a size of 0 comes out as 1. Unknown codes vanish
    // while their text stays, and a lone trailing & is kept.
    const Case cases[] = {
        {"&C&8Report No. A&&B     Page &P of &N", "", "Report No. A&B     Page 2 of 5", "", 8},
        {"&LLeft &P&CMiddle&RRight &N", "Left 2", "Middle", "Right 5", 10},
        {"before any part", "", "before any part", "", 10},
        {"&\"Arial,Bold\"&12&Rp&P", "", "", "p2", 12},
        {"&Kunknown &Bcodes", "", "unknown codes", "", 10},
        {"ends in &", "", "ends in &", "", 10},
        {"&0tiny", "", "tiny", "", 1},
        {"", "", "", "", 10},
    };
    for (const Case& c : cases) {
        const CFooterText footer = ExpandFooter(c.code, 2, 5);
        EXPECT_EQ(footer.m_strLeft, c.left) << c.code;
        EXPECT_EQ(footer.m_strCenter, c.center) << c.code;
        EXPECT_EQ(footer.m_strRight, c.right) << c.code;
        EXPECT_EQ(footer.m_dFontSize, c.size) << c.code;
    }
    // A text made literal comes back as it was, whatever ampersands it holds.
    for (const char* text : {"A&B", "&P&N&&", "plain", "&"}) {
        // FooterLiteral escapes the text so that expanding it leaves no codes.
        EXPECT_EQ(ExpandFooter(FooterLiteral(text), 1, 1).m_strCenter, text);
    }
}

TEST(WorkbookFileTest, RejectsWhatIsNotAWorkbook) {
    test::EnsureQtApp();
    // Non-JSON input, a wrong format tag, and even the expected tag with an empty sheet list are
    // all refused.
    EXPECT_THROW(CWorkbook::FromText("not json"), CSheetException);
    EXPECT_THROW(CWorkbook::FromText(R"({"format":"other"})"), CSheetException);
    EXPECT_THROW(CWorkbook::FromText(R"({"format":"Zevodu workbook","version":1,"sheets":[]})"),
                 CSheetException);
    // A path that cannot be read throws CFileException rather than CSheetException.
    EXPECT_THROW(CWorkbook::Load("/nonexistent/dir/ull1.tmp"), CFileException);
}

TEST(TemplateFileTest, WritesAUniqueUllFileInTheTemporaryFolder) {
    test::EnsureQtApp();
    // Two writes of the same template give two distinct paths, each named with the ull prefix, and
    // each loads as a workbook.
    const std::string first = CExcelGraph::WriteTemplateFile(CExcelGraph::kTemplateId);
    const std::string second = CExcelGraph::WriteTemplateFile(CExcelGraph::kTemplateId);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.find_last_of('/') + 1, 3), "ull");
    EXPECT_NO_THROW(CWorkbook::Load(first));
    std::remove(first.c_str());
    std::remove(second.c_str());
    // An unknown template id yields an empty path instead of throwing.
    EXPECT_TRUE(CExcelGraph::WriteTemplateFile(999).empty());
}

}  // namespace
}  // namespace zv
