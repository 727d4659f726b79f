/*
 * Tests CExcelGraph, which fills a report workbook from CReportContents, lays out its two charts
 * and hands the workbook to a previewer. It also tests GenerateGraph, which does the same for the
 * tank selected in a report sheet. The fixture starts a Qt application and builds each graph with
 * a CKeepingPreviewer that keeps the workbook it was shown and the path it got. It also collects
 * error texts and progress positions. Tests then read cells, display texts and chart ranges of the
 * kept workbook, or check that a failing Generate returns false, reports once and leaves no file.
 */
#include "report/excel_graph.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "qt_test_app.h"
#include "report/graph_generation.h"
#include "report/sheet_exception.h"
#include "report_files.h"

namespace zv {
namespace {

using test::CKeepingPreviewer;
using test::TestContents;

class ExcelGraphTest : public ::testing::Test {
protected:
    // Workbooks are built through Qt, so an application must exist before any test runs.
    void SetUp() override { test::EnsureQtApp(); }

    // Generates the report of count test samples; returns the workbook the preview showed.
    const CWorkbook& Generate(int count) {
        // Errors and progress go into the fixture's vectors; the returned workbook belongs to the
        // previewer, so it lives as long as the fixture.
        CExcelGraph graph(TestContents(count), &m_previewer,
                          [this](const std::string& text) { m_errors.push_back(text); });
        EXPECT_TRUE(graph.Generate([this](int position) { m_positions.push_back(position); }));
        EXPECT_TRUE(m_errors.empty());
        EXPECT_EQ(m_previewer.m_nShown, 1);
        return *m_previewer.m_kept;
    }

    static std::string Range(const CCellRange& range) { return FormatRangeReference(range); }

