/*
 * Tests the samples CSV export. Single fields from CsvTextField and CsvNumberField are compared
 * with literal expected text. Whole tables from SamplesCsv are read back with a strict in-test
 * reader, which checks the header, the run names, sample numbers, values and labels from a
 * CVerizoTest configured through CEngineSettings. A comma-decimal locale fixture checks that the
 * output does not follow the process locale. ExportSamplesCsv runs against a job saved in a
 * scratch folder: it must replace an existing file on success, and it must refuse with a reason
 * while leaving the job's files alone.
 */
#include "job/samples_csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "job/companion_name.h"
#include "job/job_data.h"
#include "job/user_file.h"
#include "job_test_support.h"

namespace zv {
namespace {

using Table = std::vector<std::vector<std::string>>;

// A strict RFC 4180 reader: records end with CR LF, a quoted field doubles its quotes and may hold
// commas and line ends. Anything else (a bare LF, a quote inside an unquoted field, text after a
// closing quote) fails the test.
Table ParseCsv(const std::string& text) {
    Table table;
    std::vector<std::string> record;
    std::string field;
    std::size_t at = 0;
    // Pushes the field even when it is empty, so ",," gives an empty field and a comma before CR
    // LF gives a trailing empty one.
    const auto endField = [&] {
        record.push_back(field);
        field.clear();
    };
    while (at < text.size()) {
        // A quoted field is only seen when the quote is the field's first byte, because the
        // unquoted branch below consumes up to the next separator.
        if (text[at] == '"') {
            for (++at;; ++at) {
                if (at >= text.size()) {
                    ADD_FAILURE() << "unterminated quoted field";
                    return table;
                }
                if (text[at] == '"') {
                    // A doubled quote inside quotes yields one quote: the bytes "say ""hi""" read
                    // as say "hi".
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        field += '"';
                        ++at;
                        continue;
                    }
                    // Steps past the closing quote; whatever follows must be a comma or CR LF, or
                    // the check below fails.
                    ++at;
                    break;
                }
                field += text[at];
            }
        } else {
            // A bare LF also stops the field here and then fails the CR LF check, so LF-only
            // records are caught.
            while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
                EXPECT_NE(text[at], '"') << "a quote inside an unquoted field";
                field += text[at++];
            }
        }
        if (at < text.size() && text[at] == ',') {
            endField();
            ++at;
            continue;
        }
        // At the end of the text the compared substring is empty, so input whose last record lacks
        // CR LF also fails here.
        if (text.compare(at, 2, "\r\n") != 0) {
            ADD_FAILURE() << "a record does not end with CR LF at byte " << at;
            return table;
        }
        endField();
        // A record is only stored on CR LF, so empty input gives an empty table.
        table.push_back(std::move(record));
        record.clear();
        at += 2;
    }
    return table;
}

double ParseNumber(const std::string& text) {
    double value = std::numeric_limits<double>::quiet_NaN();
    // from_chars ignores the locale and must consume the whole text, so a comma decimal or
    // trailing text fails the expectation; on failure value stays NaN.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

CTankInfo MakeTank(const std::vector<CSample>& reference, const std::vector<CSample>& test) {
    // Stamped with time 0; only the two sample runs matter to these tests.
    CTankInfo tank(0);
    tank.m_listReference.assign(reference.begin(), reference.end());
    tank.m_listTest.assign(test.begin(), test.end());
    return tank;
}

// The process runs in a comma-decimal locale, as a German desktop session would.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The returned name is copied at once, because the next setlocale call may overwrite the
        // buffer it points into.
        m_strSaved = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it";
        // Both the C locale and the C++ global locale are switched, and each previous value is
        // kept for TearDown.
        m_saved = std::locale::global(std::locale("de_DE.UTF-8"));
    }
    void TearDown() override {
        std::locale::global(m_saved);
        std::setlocale(LC_ALL, m_strSaved.c_str());
    }

private:
    std::string m_strSaved;
    std::locale m_saved;
};

TEST(SamplesCsvField, QuotesOnlyWhatNeedsQuoting) {
    // Quoting happens only for a comma, a quote, CR or LF; spaces, an empty text and a semicolon
    // stay bare.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Tank 2", "Tank 2"},
        {" padded ", " padded "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"semi;colon", "semi;colon"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(CsvTextField(text), field) << text;
    }
}