    CKeepingPreviewer m_previewer;
    std::vector<std::string> m_errors;
    std::vector<int> m_positions;
};

TEST_F(ExcelGraphTest, FillsTheNamedCellsAsText) {
    const CWorkbook& book = Generate(3);
    const CWorksheet& data = *book.FindSheet("Plot Data");
    const CReportContents expected = TestContents(3);
    for (std::size_t i = 0; i < kReportCellNames.size(); ++i) {
        const auto target = book.FindName(kReportCellNames[i]);
        ASSERT_TRUE(target.has_value());
        const CCell* cell = data.Find(target->m_first);
        ASSERT_NE(cell, nullptr);
        // A name with empty expected text is only checked to point at a cell; its content is not
        // compared.
        if (expected.m_texts[i].empty()) {
            continue;
        }
        EXPECT_EQ(std::get<std::string>(cell->m_value), expected.m_texts[i]) << kReportCellNames[i];
    }
    const CWorksheet& plot = *book.FindSheet("Plot");
    // Plot is the sheet left active.
    EXPECT_EQ(&book.ActiveSheet(), &plot);
    EXPECT_EQ(book.DisplayText(plot, {38, 3}), "TEST RESULT = FAIL");
    EXPECT_EQ(book.DisplayText(plot, {9, 3}), "Dayton, OH 04540");
    EXPECT_EQ(book.DisplayText(plot, {40, 3}), "DATE AND TIME OF TEST: 12/04/2001 02:05PM");
    EXPECT_EQ(book.DisplayText(plot, {42, 3}), "BEGINNING BOTTLE PRESSURE = 2000.0");
    // Progress is reported in these eight steps, ending at 100.
    EXPECT_EQ(m_positions, (std::vector<int>{0, 20, 40, 60, 70, 80, 90, 100}));
}

TEST_F(ExcelGraphTest, SeriesFillTheirRowsAndChartsSpanExactlyThem) {
    struct Case {
        int count;
        int lastRow;
    };
    // Samples start at row 6, so the last row is 5 plus the count: 3 samples end at row 8, 25 at
    // row 30 and 1 at row 6.
    for (const Case c : {Case{3, 8}, Case{25, 30}, Case{1, 6}}) {
        m_previewer = CKeepingPreviewer();
        const CWorkbook& book = Generate(c.count);
        const CWorksheet& data = *book.FindSheet("Plot Data");
        const CReportContents expected = TestContents(c.count);
        for (int i = 0; i < c.count; ++i) {
            const int row = 6 + i;
            // m_list12k pairs go in columns 5 and 6, which the charts reference as E and F;
            // m_list25k pairs go in 8 and 9, referenced as H and I.
            EXPECT_EQ(std::get<double>(data.Find({row, 5})->m_value), expected.m_list12k[i].m_dX);
            EXPECT_EQ(std::get<double>(data.Find({row, 6})->m_value), expected.m_list12k[i].m_dY);
            EXPECT_EQ(std::get<double>(data.Find({row, 8})->m_value), expected.m_list25k[i].m_dX);
            EXPECT_EQ(std::get<double>(data.Find({row, 9})->m_value), expected.m_list25k[i].m_dY);
        }
        // The row right after the last sample is cleared in all four columns.
        const int after = c.lastRow + 1;
        for (const int col : {5, 6, 8, 9}) {
            EXPECT_TRUE(data.IsEmpty({after, col})) << c.count << " col " << col;
        }
        // The template's sample rows below the emptied one stay as they were.
        for (int row = after + 1; row <= 25; ++row) {
            EXPECT_FALSE(data.IsEmpty({row, 5})) << c.count << " row " << row;
            EXPECT_FALSE(data.IsEmpty({row, 9})) << c.count << " row " << row;
        }
        const CWorksheet& plot = *book.FindSheet("Plot");
        auto expectedRange = [&](const char* col) {
            const std::string first = std::string("'Plot Data'!$") + col + "$6";
            // A single sample gives a single-cell reference, $E$6, rather than a range of one
            // cell.
            return c.lastRow == 6 ? first : first + ":$" + col + "$" + std::to_string(c.lastRow);
        };
        EXPECT_EQ(Range(plot.m_charts[0].m_categories), expectedRange("E"));
        EXPECT_EQ(Range(plot.m_charts[0].m_values), expectedRange("F"));
        EXPECT_EQ(Range(plot.m_charts[1].m_categories), expectedRange("H"));
        EXPECT_EQ(Range(plot.m_charts[1].m_values), expectedRange("I"));
    }
}

TEST_F(ExcelGraphTest, RatioThatCannotBeComputedLeavesItsCellEmpty) {
    CReportContents contents = TestContents(2);
    // The second 12k ratio is NaN, so its Y cell F7 stays empty while its X in E7 is written, and
    // the chart still spans F6:F7.
    contents.m_list12k[1].m_dY = std::numeric_limits<double>::quiet_NaN();
    CExcelGraph graph(std::move(contents), &m_previewer,
                      [this](const std::string& text) { m_errors.push_back(text); });
    ASSERT_TRUE(graph.Generate());
    const CWorksheet& data = *m_previewer.m_kept->FindSheet("Plot Data");
    EXPECT_TRUE(data.IsEmpty({7, 6}));
    EXPECT_FALSE(data.IsEmpty({7, 5}));
    EXPECT_EQ(Range(m_previewer.m_kept->FindSheet("Plot")->m_charts[0].m_values),
              "'Plot Data'!$F$6:$F$7");
}

TEST_F(ExcelGraphTest, ValueAxisGrowsOnlyForTheChartWhoseRatioExceedsFive) {
    CReportContents contents = TestContents(25);
    // One 25k ratio of 6.95 raises that chart's maximum from 5 to 7, with a unit of 1 and a
    // minimum of 0, while the other chart keeps 5.
    contents.m_list25k[3].m_dY = 6.95;
    CExcelGraph graph(std::move(contents), &m_previewer,
                      [this](const std::string& text) { m_errors.push_back(text); });
    ASSERT_TRUE(graph.Generate());
    const CWorksheet& plot = *m_previewer.m_kept->FindSheet("Plot");
    ASSERT_EQ(plot.m_charts.size(), 2u);
    EXPECT_EQ(plot.m_charts[0].m_dValueMax, 5.0);  // ratios up to 1.96
    EXPECT_EQ(plot.m_charts[0].m_dMajorUnit, 1.0);
    EXPECT_EQ(plot.m_charts[1].m_dValueMax, 7.0);
    EXPECT_EQ(plot.m_charts[1].m_dMajorUnit, 1.0);
    EXPECT_EQ(plot.m_charts[1].m_dValueMin, 0.0);
}

TEST_F(ExcelGraphTest, TemporaryFileIsGoneAfterwards) {
    Generate(3);
    ASSERT_FALSE(m_previewer.m_strPath.empty());
    // The workbook was written to a temporary file whose name starts as shown, and it no longer
    // exists once Generate returns.
    EXPECT_EQ(std::filesystem::path(m_previewer.m_strPath).filename().string().substr(0, 3), "ull");
    EXPECT_FALSE(std::filesystem::exists(m_previewer.m_strPath));
}

TEST_F(ExcelGraphTest, FailureIsReportedOnceAndCleansUp) {
    // Showing the preview throws, and Generate returns false, passes the message to the sink once
    // and still removes the temporary file.
    m_previewer.m_then = [](const CWorkbook&) { throw CSheetException("The printer went away."); };
    CExcelGraph graph(TestContents(3), &m_previewer,
                      [this](const std::string& text) { m_errors.push_back(text); });
    EXPECT_FALSE(graph.Generate());
    EXPECT_EQ(m_errors, std::vector<std::string>{"The printer went away."});
    EXPECT_FALSE(std::filesystem::exists(m_previewer.m_strPath));
}

TEST_F(ExcelGraphTest, EmptySeriesFailsInPlainWords) {
    // Contents with no samples fail before anything is previewed.
    CExcelGraph graph(CReportContents{}, &m_previewer,
                      [this](const std::string& text) { m_errors.push_back(text); });
    EXPECT_FALSE(graph.Generate());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("holds no data"), std::string::npos);
    EXPECT_EQ(m_previewer.m_nShown, 0);
}

TEST_F(ExcelGraphTest, EngineVersionIsOurs) {
    std::string version;
    // The version reported is the sheet engine's own, and it is not empty.
    EXPECT_TRUE(CExcelGraph::GetExcelVersion(version));
    EXPECT_EQ(version, CSheetApplication::Version());
    EXPECT_FALSE(version.empty());
}

TEST_F(ExcelGraphTest, GenerateGraphUsesTheSheetsSelectionAndProgress) {
    test::CFakeReportSheet sheet;
    sheet.m_nSelectedRow = 2;
    // Row 2 is selected and its tank holds test and reference samples, so GenerateGraph reports
    // that tank, sets the progress text and ends at 100.
    sheet.m_tanks[2] = test::MakeTank({10, 20, 30, 40}, {25, 50});
    EXPECT_TRUE(GenerateGraph(sheet, m_previewer));
    EXPECT_EQ(sheet.m_strProgressText, "Generating graph");
    EXPECT_EQ(sheet.m_positions.back(), 100);
    const CWorkbook& book = *m_previewer.m_kept;
    EXPECT_EQ(book.DisplayText(*book.FindSheet("Plot"), {36, 3}), "12kHz DETECTION RATIO = 1.50");

    // The selected tank lost its data: no report.
    sheet.m_tanks[2].m_listTest.clear();
    m_previewer = CKeepingPreviewer();
    // Once the selected tank's tests are cleared, GenerateGraph returns false without showing a
    // preview.
    EXPECT_FALSE(GenerateGraph(sheet, m_previewer));
    EXPECT_EQ(m_previewer.m_nShown, 0);
}

}  // namespace
}  // namespace zv