TEST(SamplesCsvField, NeutralizesFormulasInTextsOnly) {
    // Only a leading =, +, - or @ gets an apostrophe, and quoting is applied after that, as the
    // hyperlink case shows.
    const std::pair<std::string, std::string> texts[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@cmd", "'@cmd"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"'=1", "'=1"},
    };
    for (const auto& [text, field] : texts) {
        EXPECT_EQ(CsvTextField(text), field) << text;
    }
    // Numbers use six fixed decimals and are never prefixed, even when negative; only -inf, not
    // being a number, is neutralized like text.
    const std::pair<double, std::string> numbers[] = {
        {-1.5, "-1.500000"},
        {0.0, "0.000000"},
        {-0.000001, "-0.000001"},
        {123456.25, "123456.250000"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        // No number for a spreadsheet: a text, and one starting with a minus.
        {-std::numeric_limits<double>::infinity(), "'-inf"},
    };
    for (const auto& [value, field] : numbers) {
        EXPECT_EQ(CsvNumberField(value), field) << value;
    }
}

TEST_F(CommaLocale, TextsAndNumbersReadBackAsWritten) {
    const std::vector<std::string> texts = {"plain",         "a,b", "\"quoted\"",
                                            "line\r\nbreak", "",    "=1+1"};
    std::string line;
    for (const std::string& text : texts) {
        // Fields are joined with commas, the first without a leading one.
        line += (line.empty() ? "" : ",") + CsvTextField(text);
    }
    const Table table = ParseCsv(line + "\r\n");
    ASSERT_EQ(table.size(), 1u);
    const std::vector<std::string> expected = {"plain",         "a,b", "\"quoted\"",
                                               "line\r\nbreak", "",    "'=1+1"};
    EXPECT_EQ(table[0], expected);

    // 0.000001 and 1234567.5 would fail ParseNumber if written with a comma decimal or digit
    // grouping.
    CTankInfo tank = MakeTank({{10.5, 20.25}, {11.125, 21.0}, {12.0, 22.5}},
                              {{-3.75, 1234567.5}, {0.000001, 30.0}});
    CVerizoTest engine;
    CEngineSettings{}.ApplyTo(engine);
    const std::string csv = SamplesCsv(tank, engine);
    const Table rows = ParseCsv(csv);
    // One header row plus three reference rows and two test rows.
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::string> header(std::begin(kSamplesCsvColumns),
                                          std::end(kSamplesCsvColumns));
    EXPECT_EQ(rows[0], header);
    const std::pair<const char*, const CSampleList*> runs[] = {{"Reference", &tank.m_listReference},
                                                               {"Test", &tank.m_listTest}};
    std::size_t row = 1;
    for (const auto& [run, samples] : runs) {
        // Numbering restarts at 1 for each run, reference rows first.
        int number = 0;
        for (const CSample& sample : *samples) {
            // Each row has six columns: run, number, the two band values and their two labels.
            ASSERT_EQ(rows[row].size(), 6u) << csv;
            EXPECT_EQ(rows[row][0], run);
            EXPECT_EQ(rows[row][1], std::to_string(++number));
            // Exact equality holds because each value here prints to six decimals that parse back
            // to the same double.
            EXPECT_EQ(ParseNumber(rows[row][2]), sample.m_dBand12k);
            EXPECT_EQ(ParseNumber(rows[row][3]), sample.m_dBand25k);
            ++row;
        }
    }
}

TEST(SamplesCsv, LabelsTheValuesAsTheCapturePagesDo) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CEngineSettings settings;  // Low 5, High 400, Leak 1.5
    CVerizoTest engine;
    settings.ApplyTo(engine);
    struct Case {
        const char* name;
        std::vector<CSample> reference;
        std::vector<CSample> test;
        std::vector<std::string> labels;  // both bands of every row, reference first
    };
    // Reference rows: 4.9 < 5 is LOW, 5.0 and 400.0 are OK, and 400.1 is HIGH. Test rows: 30 is
    // exactly 1.5 × 20 and stays OK, 30.01 and 451 (above 1.5 × 300 = 450) are LEAK, and 2 and 420
    // fall outside the limits. Without a reference, test rows get only LOW/HIGH/OK. NaN reads
    // NOISEY in the reference and LEAK in the test.
    const Case cases[] = {
        {"reference against low and high",
         {{4.9, 5.0}, {400.0, 400.1}},
         {},
         {"LOW", "OK", "OK", "HIGH"}},
        // Three reference values: the level is the second smallest, 20 and 300.
        {"test against the reference level",
         {{10, 100}, {20, 300}, {30, 500}},
         {{30, 300}, {30.01, 451}, {2, 420}},
         {"OK", "OK", "OK", "OK", "OK", "HIGH", "OK", "OK", "LEAK", "LEAK", "LOW", "HIGH"}},
        {"test without a reference", {}, {{2, 500}, {50, 50}}, {"LOW", "HIGH", "OK", "OK"}},
        {"no number is never OK",
         {{nan, 10}, {10, 20}, {10, 30}},
         {{nan, nan}},
         {"NOISEY", "OK", "OK", "OK", "OK", "OK", "LEAK", "LEAK"}},
    };
    for (const Case& c : cases) {
        const Table rows = ParseCsv(SamplesCsv(MakeTank(c.reference, c.test), engine));
        std::vector<std::string> labels;
        for (std::size_t row = 1; row < rows.size(); ++row) {
            // at() throws on a short row rather than reading past it.
            labels.push_back(rows[row].at(4));
            labels.push_back(rows[row].at(5));
        }
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

// Saves a job so that its user file and companion files exist on disk for the refusal cases below.
class ExportSamplesCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        m_strJob = m_dir / "Smith.usr";
        CJobData job;
        // Only tank index 1 gets samples; tank index 0 stays empty for the "no samples" case.
        m_tanks[1] = MakeTank({{10, 20}}, {{30, 40}});
        testing::CaptureReporter reporter;
        ASSERT_TRUE(SaveUserFile(m_strJob, job, m_tanks, reporter));
    }

    testing::ScratchFolder m_dir;
    std::string m_strJob;
    CTankArray m_tanks;
};

TEST_F(ExportSamplesCsvTest, WritesTheTableReplacingAnOldFile) {
    const std::string path = m_dir / "Smith-tank2.csv";
    testing::WriteWhole(path, "old");
    // An empty reason means success; the existing "old" content must be replaced by the same table
    // SamplesCsv gives with default settings.
    EXPECT_EQ(ExportSamplesCsv(m_tanks[1], CEngineSettings{}, JobFiles(m_strJob), path), "");
    CVerizoTest engine;
    CEngineSettings{}.ApplyTo(engine);
    EXPECT_EQ(testing::ReadWhole(path), SamplesCsv(m_tanks[1], engine));
}

TEST_F(ExportSamplesCsvTest, RefusesWithAReasonAndLeavesFilesAlone) {
    CEngineSettings unusable;
    // A count of zero is what makes these settings refused.
    unusable.m_nCount = 0;
    const std::string ul = m_dir / "Smith.ul2";
    // Snapshots to prove afterwards that no refusal touched the job's files.
    const std::string ulBefore = testing::ReadWhole(ul);
    const std::string jobBefore = testing::ReadWhole(m_strJob);
    struct Case {
        const char* name;
        const CTankInfo* tank;
        const CEngineSettings* settings;
        std::string path;
        std::string start;  // how the reason begins
    };
    const CEngineSettings usable;
    const Case cases[] = {
        {"no samples", &m_tanks[0], &usable, m_dir / "empty.csv",
         "This tank holds no samples to export."},
        {"unusable settings", &m_tanks[1], &unusable, m_dir / "bad.csv",
         "These settings would make every measurement fail"},
        {"the user file", &m_tanks[1], &usable, m_strJob, m_strJob + " is a file of the job"},
        {"a companion file", &m_tanks[1], &usable, ul, ul + " is a file of the job"},
        {"a missing folder", &m_tanks[1], &usable, m_dir / "none/t.csv", m_dir / "none/t.csv"},
        {"a folder", &m_tanks[1], &usable, m_dir.Path(), ""},
    };
    for (const Case& c : cases) {
        const std::string reason = ExportSamplesCsv(*c.tank, *c.settings, JobFiles(m_strJob), c.path);
        EXPECT_FALSE(reason.empty()) << c.name;
        // rfind at position 0 returns 0 only when the reason begins with the expected start.
        EXPECT_EQ(reason.rfind(c.start, 0), 0u) << c.name << ": " << reason;
    }
    // The refused exports must not have created their target files.
    EXPECT_FALSE(testing::Exists(m_dir / "empty.csv"));
    EXPECT_FALSE(testing::Exists(m_dir / "bad.csv"));
    EXPECT_EQ(testing::ReadWhole(ul), ulBefore);
    EXPECT_EQ(testing::ReadWhole(m_strJob), jobBefore);
}

}  // namespace
}  // namespace zv
