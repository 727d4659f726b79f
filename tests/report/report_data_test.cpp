/*
 * Tests for the report layer, which turns one tank's stored reference and test runs plus the job's
 * texts into what the report and record pages show. The pure builders come first: the reference
 * baseline, axis and tick choice, PDF and report-number naming, text decoding, and the record's
 * figures and leak marks. Then come the sheet-facing entry points, which read through a fake sheet
 * whose selected row maps to a tank through its row-to-tank table. CanGenerateGraph only answers
 * whether a graph can be made and why not. PrepareReport stores the pages before it returns the
 * selected tank's report, and returns nothing when any step fails. Many cases set the C library's
 * numeric locale and restore it afterwards, so tests sharing the process must not rely on it while
 * those cases run.
 */
#include "report/report_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>

#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "fake_report_sheet.h"
#include "job/band_ratios.h"
#include "report/cell_address.h"
#include "report/chart_axis.h"
#include "report/report_text.h"

namespace zv {
namespace {

using test::CFakeReportSheet;
using test::MakeTank;

// The baseline sorts one band's reference values and drops a single lowest and a single highest
// before averaging. For example, 10, 10, 30, 40, 40 loses one 10 and one 40, leaving 10, 30, 40
// with mean 80/3. Runs of one or two samples keep everything, and an empty run gives 0.
TEST(ReferenceBaselineTest, DropsOneSmallestAndOneLargest) {
    struct Case {
        std::vector<double> values;
        double expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 25.0},          // a plain mean of the middle two
        {{10, 10, 30, 40, 40}, 80.0 / 3},  // an extreme occurring twice is removed once
        {{7}, 7.0},                        // one sample: its own value
        {{10, 30}, 20.0},                  // two samples: their mean
        {{}, 0.0},
    };
    for (const Case& c : cases) {
        // Only the reference list matters here, so the test list passed to MakeTank is left empty.
        const CTankInfo tank = MakeTank(c.values, {});
        EXPECT_DOUBLE_EQ(ReferenceBaseline(tank.m_listReference, &CSample::m_dBand12k), c.expected);
    }
}

// Each sample holds two band values, and the member pointer chooses which one is averaged.
// Trimming 1, 2, 3 leaves 2, and trimming 100, 200, 300 leaves 200, so one band's values never
// leak into the other's mean.
TEST(ReferenceBaselineTest, BandsAreSeparate) {
    CTankInfo tank(0);
    tank.m_listReference = {{1, 100}, {2, 200}, {3, 300}};
    EXPECT_DOUBLE_EQ(ReferenceBaseline(tank.m_listReference, &CSample::m_dBand12k), 2.0);
    EXPECT_DOUBLE_EQ(ReferenceBaseline(tank.m_listReference, &CSample::m_dBand25k), 200.0);
}

// The axis stays at 0 to 5 with step 1 until the largest ratio passes 5. It then climbs to a round
// top with a step that keeps ten steps or fewer: 13.1 gives 14 by 2 (seven steps), 37 gives 40 by
// 5 (eight), and 4.2e6 gives 4.5e6 by 5e5 (nine). NaN, infinities, negatives and tiny values all
// fall back to the fixed axis.
TEST(RatioAxisTest, FixedUnlessARatioExceedsFiveThenRoundAboveTheLargest) {
    struct Case {
        double largest;
        double max;
        double unit;
    };
    const Case cases[] = {
        {0.0, 5, 1},
        {2.4, 5, 1},
        {5.0, 5, 1},
        {5.01, 6, 1},
        {6.95, 7, 1},
        {6.69, 7, 1},
        {9.2, 10, 1},
        {10.0, 10, 1},
        {13.1, 14, 2},
        {19.9, 20, 2},
        {37.0, 40, 5},
        {137.0, 140, 20},
        {4.2e6, 4.5e6, 5e5},
        {std::nan(""), 5, 1},
        {HUGE_VAL, 5, 1},
        // Ratios no round number above fits in a double: the axis stops at its largest.
        {1.7e308, kMostAxisRatio, 1e299},
        {kMostAxisRatio, kMostAxisRatio, 1e299},
        {-HUGE_VAL, 5, 1},
        {-7.0, 5, 1},
        {1e-300, 5, 1},
        {4.9e-324, 5, 1},
    };
    for (const Case& c : cases) {
        const CRatioAxis axis = RatioAxis(c.largest);
        // The largest ratio is streamed as the failure message, so a failing row names its own
        // input.
        EXPECT_DOUBLE_EQ(axis.m_dMax, c.max) << c.largest;
        EXPECT_DOUBLE_EQ(axis.m_dMajorUnit, c.unit) << c.largest;
        // Every axis must end at a finite top, even for inputs near the double's range where no
        // round number above fits.
        EXPECT_TRUE(std::isfinite(axis.m_dMax)) << c.largest;
        if (std::isfinite(c.largest)) {
            // The top covers the largest finite ratio, capped at kMostAxisRatio, so that no
            // plotted point falls off the axis.
            EXPECT_GE(axis.m_dMax, std::min(c.largest, kMostAxisRatio)) << c.largest;
        }
        // The step count is allowed a tiny tolerance above ten, because max/unit is a
        // floating-point division.
        EXPECT_LE(axis.m_dMax / axis.m_dMajorUnit, 10.0 + 1e-9) << c.largest;
    }
}

// What the outputs draw, whatever the chart holds: a finite axis with a sane number of steps.
TEST(DrawableAxisTest, KeepsWhatCanBeDrawnAndReplacesTheRest) {
    // Each row gives a raw min, max and unit, the axis DrawableAxis should return, and the number
    // of steps AxisSteps should count on it.
    struct Case {
        const char* name;
        double min, max, unit;
        CValueAxis drawn;
        int steps;
    };
    const double nan = std::nan("");
    // An unusable range (infinite, NaN, overflowing, reversed or empty) falls back to 0..5 by 1. A
    // bad unit on a good range is replaced: 0..5 gets 0.5 (ten steps), and 0..140 gets 20 (seven
    // steps). A unit wider than the range is kept and yields zero steps, meaning a single tick.
    const Case cases[] = {
        {"fixed", 0, 5, 1, {0, 5, 1}, 5},
        {"grown", 0, 140, 20, {0, 140, 20}, 7},
        {"largest", 0, kMostAxisRatio, 1e299, {0, kMostAxisRatio, 1e299}, 10},
        {"infinite top", 0, HUGE_VAL, 1, {0, 5, 1}, 5},
        {"no number", nan, 5, 1, {0, 5, 1}, 5},
        {"range overflows", -1e308, 1e308, 1e307, {0, 5, 1}, 5},
        {"upside down", 5, 0, 1, {0, 5, 1}, 5},
        {"empty", 3, 3, 1, {0, 5, 1}, 5},
        {"unit too small", 0, 5, 1e-300, {0, 5, 0.5}, 10},
        {"unit zero", 0, 140, 0, {0, 140, 20}, 7},
        {"unit negative", 0, 5, -1, {0, 5, 0.5}, 10},
        {"unit infinite", 0, 5, HUGE_VAL, {0, 5, 0.5}, 10},
        {"unit beyond the range", 0, 5, 8, {0, 5, 8}, 0},
        {"tiny range", 0, 4.9e-324, 1, {0, 4.9e-324, 1}, 0},
    };
    // Every case also checks the ticks themselves: one more tick than steps, each tick at a finite
    // value, and each label at most 16 characters.
    for (const Case& c : cases) {
        const CValueAxis axis = DrawableAxis(c.min, c.max, c.unit);
        EXPECT_EQ(axis.m_dMin, c.drawn.m_dMin) << c.name;
        EXPECT_EQ(axis.m_dMax, c.drawn.m_dMax) << c.name;
        EXPECT_DOUBLE_EQ(axis.m_dMajorUnit, c.drawn.m_dMajorUnit) << c.name;
        EXPECT_EQ(AxisSteps(axis), c.steps) << c.name;
        const std::vector<CAxisTick> ticks = AxisTicks(axis);
        ASSERT_EQ(ticks.size(), static_cast<std::size_t>(c.steps) + 1) << c.name;
        for (const CAxisTick& tick : ticks) {
            EXPECT_TRUE(std::isfinite(tick.m_dValue)) << c.name;
            EXPECT_LE(tick.m_strLabel.size(), 16u) << c.name;
        }
    }
    // A default CValueAxis is the fixed 0..5 by 1 axis, and its last label prints as "5".
    const CValueAxis fixed;
    EXPECT_EQ(AxisTicks(fixed).back().m_strLabel, "5");
    // The largest axis labels its top in exponent form, which keeps the label inside the
    // 16-character limit.
    EXPECT_EQ(AxisTicks({0, kMostAxisRatio, 1e299}).back().m_strLabel, "1e+300");
    // Off the top but still on the page's side of the plot; no number sits at the foot.
    EXPECT_EQ(PlottedValue(fixed, 1.7e308), 10.0);
    // On the 0..5 axis, a value far above the top plots at 10 and minus infinity plots at -5. NaN
    // plots at 0, and an in-range value plots unchanged.
    EXPECT_EQ(PlottedValue(fixed, -HUGE_VAL), -5.0);
    EXPECT_EQ(PlottedValue(fixed, nan), 0.0);
    EXPECT_EQ(PlottedValue(fixed, 3.5), 3.5);
}

// The time axis labels a readable number of samples at round times, at any run's length and
// delay.
TEST(CategoryTicksTest, ThinnedToRoundTimes) {
    // Each case builds the run's sample minutes with SampleMinute, asks CategoryTicks which
    // samples get a label and with how many decimals, and then checks the label of the second
    // labelled sample.
    struct Case {
        const char* name;
        std::size_t count;
        int delay;  // milliseconds
        int leastEvery;
        CCategoryTicks ticks;
        const char* secondLabel;  // of the second labelled sample
    };
    // Standard run: 20 samples 6000 ms apart are 0.1 minute apart, so every second sample is
    // labelled and the second label reads 0.2. At 1000 ms apart every third sample is labelled,
    // and index 3 is 3000 ms, which prints as 0.05 with two decimals. The longest run labels every
    // 10000th sample, so the label at index 10000 is minute 1000.
    const Case cases[] = {
        {"standard run", 20, 6000, 1, {2, 1}, "0.2"},
        {"short run", 5, 6000, 1, {1, 1}, "0.1"},
        {"one second apart", 20, 1000, 1, {3, 2}, "0.05"},
        {"a minute apart", 20, 60000, 1, {2, 0}, "2"},
        {"seven seconds apart", 20, 7000, 1, {6, 1}, "0.7"},
        {"no round time near", 20, 1234, 1, {2, 2}, "0.04"},
        {"labels wider than a sample", 20, 6000, 5, {5, 1}, "0.5"},
        {"the longest report", 100000, 6000, 1, {10000, 0}, "1000"},
        {"no delay", 20, 0, 1, {2, 1}, "0.0"},
        {"one sample", 1, 6000, 1, {1, 1}, nullptr},
        {"labels wider than the run", 3, 7000, 3, {3, 2}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<double> minutes;
        // Minutes come from SampleMinute, which is the same function the report uses to place each
        // test sample on the chart.
        for (std::size_t i = 0; i < c.count; ++i) {
            minutes.push_back(SampleMinute(i, c.delay));
        }
        // leastEvery is the smallest spacing the caller allows, for example when labels are wider
        // than one sample's slot; the chosen spacing never goes below it.
        const CCategoryTicks ticks = CategoryTicks(minutes, c.leastEvery);
        EXPECT_EQ(ticks.m_nEvery, c.ticks.m_nEvery) << c.name;
        EXPECT_EQ(ticks.m_nDecimals, c.ticks.m_nDecimals) << c.name;
        // Counts labels as indices 0, every, 2·every and so on up to count−1: 100000 samples every
        // 10000 give 11 labels. The count must stay within kMostCategoryLabels.
        EXPECT_LE((c.count - 1) / ticks.m_nEvery + 1, std::size_t(kMostCategoryLabels)) << c.name;
        // Runs with one labelled sample have no second label, so their cases pass nullptr and skip
        // this check.
        if (c.secondLabel != nullptr) {
            EXPECT_EQ(CategoryLabel(minutes[ticks.m_nEvery], ticks), c.secondLabel) << c.name;
        }
    }
    // An empty run still gets a spacing of 1, never 0, so callers can divide by it or step with
    // it.
    EXPECT_EQ(CategoryTicks({}).m_nEvery, 1);
}

// The PDF sits in the job file's folder and drops only the last extension, so a dotted name keeps
// its inner dots. The tank index counts from 0 but the file name counts from 1 (index 3 gives
// tank4). A name with no extension just gets the suffix, and an empty job path gives an empty
// path.
TEST(ReportPdfPathTest, JobNameAndTankBesideTheJob) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"/home/op/jobs/smith.usr", 0, "/home/op/jobs/smith-tank1.pdf"},
        {"/home/op/jobs/smith.usr", 3, "/home/op/jobs/smith-tank4.pdf"},
        {"jobs/acme.fuel.usr", 1, "jobs/acme.fuel-tank2.pdf"},
        {"smith.usr", 1, "smith-tank2.pdf"},
        {"/smith", 2, "/smith-tank3.pdf"},
        {"", 0, ""},
    };
    for (const auto& [userFile, tank, expected] : cases) {
        EXPECT_EQ(ReportPdfPath(userFile, tank), expected) << userFile;
    }
}

// The 12 kHz reference 10, 20, 30, 40 trims to a baseline of 25. The test values 25 and 50 give
// ratios 1 and 2 at minutes 0 and 0.1, and their mean prints as 1.50 with two decimals.
TEST(BuildReportContentsTest, WorkedExample) {
    CTankInfo tank(0);
    tank.m_listReference = {{10, 1}, {20, 2}, {30, 3}, {40, 4}};
    tank.m_listTest = {{25, 5}, {50, 10}};
    // An empty job and default engine settings are enough, because only the tank's samples feed
    // the chart points and ratio texts.
    const CReportContents report = BuildReportContents(CJobData{}, tank, CEngineSettings{});
    ASSERT_EQ(report.m_list12k.size(), 2u);
    EXPECT_DOUBLE_EQ(report.m_list12k[0].m_dX, 0.0);
    EXPECT_DOUBLE_EQ(report.m_list12k[0].m_dY, 1.0);
    EXPECT_DOUBLE_EQ(report.m_list12k[1].m_dX, 0.1);
    EXPECT_DOUBLE_EQ(report.m_list12k[1].m_dY, 2.0);
    EXPECT_EQ(report.m_texts[kTest12KHzRatio], "1.50");
    // 25 kHz baseline (4 - 1 - 4 + 2 + 3) / 2 = 2.5; ratios 2 and 4.
    EXPECT_DOUBLE_EQ(report.m_list25k[1].m_dY, 4.0);
    // The mean of the 25 kHz ratios 2 and 4 is 3, printed as 3.00.
    EXPECT_EQ(report.m_texts[kTest25KHzRatio], "3.00");
}

// Each test sample is charted at the minute it was taken: the run's own delay apart, 0.1 minute
// for a run stored before the delay was kept.
TEST(BuildReportContentsTest, EachSampleAtItsOwnMinute) {
    // delay is the run's stored interval in milliseconds; nullopt stands for a tank saved without
    // one.
    struct Case {
        std::optional<int> delay;
        double last;  // the minute of the twentieth sample
    };
    const Case cases[] = {
        {std::nullopt, 1.9}, {6000, 1.9}, {1000, 19.0 / 60}, {60000, 19.0}, {0, 0.0},
    };
    // Each case gives one reference sample and twenty test samples, and changes only the stored
    // delay.
    for (const Case& c : cases) {
        CTankInfo tank = MakeTank({1}, std::vector<double>(20, 1.0));
        tank.m_nTestDelay = c.delay;
        const CReportContents report = BuildReportContents(CJobData{}, tank, CEngineSettings{});
        ASSERT_EQ(report.m_list12k.size(), 20u);
        for (std::size_t i = 0; i < 20; ++i) {
            // Mirrors the report's fallback: a run with no stored delay is placed at 6000 ms
            // intervals, which is 0.1 minute.
            const int delay = c.delay.value_or(6000);
            // Exact equality, not a tolerance: the chart's X must come from the same i·delay/60000
            // computation, so positions match the axis labels bit for bit.
            EXPECT_EQ(report.m_list12k[i].m_dX, i * delay / 60000.0) << delay << " " << i;
            // Both bands share the time axis, so a sample sits at the same minute in each series.
            EXPECT_EQ(report.m_list25k[i].m_dX, report.m_list12k[i].m_dX);
        }
        EXPECT_DOUBLE_EQ(report.m_list12k.back().m_dX, c.last) << c.delay.value_or(-1);
    }
    // Round minutes are the round numbers, as the axis labels them.
    EXPECT_EQ(SampleMinute(3, 6000), 0.3);
    // Even far into the longest run, index 99999 gives exactly the double written 9999.9 and no
    // nearby value, so labels never show rounding noise.
    EXPECT_EQ(SampleMinute(99999, 6000), 9999.9);
}

TEST(BuildReportContentsTest, CellTextsFromJobAndTank) {
    CJobData job;
    job.m_strCustName = "Acme Fuel";
    job.m_strCustAddress = "1 Depot Rd";
    job.m_strCustCity = "Dayton";
    job.m_strCustState = "OH";
    job.m_strCustZip = "45402";
    // A complete reference and test run of steady values: GOOD, whatever word the file carried.
    CTankInfo tank = MakeTank(std::vector<double>(11, 5), std::vector<double>(20, 5));
    tank.m_strDescription = "North diesel";
    tank.m_dBeginBottlePressure = 2000;
    tank.m_dEndBottlePressure = 1987.25;
    tank.m_dBeginTankPressure = 3.04;
    tank.m_dEndTankPressure = 2.96;
    // A stored result code that the verdict must ignore; the expected text below is GOOD
    // regardless.
    tank.m_nTestResult = 1;
    tank.m_strTestDate = "12/04/01";
    tank.m_strTestTime = "02:05PM";
    // Numbers keep their decimal point whatever the user's locale.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it";
    const CReportContents report = BuildReportContents(job, tank, CEngineSettings{});
    // Restored straight after the build, so later tests format under the C locale again.
    std::setlocale(LC_NUMERIC, "C");
    // Field order follows the report's text slots. Pressures get one decimal: 1987.25 prints as
    // 1987.2, and 3.04 and 2.96 both print as 3.0. The two-digit year is widened to four, and
    // steady values give ratios of 1.00.
    const std::array<std::string, 15> expected = {
        "Acme Fuel",    "1 Depot Rd", "Dayton",  "OH",   "45402",
        "North diesel", "2000.0",     "1987.2",  "3.0",  "3.0",
        "GOOD",         "12/04/2001", "02:05PM", "1.00", "1.00"};
    EXPECT_EQ(report.m_texts, expected);
}

// The word printed is the one the stored values give, never the one a file carried.
TEST(BuildReportContentsTest, TheVerdictComesFromTheStoredValues) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        CTankInfo tank;
        const char* word;
        const char* date;
        const char* ratio12k;
    };
    const std::vector<double> reference(11, 20);
    // Every reference value is 20. A test value of 90 gives ratio 4.50 and FAIL. NaN test values
    // give INPUT-FAILED with a reason in place of the ratio. All-zero test values give
    // INPUT-FAILED with ratio 0.00. Five test samples are too few, which makes the run INCOMPLETE
    // with no date. A NaN in the reference, or a one-sample reference, makes the verdict UNKNOWN
    // and blanks the date.
    const Case cases[] = {
        {"every test value a leak", MakeTank(reference, std::vector<double>(20, 90)), "FAIL",
         "12/04/2001", "4.50"},
        {"every test value no number", MakeTank(reference, std::vector<double>(20, kNaN)),
         "INPUT-FAILED", "12/04/2001", "NOT COMPUTED: TEST VALUE NOT A NUMBER"},
        {"a dead test input", MakeTank(reference, std::vector<double>(20, 0)), "INPUT-FAILED",
         "12/04/2001", "0.00"},
        {"a test run cut short", MakeTank(reference, std::vector<double>(5, 20)), "INCOMPLETE", "",
         "1.00"},
        {"a reference value no number",
         MakeTank({20, 20, 20, 20, 20, kNaN, 20, 20, 20, 20, 20}, std::vector<double>(20, 20)),
         "UNKNOWN", "", "NOT COMPUTED: REFERENCE VALUE NOT A NUMBER"},
        {"no complete reference", MakeTank({1}, std::vector<double>(20, 1)), "UNKNOWN", "", "1.00"},
    };
    // Each case is taken by value, so the stored result and date below can be set on a copy of the
    // const table's tank.
    for (Case c : cases) {
        // The stored verdict is planted as GOOD, so any other expected word proves the verdict is
        // recomputed.
        c.tank.m_nTestResult = kResultGood;
        c.tank.m_strTestDate = "12/04/01";  // printed with four digits
        const CReportContents report = BuildReportContents(CJobData{}, c.tank, CEngineSettings{});
        EXPECT_EQ(report.m_texts[kTestResult], c.word) << c.name;
        EXPECT_EQ(report.m_texts[kTestDate], c.date) << c.name;
        EXPECT_EQ(report.m_texts[kTest12KHzRatio], c.ratio12k) << c.name;
        // The record page must print the same verdict word and date as the report page.
        const CRecordContents record =
            BuildRecordContents(CJobData{}, 0, c.tank, CEngineSettings{}, "1");
        EXPECT_EQ(record.m_fields[kRecTestResult], c.word) << c.name;
        EXPECT_EQ(record.m_fields[kRecTestDate], c.date) << c.name;
    }
}

// Job texts come as UTF-8 or in the old Windows code page, with whatever bytes were typed.
TEST(ReportTextTest, DecodesReplacesAndCuts) {
    // kReplacementChar is the text that stands in for characters the report cannot show.
    const std::string replaced(kReplacementChar);
    struct Case {
        const char* name;
        std::string raw;
        std::string shown;
    };
    // A string that is valid UTF-8 throughout is kept byte for byte. One invalid byte anywhere
    // makes the whole string decode as Windows-1252, including bytes that would have been valid
    // UTF-8. Surrogates, overlong forms and truncated sequences count as invalid. Control
    // characters other than tab, CR and LF, noncharacters, and bytes undefined in that code page
    // each become one replacement. Length is counted in characters: a text over
    // kMaxReportTextChars is cut to three fewer characters plus "...".
    const Case cases[] = {
        {"plain", "Acme Fuel", "Acme Fuel"},
        {"utf8 kept", "Caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x9B\xA2",
         "Caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x9B\xA2"},
        {"latin1 byte", "Caf\xE9", "Caf\xC3\xA9"},
        {"cp1252 quotes and euro", "\x93Hi\x94 \x80", "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x82\xAC"},
        {"one bad byte decodes all as cp1252", "\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
        {"cp1252 undefined byte",
         "A\x81"
         "B",
         "A" + replaced + "B"},
        {"control characters",
         std::string("A\x01"
                     "B\x1F"
                     "C\0D",
                     7),
         "A" + replaced + "B" + replaced + "C" + replaced + "D"},
        {"tab and line breaks stay", "A\tB\r\nC", "A\tB\r\nC"},
        {"noncharacters",
         "A\xEF\xBF\xBE"
         "B\xEF\xBF\xBF",
         "A" + replaced + "B" + replaced},
        {"utf8 surrogate is no utf8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"overlong is no utf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"truncated sequence", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        {"at the limit", std::string(kMaxReportTextChars, 'W'),
         std::string(kMaxReportTextChars, 'W')},
        {"over the limit", std::string(40000, 'W'),
         std::string(kMaxReportTextChars - 3, 'W') + "..."},
        {"cut between characters, not bytes",
         [] {
             // kMaxReportTextChars + 1 two-byte characters make a text that is over the limit in
             // characters. Cutting by bytes would split a character in half.
             std::string text;
             for (std::size_t i = 0; i < kMaxReportTextChars + 1; ++i) {
                 text += "\xC3\xA9";
             }
             return text;
         }(),
         [] {
             std::string text;
             for (std::size_t i = 0; i < kMaxReportTextChars - 3; ++i) {
                 text += "\xC3\xA9";
             }
             return text + "...";
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportText(c.raw), c.shown) << c.name;
    }
}

TEST(ReportTextTest, BothPagesShowTheJobTextsDecoded) {
    CJobData job;
    // The name is not valid UTF-8, so it goes through the code-page decoding.
    job.m_strCustName = "Caf\xE9 Fuel";
    job.m_strCustAddress = std::string(40000, 'W');
    // The city is valid UTF-8 and the state is not. The record joins them into one line below, and
    // each keeps its own decoding, so fields must be decoded one at a time before they are joined.
    job.m_strCustCity =
        "Montr\xC3\xA9"
        "al";  // the parts of one line may differ in encoding
    job.m_strCustState = "Qu\xE9";
    job.m_strOperator = "Pat\x07";
    CTankInfo tank = MakeTank({10, 20, 30}, {20});
    tank.m_strDescription = "\x93North\x94";
    const CReportContents report = BuildReportContents(job, tank, CEngineSettings{});
    EXPECT_EQ(report.m_texts[kCustomerName], "Caf\xC3\xA9 Fuel");
    // An all-ASCII text of 40000 bytes is cut to exactly the limit: kMaxReportTextChars − 3
    // characters plus "...".
    EXPECT_EQ(report.m_texts[kCustomerAddress].size(), kMaxReportTextChars);
    EXPECT_EQ(report.m_texts[kCustomerState], "Qu\xC3\xA9");
    EXPECT_EQ(report.m_texts[kTankDescription], "\xE2\x80\x9CNorth\xE2\x80\x9D");
    // The record page gets the same decoding, replacement and cutting as the report page.
    const CRecordContents record = BuildRecordContents(job, 0, tank, CEngineSettings{}, "1");
    EXPECT_EQ(record.m_fields[kRecCustName], "Caf\xC3\xA9 Fuel");
    EXPECT_EQ(record.m_fields[kRecCustAddress], report.m_texts[kCustomerAddress]);
    EXPECT_EQ(record.m_fields[kRecCustCityLine],
              "Montr\xC3\xA9"
              "al, Qu\xC3\xA9");
    EXPECT_EQ(record.m_fields[kRecOperator], "Pat" + std::string(kReplacementChar));
    EXPECT_EQ(record.m_fields[kRecDescription], "\xE2\x80\x9CNorth\xE2\x80\x9D");
}

TEST(BuildReportContentsTest, HugeRatiosHaveAMeanAndAShortText) {
    // Each ratio is finite; their sum is not.
    const CReportContents huge =
        BuildReportContents(CJobData{}, MakeTank({1e-300}, {1.7e8, 1.7e8}), CEngineSettings{});
    EXPECT_TRUE(std::isfinite(huge.m_list12k[0].m_dY));
    EXPECT_EQ(huge.m_texts[kTest12KHzRatio], "1.7e+308");
    // A negative one-sample baseline of -2 with a test value of 3 gives -1.5, printed with its
    // sign as -1.50.
    const CReportContents negative =
        BuildReportContents(CJobData{}, MakeTank({-2}, {3}), CEngineSettings{});
    EXPECT_EQ(negative.m_texts[kTest12KHzRatio], "-1.50");
}

TEST(BuildReportContentsTest, ZeroBaselineSaysSoInsteadOfInfinity) {
    // The 12 kHz reference is all zero, and the 25 kHz reference averages 2. The 25 kHz ratios 3/2
    // and 4/2 average 1.75.
    CTankInfo tank(0);
    tank.m_listReference = {{0, 2}, {0, 2}, {0, 2}};
    tank.m_listTest = {{3, 3}, {4, 4}};
    const CReportContents report = BuildReportContents(CJobData{}, tank, CEngineSettings{});
    EXPECT_EQ(report.m_texts[kTest12KHzRatio], "NOT COMPUTED: ZERO REFERENCE");
    EXPECT_EQ(report.m_texts[kTest25KHzRatio], "1.75");
    // Points with no ratio keep their minute but take NaN as Y. That leaves a gap in the series
    // instead of an infinite value.
    for (const CDataPoint& point : report.m_list12k) {
        EXPECT_TRUE(std::isnan(point.m_dY));
        EXPECT_TRUE(std::isfinite(point.m_dX));
    }
}

// One parameter row: reference and test values for the tank under the selected row, the expected
// answer, and the exact text CanGenerateGraph should write.
struct AvailabilityCase {
    const char* name;
    std::vector<double> reference;
    std::vector<double> test;
    bool expectedOk;
    const char* expectedText;
};

class CanGenerateGraphTest : public ::testing::TestWithParam<AvailabilityCase> {};

TEST_P(CanGenerateGraphTest, TextAndAnswer) {
    const AvailabilityCase& c = GetParam();
    CFakeReportSheet sheet;
    // The data is placed at tank 2 but row 1 is selected. The case only passes if the row is
    // looked up through m_rowTanks rather than used as a tank index.
    sheet.m_tanks[2] = MakeTank(c.reference, c.test);
    sheet.m_nSelectedRow = 1;
    sheet.m_rowTanks = {0, 2, 1, 3};  // the row's item data names the tank
    const std::string version = "1.4.0";
    std::string text;
    // The version string is passed by pointer, and it appears in the success text.
    EXPECT_EQ(CanGenerateGraph(sheet, &version, &text), c.expectedOk);
    EXPECT_EQ(text, c.expectedText);
    // Called again without a text pointer; the answer must not depend on whether a message is
    // wanted.
    EXPECT_EQ(CanGenerateGraph(sheet, &version, nullptr), c.expectedOk);
}

// A graph needs both a reference run and a test run, and a tank with only one of them gets the
// same no-data message as an empty tank.
INSTANTIATE_TEST_SUITE_P(
    Tanks, CanGenerateGraphTest,
    ::testing::Values(
        AvailabilityCase{"NoData", {}, {}, false, "There is no data available to be graphed."},
        AvailabilityCase{
            "ReferenceOnly", {1, 2}, {}, false, "There is no data available to be graphed."},
        AvailabilityCase{"TestOnly", {}, {1}, false, "There is no data available to be graphed."},
        AvailabilityCase{"Both", {1}, {1}, true, "Using the Zevodu report engine version 1.4.0."}),
    [](const auto& info) { return std::string(info.param.name); });

// A null version pointer stands for the engine being absent. It is reported before any check of
// the tank, even though the tank here has data.
TEST(CanGenerateGraphStateTest, EngineMissingWinsOverEverything) {
    CFakeReportSheet sheet;
    sheet.m_tanks[0] = MakeTank({1}, {1});
    std::string text;
    EXPECT_FALSE(CanGenerateGraph(sheet, nullptr, &text));
    EXPECT_EQ(text,
              "The Zevodu report engine must be installed on this computer in order to generate a "
              "graph.");
}

TEST(CanGenerateGraphStateTest, StillInitializing) {
    CFakeReportSheet sheet;
    // The sheet claims not to be ready. The tank's data is present, so only the readiness check
    // can be what refuses.
    sheet.m_bReady = false;
    sheet.m_tanks[0] = MakeTank({1}, {1});
    const std::string version = "1";
    std::string text;
    EXPECT_FALSE(CanGenerateGraph(sheet, &version, &text));
    EXPECT_EQ(text, "The application is still initializing.");
}

TEST(CanGenerateGraphStateTest, NoSelectionMeansTheFirstTank) {
    CFakeReportSheet sheet;
    // Row -1 means nothing is selected, which makes CanGenerateGraph fall back to the first tank.
    // PrepareReport instead refuses the same case, as StopsEarly shows below.
    sheet.m_nSelectedRow = -1;
    sheet.m_tanks[0] = MakeTank({1}, {1});
    const std::string version = "1";
    EXPECT_TRUE(CanGenerateGraph(sheet, &version, nullptr));
}

TEST(PrepareReportTest, StoresThePagesThenReportsTheSelectedTank) {
    CFakeReportSheet sheet;
    sheet.m_nSelectedRow = 3;
    // Row 3 maps to tank 0, where the data sits. m_stored records which tanks' pages were written,
    // and it must hold only that tank.
    sheet.m_rowTanks = {3, 2, 1, 0};
    sheet.m_tanks[0] = MakeTank({10, 20, 30, 40}, {25, 50});
    const auto report = PrepareReport(sheet);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(sheet.m_stored, std::vector<int>{0});
    // Same samples as the worked example, so the selected tank's report shows the 1.50 ratio.
    EXPECT_EQ(report->m_texts[kTest12KHzRatio], "1.50");
}

TEST(PrepareReportTest, TheRecordStatesTheThresholdsTheSettingsHold) {
    CFakeReportSheet sheet;
    sheet.m_nSelectedRow = 1;
    sheet.m_tanks[1] = MakeTank({10, 20, 30}, {25, 50});
    // The profile overrides Leak (given as text) and Max (given as an integer) in the
    // Test-Threshold section. Low is left at its default, which the record prints as 5.
    sheet.m_profile.Text("Test-Threshold", "Leak", "2.25").Int("Test-Threshold", "Max", 7);
    const auto report = PrepareReport(sheet);
    ASSERT_TRUE(report.has_value() && report->m_record.has_value());
    const auto& fields = report->m_record->m_fields;
    // Row 1 with no row table falls on tank index 1, which the record prints counting from 1 as
    // tank 2.
    EXPECT_EQ(fields[kRecTankNumber], "2");
    EXPECT_EQ(fields[kRecLeak], "2.25");
    EXPECT_EQ(fields[kRecMax], "7");
    EXPECT_EQ(fields[kRecLow], "5");
    EXPECT_EQ(fields[kRecVersion], ProgramVersion());
    EXPECT_FALSE(ProgramVersion().empty());
    // No run was resampled, so the resampling note stays empty.
    EXPECT_EQ(fields[kRecResampled], "");
    // Level 20, limit 45: 50 is beyond it, 25 is not.
    ASSERT_EQ(report->m_record->m_test.size(), 2u);
    EXPECT_FALSE(report->m_record->m_test[0].m_bLeak12k);
    EXPECT_TRUE(report->m_record->m_test[1].m_bLeak12k);
}

TEST(PrepareReportTest, StopsEarly) {
    struct Case {
        const char* name;
        int row;
        bool storeAccepts;
        bool data;
    };
    // Each case breaks one thing and expects no report: row -1, a row past the table, a sheet that
    // refuses to store a page, or a selected tank with no data.
    const Case cases[] = {
        {"no selection", -1, true, true},
        {"row out of range", 4, true, true},
        {"a page refused", 0, false, true},
        {"the tank lost its data", 0, true, false},
    };
    for (const Case& c : cases) {
        CFakeReportSheet sheet;
        sheet.m_nSelectedRow = c.row;
        sheet.m_bStoreAccepts = c.storeAccepts;
        if (c.data) {
            sheet.m_tanks[0] = MakeTank({1}, {1});
        }
        EXPECT_FALSE(PrepareReport(sheet).has_value()) << c.name;
    }
}

TEST(CellAddressTest, ParsesAndFormats) {
    // CCellPos takes the row first, then the column. AZ is 26 + 26 = 52, and dollar signs are
    // accepted.
    EXPECT_EQ(ParseCellAddress("C3"), (CCellPos{3, 3}));
    EXPECT_EQ(ParseCellAddress("$AZ$48"), (CCellPos{48, 52}));
    EXPECT_FALSE(ParseCellAddress("3C").has_value());
    // Row 0 and a row number too large to hold are both rejected rather than wrapped around.
    EXPECT_FALSE(ParseCellAddress("C0").has_value());
    EXPECT_FALSE(ParseCellAddress("C99999999999").has_value());
    // A leading '=' and a quoted sheet name are accepted. Formatting writes the reference back
    // with absolute markers and without the '='.
    const auto range = ParseRangeReference("='Plot Data'!$E$6:$E$25");
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->m_strSheet, "Plot Data");
    EXPECT_EQ(range->m_first, (CCellPos{6, 5}));
    EXPECT_EQ(range->m_last, (CCellPos{25, 5}));
    EXPECT_EQ(FormatRangeReference(*range), "'Plot Data'!$E$6:$E$25");
    // A range whose last row is above its first is rejected.
    EXPECT_FALSE(ParseRangeReference("E25:E6").has_value());
    // R1C1 form converts to A1: column 8 becomes H.
    const auto r1c1 = ParseR1C1Reference("='Plot Data'!R6C8:R30C8");
    ASSERT_TRUE(r1c1.has_value());
    EXPECT_EQ(FormatRangeReference(*r1c1), "'Plot Data'!$H$6:$H$30");
    // The macro's reference for an empty column names no last row.
    EXPECT_FALSE(ParseR1C1Reference("='Plot Data'!R6C5:RC5").has_value());
    EXPECT_EQ(ColumnLetters(26), "Z");
    EXPECT_EQ(ColumnLetters(27), "AA");
    // Letters count in base 26 with no zero digit: 27 is AA, and 80 is 3·26 + 2, which gives CB.
    EXPECT_EQ(ColumnLetters(80), "CB");
}

TEST(BuildRecordContentsTest, FieldsComeFromTheJobAndTheTankAndEmptyOnesStayBlank) {
    CJobData job;
    job.m_strCustName = "Acme Fuel";
    job.m_strCustCity = "Dayton";
    job.m_strCustState = "OH";
    job.m_strCustZip = "45402";
    job.m_strContState = "OH";
    job.m_strSiteCity = "Fairborn";
    job.m_strSiteZip = "45324";
    job.m_strContPhone = "937-555-0199";
    job.m_strOperator = "Pat Smith";
    job.m_strCertification = "UT-4711";
    job.m_strExpiration = "06/30/27";
    CTankInfo tank = MakeTank({10, 20, 30, 40}, {25, 50});
    tank.m_strDescription = "T2 Diesel";
    tank.m_strTestDate = "12/04/01";
    tank.m_strTestTime = "02:05PM";
    tank.m_dBeginBottlePressure = 2000;
    tank.m_dEndTankPressure = 2.95;
    // Numbers keep their decimal point whatever the user's locale.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // The record is built for tank index 3 and stamped with version 1.2.3.
    const CRecordContents record = BuildRecordContents(job, 3, tank, CEngineSettings{}, "1.2.3");
    std::setlocale(LC_NUMERIC, "C");
    // City lines join city, state and zip, leaving out missing parts and their separators. A state
    // alone prints by itself; city and zip print as "city, zip". Missing fields print blank. The
    // expiration date gains its century. Pressures print with one decimal and " psi", and an unset
    // end-bottle pressure prints 0.0. The default thresholds are printed as they stand. The level
    // is the second lowest of 10, 20, 30, 40, printed with four decimals.
    const std::pair<ERecordField, const char*> cases[] = {
        {kRecCustName, "Acme Fuel"},
        {kRecCustAddress, ""},
        {kRecCustCityLine, "Dayton, OH 45402"},
        {kRecContCityLine, "OH"},
        {kRecSiteCityLine, "Fairborn, 45324"},
        {kRecContName, ""},
        {kRecContPhone, "937-555-0199"},
        {kRecOperator, "Pat Smith"},
        {kRecCertification, "UT-4711"},
        {kRecExpiration, "06/30/2027"},
        {kRecTankNumber, "4"},
        {kRecDescription, "T2 Diesel"},
        // Two test samples of twenty: a run cut short, which has no date of its own.
        {kRecTestDate, ""},
        {kRecTestTime, ""},
        {kRecTestResult, "INCOMPLETE"},
        {kRecRatio12k, "1.50"},
        {kRecBeginBottle, "2000.0 psi"},
        {kRecEndBottle, "0.0 psi"},
        {kRecEndTank, "3.0 psi"},
        {kRecLeak, "1.5"},
        {kRecMax, "5"},
        {kRecLow, "5"},
        {kRecHigh, "400"},
        {kRecVar, "3"},
        {kRecReferencePoints, "11"},
        {kRecLevel12k, "20.0000"},
        {kRecVersion, "1.2.3"},
    };
    for (const auto& [field, expected] : cases) {
        EXPECT_EQ(record.m_fields[field], expected) << field;
    }
    // Reference rows keep their 1-based sample number and both band values.
    ASSERT_EQ(record.m_reference.size(), 4u);
    EXPECT_EQ(record.m_reference[3].m_nNumber, 4);
    EXPECT_EQ(record.m_reference[3].m_dBand25k, 40.0);
}

TEST(PrepareReportTest, TheRecordSaysWhichRunsWereResampled) {
    struct Case {
        // Each run's resampling, if any, is given as its source and target rates.
        std::optional<CResampledRun> reference, test;
        const char* said;
    };
    // A resampled reference and a resampled test each get a sentence, in that order, joined by a
    // space.
    const Case cases[] = {
        {CResampledRun{58824, 60000}, std::nullopt,
         "Reference readings resampled from 58824 Hz to 60000 Hz."},
        {std::nullopt, CResampledRun{96000, 62500},
         "Test readings resampled from 96000 Hz to 62500 Hz."},
        {CResampledRun{96000, 62500}, CResampledRun{96000, 62500},
         "Reference readings resampled from 96000 Hz to 62500 Hz. Test readings resampled from "
         "96000 Hz to 62500 Hz."},
    };
    for (const Case& c : cases) {
        CFakeReportSheet sheet;
        sheet.m_nSelectedRow = 0;
        sheet.m_tanks[0] = MakeTank({10, 20, 30}, {25, 50});
        sheet.m_tanks[0].m_referenceResampled = c.reference;
        sheet.m_tanks[0].m_testResampled = c.test;
        const auto report = PrepareReport(sheet);
        ASSERT_TRUE(report.has_value() && report->m_record.has_value());
        EXPECT_EQ(report->m_record->m_fields[kRecResampled], c.said);
    }
}

// A band is named for a frequency; the record says which ones it sums with the settings.
TEST(PrepareReportTest, TheRecordNamesTheFrequenciesOfEachBand) {
    struct Case {
        const char* name;
        testing::FakeProfile profile;
        const char* band12k;
    };
    // The defaults give fixed edge texts. The second case changes the rate, block count and 12 kHz
    // bin index and width together, and only the 12 kHz text changes; the 25 kHz edges stay at
    // their default text.
    const Case cases[] = {
        {"the defaults", {}, "11688 to 14130 Hz"},
        {"a narrow 12.5 kHz band at twice the rate and block",
         testing::FakeProfile{}
             .Int("Input", "Rate", 125000)
             .Int("Test", "Count", 2048)
             .Int("Test-12KHz", "Index", 200)
             .Int("Test-12KHz", "Width", 10),
         "12177 to 12787 Hz"},
    };
    for (const Case& c : cases) {
        CFakeReportSheet sheet;
        sheet.m_nSelectedRow = 0;
        sheet.m_tanks[0] = MakeTank({10, 20, 30}, {25, 50});
        sheet.m_profile = c.profile;
        const auto report = PrepareReport(sheet);
        ASSERT_TRUE(report.has_value() && report->m_record.has_value()) << c.name;
        EXPECT_EQ(report->m_record->m_fields[kRecBandEdges12k], c.band12k) << c.name;
        EXPECT_EQ(report->m_record->m_fields[kRecBandEdges25k], "23407 to 25848 Hz") << c.name;
    }
}

// The record names the bands each run summed as the run kept them, not as the settings place
// them when it is printed; a run stored before they were kept takes the settings as they are.
TEST(PrepareReportTest, TheRecordNamesTheBandsTheRunsWereTakenWith) {
    // Both bands sit at bin 256 and bin 512, each 55 wide, in a 1024-point block at 48000 Hz. The
    // "wider" copy changes only the 12 kHz band's width, to 80.
    CRunBands atFortyEight;
    atFortyEight.m_bins = {CBandBins{256, 55}, CBandBins{512, 55}};
    atFortyEight.m_nCount = 1024;
    atFortyEight.m_nRate = 48000;
    CRunBands wider = atFortyEight;
    wider.m_bins[0].m_nWidth = 80;
    struct Case {
        const char* name;
        std::optional<CRunBands> reference;
        std::optional<CRunBands> test;
        std::string band12k;
        std::string band25k;
    };
    // When both runs kept the same bands, their edges are printed. When the reference kept
    // different ones, its edges are added in parentheses. A reference with no stored bands takes
    // the current settings, which here have the 12 kHz index moved to 190, so it shows as a
    // different reference run.
    const Case cases[] = {
        {"neither kept: the settings", std::nullopt, std::nullopt, "11688 to 14130 Hz",
         "23407 to 25848 Hz"},
        {"both kept alike", atFortyEight, atFortyEight, "11977 to 14555 Hz", "23977 to 26555 Hz"},
        {"the reference elsewhere", wider, atFortyEight,
         "11977 to 14555 Hz (reference run: 11977 to 15727 Hz)", "23977 to 26555 Hz"},
        {"only the test kept", std::nullopt, atFortyEight,
         "11977 to 14555 Hz (reference run: 11566 to 14008 Hz)",
         "23977 to 26555 Hz (reference run: 23407 to 25848 Hz)"},
    };
    for (const Case& c : cases) {
        CFakeReportSheet sheet;
        sheet.m_nSelectedRow = 0;
        sheet.m_tanks[0] = MakeTank({10, 20, 30}, {25, 50});
        sheet.m_tanks[0].m_referenceBands = c.reference;
        sheet.m_tanks[0].m_testBands = c.test;
        // Settings changed since: they must not stand in for a run that kept its bands.
        sheet.m_profile = testing::FakeProfile{}.Int("Test-12KHz", "Index", 190);
        // With no stored bands the current settings are used, so they are reset to defaults to
        // match the default edge texts.
        if (!c.reference && !c.test) {
            sheet.m_profile = testing::FakeProfile{};
        }
        const auto report = PrepareReport(sheet);
        ASSERT_TRUE(report.has_value() && report->m_record.has_value()) << c.name;
        EXPECT_EQ(report->m_record->m_fields[kRecBandEdges12k], c.band12k) << c.name;
        EXPECT_EQ(report->m_record->m_fields[kRecBandEdges25k], c.band25k) << c.name;
    }
}

TEST(BuildRecordContentsTest, ReferenceStatusComesFromTheStoredValuesNeverMadeUp) {
    struct Case {
        const char* name;
        std::vector<double> reference;
        int kept;
        const char* expected;
    };
    // Eleven steady values at 20 print OK even though the kept status says HIGH. Values below Low
    // print LOW, and values above High print HIGH. A reference of three samples is too short to
    // judge, and an empty one is blank as well.
    const Case cases[] = {
        {"steady, whatever status was kept", std::vector<double>(11, 20), kStatusHigh, "OK"},
        {"below Low", std::vector<double>(11, 1), -1, "LOW"},
        {"above High", std::vector<double>(11, 900), kStatusOk, "HIGH"},
        {"cut short", {10, 20, 30}, kStatusOk, ""},
        {"no reference", {}, -1, ""},
    };
    for (const Case& c : cases) {
        CTankInfo tank = MakeTank(c.reference, {25});
        tank.m_nReferenceStatus = c.kept;
        const CRecordContents record =
            BuildRecordContents(CJobData{}, 0, tank, CEngineSettings{}, "1");
        EXPECT_EQ(record.m_fields[kRecReferenceStatus], c.expected) << c.name;
    }
    // Thresholds that cannot be used (High below Low) must not vouch for a loaded reference.
    CEngineSettings unusable;
    // The default High becomes half the default Low, so no value can lie between them.
    unusable.m_dHigh = unusable.m_dLow / 2;
    const CRecordContents record = BuildRecordContents(
        CJobData{}, 0, MakeTank(std::vector<double>(11, 20), {25}), unusable, "1");
    EXPECT_EQ(record.m_fields[kRecReferenceStatus], "");
    // The same unusable settings also leave the Leak threshold unprinted.
    EXPECT_EQ(record.m_fields[kRecLeak], "");
}

// The record prints the thresholds that judged the test, and says when it cannot.
TEST(BuildRecordContentsTest, ThresholdsPrintedAreThoseThatJudgedTheTest) {
    // The level is 20, and every test value is 35.
    CTankInfo tank = MakeTank(std::vector<double>(11, 20), std::vector<double>(20, 35));
    CEngineSettings inForce;
    inForce.m_dLeak = 1.5;  // 35 passes 1.5 x 20: FAIL with the thresholds in force
    CRecordContents record = BuildRecordContents(CJobData{}, 0, tank, inForce, "1");
    EXPECT_EQ(record.m_fields[kRecTestResult], "FAIL");
    EXPECT_EQ(record.m_fields[kRecLeak], "1.5");
    // With no thresholds stored on the tank, the record judges with the current settings and
    // labels them as the settings at printing.
    EXPECT_EQ(record.m_nThresholdsHeading, kIdsRecordThresholdsAtPrinting);
    EXPECT_TRUE(record.m_test[0].m_bLeak12k);

    CJudgementThresholds judged;
    judged.m_dLeak = 2.0;
    // Thresholds saved with the test take priority. A Leak of 2 puts the limit at 40, so 35 passes
    // and the verdict is GOOD. The heading then drops its "at printing" wording.
    tank.m_judgedWith = judged;
    // A Leak of 0 would make the current settings unusable. The judgement must not be touched by
    // them, because the test carries its own thresholds.
    inForce.m_dLeak = 0;  // settings that could not judge, changed after the test
    record = BuildRecordContents(CJobData{}, 0, tank, inForce, "1");
    EXPECT_EQ(record.m_fields[kRecTestResult], "GOOD");
    EXPECT_EQ(record.m_fields[kRecLeak], "2");
    EXPECT_EQ(record.m_nThresholdsHeading, kIdsRecordThresholds);
    EXPECT_FALSE(record.m_test[0].m_bLeak12k);
}

TEST(BuildRecordContentsTest, LeakMarksFollowTheLimitTheVerdictUses) {
    // Level: the second lowest of three or more reference values (20), else the lowest.
    CTankInfo tank = MakeTank({40, 20, 10}, {30, 30.5, std::nan(""), 10});
    // Marks are coded as 1 for the 12 kHz band plus 2 for the 25 kHz band. Raising the first
    // sample's 25 kHz value to 1000 makes that band mark on its own.
    tank.m_listTest[0].m_dBand25k = 1000;
    const auto leaks = [](const CRecordContents& record) {
        std::vector<int> marks;
        for (const CRecordSample& sample : record.m_test) {
            marks.push_back(sample.m_bLeak12k + 2 * sample.m_bLeak25k);
        }
        return marks;
    };
    CEngineSettings settings;
    const CRecordContents record = BuildRecordContents(CJobData{}, 0, tank, settings, "1");
    // 30 equals 1.5 x 20 and is no leak; a value that is no number counts as one, as in the
    // verdict; reference samples are never marked.
    EXPECT_EQ(leaks(record), (std::vector<int>{2, 3, 3, 0}));
    for (const CRecordSample& sample : record.m_reference) {
        EXPECT_FALSE(sample.m_bLeak12k || sample.m_bLeak25k);
    }
    // A Leak of 2.0 moves the limit to 40, so 30.5 loses its marks. The NaN sample is still marked
    // in both bands.
    settings.m_dLeak = 2.0;
    EXPECT_EQ(leaks(BuildRecordContents(CJobData{}, 0, tank, settings, "1")),
              (std::vector<int>{2, 0, 3, 0}));

    // With no reference there is no level or limit, so even a test value of 1000 gets no mark.
    const CTankInfo unreferenced = MakeTank({}, {1000});
    EXPECT_EQ(leaks(BuildRecordContents(CJobData{}, 0, unreferenced, CEngineSettings{}, "1")),
              (std::vector<int>{0}));
}

// Test values that would all print "150.7500" against a limit of 150.7500015: each mark must
// follow from the printed figures, so the band is printed with the decimals that decide it.
TEST(BuildRecordContentsTest, LeakMarksFollowFromThePrintedFigures) {
    // Ten test values sit just below the limit and ten just above, a millionth apart.
    std::vector<double> test(10, 150.750001);
    test.insert(test.end(), 10, 150.750002);
    // With four reference values, the level is the second lowest, 150.7500015. A Leak of 1.0 makes
    // that value the limit too.
    CTankInfo tank = MakeTank({150.0, 150.7500015, 151.0, 152.0}, test);
    // The other band is apart at four decimals and stays at them.
    for (CSample& sample : tank.m_listTest) {
        sample.m_dBand25k = 100.0;
    }
    // A single 25 kHz value of 300 stands out at four decimals, so that band keeps
    // kLeastRecordDecimals.
    tank.m_listTest[0].m_dBand25k = 300.0;
    CEngineSettings settings;
    settings.m_dLeak = 1.0;
    settings.m_nReferencePoints = 4;
    const CRecordContents record = BuildRecordContents(CJobData{}, 0, tank, settings, "1");
    EXPECT_EQ(record.m_fields[kRecTestResult], "FAIL");
    // Six decimals decide: 150.750001 is not above the limit printed 150.750001, 150.750002 is.
    EXPECT_EQ(record.m_nDecimals[0], 6);
    EXPECT_EQ(record.m_nDecimals[1], kLeastRecordDecimals);
    EXPECT_EQ(record.m_fields[kRecLeakLimit12k], "150.750001");
    EXPECT_EQ(record.m_fields[kRecLevel12k], "150.750001");
    int marked = 0;
    // Each mark is redone from text: the value printed with the band's decimals is compared with
    // the printed limit, which is how a reader of the page would check it.
    for (const CRecordSample& row : record.m_test) {
        const std::string value = RecordValueText(row.m_dBand12k, record.m_nDecimals[0]);
        EXPECT_EQ(row.m_bLeak12k,
                  CompareRecordFigures(value, record.m_fields[kRecLeakLimit12k]) > 0)
            << value;
        marked += row.m_bLeak12k ? 1 : 0;
    }
    // Exactly the ten values at 150.750002 are marked.
    EXPECT_EQ(marked, 10);
    // The rule a reader redoes the marks by is on the page.
    EXPECT_NE(LoadString(kIdsRecordLeakRule).find("decide every mark"), std::string::npos);
}

TEST(RecordDecimalsTest, TheFewestThatDecideEveryMark) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> values;
        double limit;
        int decimals;
    };
    // Four decimals is the floor. Decimals are added until every printed value falls on the same
    // side of the printed limit as the true value does: 150.7500015 against 150.750001 needs 7. A
    // gap of a single double step needs kExactRecordFigures. NaN values decide nothing, and a NaN
    // or infinite limit leaves the floor in place.
    const Case cases[] = {
        {"apart at four decimals", {30.0, 31.5, 29.0}, 30.25, 4},
        {"at the limit is no mark", {30.0, 30.0}, 30.0, 4},
        {"a millionth apart", {150.750001, 150.750002}, 150.7500015, 6},
        {"half a millionth apart", {150.7500015, 150.750002}, 150.750001, 7},
        {"the nearest marked value decides", {150.76, 150.75000001, 150.7}, 150.75, 8},
        {"one step of a double above", {std::nextafter(150.75, 200.0)}, 150.75, kExactRecordFigures},
        {"none marked", {1.0, 2.0}, 3.0, 4},
        {"no number decides nothing", {nan, 30.00001}, 30.0, 5},
        {"infinite values print as such", {inf, -inf}, 30.0, 4},
        {"a limit that is no number", {30.00001}, nan, 4},
        {"an infinite limit", {1e300}, inf, 4},
        {"negative figures", {-2.00001, -1.0}, -2.00002, 5},
        {"no values", {}, 3.0, 4},
    };
    for (const Case& c : cases) {
        const int decimals = RecordDecimals(c.values, c.limit);
        EXPECT_EQ(decimals, c.decimals) << c.name;
        const std::string limit = RecordValueText(c.limit, decimals);
        for (const double value : c.values) {
            // The comparison is skipped for NaN values and limits, because a printed NaN is an
            // empty text.
            if (!std::isnan(value) && !std::isnan(c.limit)) {
                // The comparison of printed figures must agree with IsLeakValue at a leak factor
                // of 1, because the limit passed in is already the leak limit.
                EXPECT_EQ(CompareRecordFigures(RecordValueText(value, decimals), limit) > 0,
                          IsLeakValue(value, c.limit, 1.0))
                    << c.name << " " << value;
            }
        }
    }
}

TEST(RecordDecimalsTest, FiguresCompareAsTheNumbersTheyWrite) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Figures compare by the numbers they write, not as strings. Leading zeros, trailing zeros,
    // exponent form and the sign of zero do not matter, infinities sort at the ends, and an empty
    // figure compares equal to anything.
    const Case cases[] = {
        {"150.7500", "150.7500", 0},   {"150.7500020", "150.7500015", 1},
        {"9.5000", "10.2500", -1},     {"-0.0000", "0.0000", 0},
        {"-2.0000", "-10.0000", 1},    {"-0.0001", "0.0000", -1},
        {"007.5", "7.50", 0},          {"150.75000000000003", "150.75", 1},
        {"2e-05", "0.00002", 0},       {"1e+300", "inf", -1},
        {"-inf", "-1e+300", -1},       {"", "3.0000", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareRecordFigures(c.a, c.b), c.order) << c.a << " " << c.b;
        // Every pair is also checked swapped, so the order must be antisymmetric.
        EXPECT_EQ(CompareRecordFigures(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
    EXPECT_EQ(RecordValueText(150.7500015, 4), "150.7500");
    EXPECT_EQ(RecordValueText(150.7500015, kExactRecordFigures), "150.7500015");
    // NaN prints as nothing and infinity prints as inf. With kExactRecordFigures the value is
    // written in full instead of at four decimals.
    EXPECT_EQ(RecordValueText(std::numeric_limits<double>::quiet_NaN(), 4), "");
    EXPECT_EQ(RecordValueText(-std::numeric_limits<double>::infinity(), 4), "-inf");
}

TEST(FourDigitYearDateTest, StoredDatesGetTheirCenturyOtherTextsStayAsTheyAre) {
    // Only month/day/two-digit-year dates that name a real calendar day gain a century: 00 to 68
    // give 2000 to 2068, and 69 to 99 give 1969 to 1999. A Feb 29 outside a leap year, a 31st of
    // April, month 13, a zero day or month, another separator, an extra space, or a year that is
    // already four digits are all returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"12/04/01", "12/04/2001"},
        {"06/30/27", "06/30/2027"},
        {"01/01/68", "01/01/2068"},  // the last year of the pivot's 2000s
        {"01/01/69", "01/01/1969"},  // and the first of its 1900s
        {"12/31/99", "12/31/1999"},
        {"01/01/00", "01/01/2000"},
        {"6/3/27", "6/3/2027"},      // typed by hand with one-digit month and day
        {"02/29/00", "02/29/2000"},  // 2000 is a leap year
        {"02/29/01", "02/29/01"},
        {"02/29/69", "02/29/69"},
        {"04/31/01", "04/31/01"},
        {"13/01/01", "13/01/01"},
        {"00/10/01", "00/10/01"},
        {"12/00/01", "12/00/01"},
        {"12/04/2001", "12/04/2001"},
        {"12/04/1", "12/04/1"},
        {"123/04/01", "123/04/01"},
        {"12-04-01", "12-04-01"},
        {"12/04/01 ", "12/04/01 "},
        {"Dec 2027", "Dec 2027"},
        {"", ""},
    };
    for (const auto& [stored, printed] : cases) {
        EXPECT_EQ(FourDigitYearDate(stored), printed) << stored;
    }
}

// A tank with a complete, OK reference and a complete test: its report states its date.
CTankInfo JudgedTank() {
    // Test values of 21 against a steady reference of 20 give ratio 1.05, which makes a complete,
    // judged run.
    return MakeTank(std::vector<double>(11, 20.0), std::vector<double>(20, 21.0));
}

TEST(ReportNumberTest, JobTankDateAndTimeOfTheTest) {
    struct Case {
        const char* userFile;
        int tank;
        const char* date;
        const char* time;
        const char* expected;
    };
    const std::string longName(100, 'n');
    const std::string longFile = "/jobs/" + longName + ".usr";
    const std::string longExpected = std::string(40, 'n') + "-T1-20011204-1405";
    // The job name drops its last extension and any folders. Each run of other characters becomes
    // one underscore: a space-ampersand-space becomes "_", and a two-byte character becomes "_".
    // Long names are cut to 40 characters, and a missing or empty name becomes UNSAVED. The tank
    // counts from 1, and the date and time become YYYYMMDD and 24-hour HHMM, so 12:00AM gives 0000
    // and 12:30PM gives 1230.
    const Case cases[] = {
        {"/srv/jobs/acme.usr", 1, "12/04/01", "02:05PM", "acme-T2-20011204-1405"},
        {"/srv/jobs/acme.usr", 0, "01/31/69", "12:00AM", "acme-T1-19690131-0000"},
        {"/srv/jobs/acme.usr", 3, "02/29/00", "12:30PM", "acme-T4-20000229-1230"},
        {"acme.usr", 2, "12/04/01", "11:59am", "acme-T3-20011204-1159"},
        {"jobs/Smith & Sons.v2.usr", 0, "12/04/01", "02:05PM", "Smith_Sons.v2-T1-20011204-1405"},
        {"/jobs/M\xc3\xbcller-Nord_1", 0, "12/04/01", "02:05PM", "M_ller-Nord_1-T1-20011204-1405"},
        {"", 0, "12/04/01", "02:05PM", "UNSAVED-T1-20011204-1405"},
        {"/jobs/.usr", 0, "12/04/01", "02:05PM", "UNSAVED-T1-20011204-1405"},
        // What is no stored date or time is kept, cleaned like the job's name.
        {"/jobs/acme.usr", 0, "2001-12-04", "14:05", "acme-T1-2001-12-04-14_05"},
        {"/jobs/acme.usr", 0, "13/45/01", "13:05PM", "acme-T1-13_45_01-13_05PM"},
        {"/jobs/acme.usr", 0, "", "", "acme-T1-NODATE-NOTIME"},
        {"/jobs/acme.usr", 0, "//", " ", "acme-T1-_-_"},
        {longFile.c_str(), 0, "12/04/01", "02:05PM", longExpected.c_str()},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh judged tank and sets only the stored date and time.
        CTankInfo tank = JudgedTank();
        tank.m_strTestDate = c.date;
        tank.m_strTestTime = c.time;
        EXPECT_EQ(ReportNumber(c.userFile, c.tank, tank, CEngineSettings{}), c.expected)
            << c.userFile << " " << c.date;
    }
}

// The report of a tank whose test was cut short, or never run, states no date: nor does its
// number, whatever date a discarded run left in the record.
TEST(ReportNumberTest, NoDateWhereTheReportStatesNone) {
    CTankInfo cut = JudgedTank();
    // Five test samples fall short of the twenty a complete run has.
    cut.m_listTest.resize(5);
    CTankInfo untested = JudgedTank();
    untested.m_listTest.clear();
    // A stale date and time are planted on both tanks; neither may reach the number.
    for (CTankInfo* tank : {&cut, &untested}) {
        tank->m_strTestDate = "07/04/11";
        tank->m_strTestTime = "02:05PM";
        EXPECT_FALSE(ReportStatesTestDate(*tank, CEngineSettings{}));
        EXPECT_EQ(ReportNumber("/jobs/J.usr", 2, *tank, CEngineSettings{}), "J-T3-NODATE-NOTIME");
    }
    // The report page agrees with the number: the date is blank and the verdict is INCOMPLETE.
    const CReportContents report = BuildReportContents(CJobData{}, cut, CEngineSettings{});
    EXPECT_EQ(report.m_texts[kTestDate], "");
    EXPECT_EQ(report.m_texts[kTestResult], "INCOMPLETE");
}

// A reader with a calculator redoes every figure of the record from what the record prints: the
// sample tables (four decimals), the thresholds and the other figures, following the labels.
TEST(BuildRecordContentsTest, EveryFigureCanBeRedoneFromWhatTheRecordPrints) {
    struct Case {
        const char* name;
        CSampleList reference;
        CSampleList test;
        double leak;
        const char* referenceLabel;
        const char* levelLabel;
    };
    CSampleList eleven;
    CSampleList twenty;
    // The multipliers 7 and 5 step through the residues mod 11 in a scrambled order. Index 3 is
    // lifted by 9 in the 12 kHz band and index 8 is lowered by 7.5 in the 25 kHz band, so the two
    // ends lie far from the middle.
    for (int i = 0; i < 11; ++i) {
        // Spread out, with the extremes far from the middle: a trimmed mean, the second lowest
        // value and the plain mean all differ.
        eleven.push_back({20.0 + (i * 7 % 11) * 0.4137 + (i == 3 ? 9.0 : 0.0),
                          40.0 + (i * 5 % 11) * 1.0391 - (i == 8 ? 7.5 : 0.0)});
    }
    for (int i = 0; i < 20; ++i) {
        // Every fourth test sample, starting at index 1, is lifted by 40.123 in the 25 kHz band,
        // which makes those samples leak.
        twenty.push_back({110.0 + (i * 3 % 20) * 1.117, 41.0 + (i % 4 == 1 ? 40.123 : 0.0)});
    }
    // The reference mean drops one lowest and one highest only when there are three or more
    // samples. The level is the second lowest value from three samples up, and the lowest below
    // that. The labels spell out which rule applied for each sample count.
    const Case cases[] = {
        {"a leaking tank, standard run", eleven, twenty, 1.5,
         "Reference mean: the mean of the 11 reference samples less one lowest and one highest",
         "second lowest reference value"},
        {"three reference samples",
         {{22.24, 10.5}, {21.13, 11.75}, {24.0, 9.99}},
         {{23.5, 10.0}, {33.3333, 12.5}, {26.0001, 21.5}},
         2.0,
         "Reference mean: the mean of the 3 reference samples less one lowest and one highest",
         "second lowest reference value"},
        {"two reference samples",
         {{10.0, 30.0}, {13.0, 31.0}},
         {{11.0, 20.0}, {19.0, 50.0}},
         1.5,
         "Reference mean: the mean of the 2 reference samples",
         "the lowest reference value"},
        {"one reference sample",
         {{12.3456, 7.0}},
         {{12.0, 3.0}, {30.0, 11.0}, {13.0, 7.5}},
         1.25,
         "Reference mean: the value of the one reference sample",
         "the lowest reference value"},
    };
    // Rounds a value as the sample tables print it, with four decimals, and reads it back as a
    // number.
    const auto printed = [](double value) { return std::stod(FormatC("%.4f", value)); };
    for (const Case& c : cases) {
        CTankInfo tank(0);
        tank.m_listReference = c.reference;
        tank.m_listTest = c.test;
        CEngineSettings settings;
        settings.m_dLeak = c.leak;
        const CRecordContents record = BuildRecordContents(CJobData{}, 0, tank, settings, "1");
        const auto& f = record.m_fields;
        EXPECT_EQ(f[kRecReferenceMeanLabel], c.referenceLabel) << c.name;
        // Only the part of each label that names the rule is checked; the rest of the wording is
        // left free.
        EXPECT_NE(f[kRecLevelLabel].find(c.levelLabel), std::string::npos) << c.name;
        EXPECT_NE(f[kRecTestMeanLabel].find("all " + std::to_string(c.test.size()) + " test"),
                  std::string::npos)
            << c.name;
        EXPECT_NE(f[kRecRatioLabel].find("test mean / reference mean"), std::string::npos);
        const std::string leak = f[kRecLeak];
        EXPECT_NE(f[kRecLeakLimitLabel].find("Leak " + leak + " x LEAK level"), std::string::npos)
            << c.name;

        // Member pointers let one loop run the same checks on the 12 kHz and 25 kHz bands.
        struct Band {
            double CSample::*value;
            double CRecordSample::*row;
            bool CRecordSample::*mark;
            ERecordField testMean, referenceMean, ratio, level, limit;
        };
        const Band bands[] = {
            {&CSample::m_dBand12k, &CRecordSample::m_dBand12k, &CRecordSample::m_bLeak12k,
             kRecTestMean12k, kRecReferenceMean12k, kRecRatio12k, kRecLevel12k, kRecLeakLimit12k},
            {&CSample::m_dBand25k, &CRecordSample::m_dBand25k, &CRecordSample::m_bLeak25k,
             kRecTestMean25k, kRecReferenceMean25k, kRecRatio25k, kRecLevel25k, kRecLeakLimit25k},
        };
        for (const Band& band : bands) {
            std::vector<double> referenceValues;
            for (const CRecordSample& row : record.m_reference) {
                referenceValues.push_back(printed(row.*band.row));
            }
            std::vector<double> testValues;
            for (const CRecordSample& row : record.m_test) {
                testValues.push_back(printed(row.*band.row));
            }
            // Sorted so that trimming and the second-lowest pick can be done by position.
            std::sort(referenceValues.begin(), referenceValues.end());
            const double testMean = std::stod(f[band.testMean]);
            const double referenceMean = std::stod(f[band.referenceMean]);
            const double ratio = std::stod(f[band.ratio]);
            const double level = std::stod(f[band.level]);
            const double limit = std::stod(f[band.limit]);

            const double redoneTestMean =
                std::accumulate(testValues.begin(), testValues.end(), 0.0) / testValues.size();
            // The means are redone from printed table values. They may differ from the record's
            // figures by the four-decimal rounding, hence the 1e-4 tolerance.
            EXPECT_NEAR(testMean, redoneTestMean, 1e-4) << c.name;
            std::vector<double> averaged = referenceValues;
            // Matches the trimming rule: drop one from each end only when more than two values
            // remain.
            if (averaged.size() > 2) {
                averaged = {referenceValues.begin() + 1, referenceValues.end() - 1};
            }
            EXPECT_NEAR(referenceMean,
                        std::accumulate(averaged.begin(), averaged.end(), 0.0) / averaged.size(),
                        1e-4)
                << c.name;
            // The ratio prints with two decimals, so it may be off by up to half a hundredth; 1e-6
            // covers floating-point noise.
            EXPECT_NEAR(ratio, testMean / referenceMean, 0.005 + 1e-6) << c.name;
            // The level must be exactly the printed table value of the sample it names, not a
            // rounded recomputation.
            EXPECT_EQ(f[band.level],
                      FormatC("%.4f", referenceValues[referenceValues.size() >= 3 ? 1 : 0]))
                << c.name;
            EXPECT_NEAR(limit, std::stod(leak) * level, 1e-4) << c.name;
            for (std::size_t i = 0; i < testValues.size(); ++i) {
                // Each mark must equal the comparison a reader makes between the printed value and
                // the printed limit.
                EXPECT_EQ(record.m_test[i].*band.mark, testValues[i] > limit) << c.name << " " << i;
            }
        }
    }
}

TEST(BuildRecordContentsTest, FiguresThatCannotBeFormedStayBlank) {
    // No reference: no level, no limit, and a ratio that says why it is missing.
    const CRecordContents record =
        BuildRecordContents(CJobData{}, 0, MakeTank({}, {3, 5}), CEngineSettings{}, "1");
    EXPECT_EQ(record.m_fields[kRecTestMean12k], "4.0000");
    EXPECT_EQ(record.m_fields[kRecReferenceMean12k], "0.0000");
    EXPECT_EQ(record.m_fields[kRecRatio12k], "NOT COMPUTED: ZERO REFERENCE");
    EXPECT_EQ(record.m_fields[kRecLevel12k], "");
    EXPECT_EQ(record.m_fields[kRecLeakLimit12k], "");
    EXPECT_EQ(record.m_fields[kRecReferenceMeanLabel],
              "Reference mean: none, there is no reference sample");
    // One test sample is its own mean.
    EXPECT_EQ(BuildRecordContents(CJobData{}, 0, MakeTank({2}, {3}), CEngineSettings{}, "1")
                  .m_fields[kRecTestMeanLabel],
              "Test mean: the value of the one test sample");
}

TEST(PrepareReportTest, CarriesTheReportNumberOfTheTankTest) {
    CFakeReportSheet sheet;
    sheet.m_nSelectedRow = 2;
    // Row 2 maps to tank index 3, so the number reads T4, with the planted date and time.
    sheet.m_rowTanks = {0, 1, 3, 2};
    sheet.m_job.m_strUserFile = "/srv/jobs/acme.usr";
    sheet.m_tanks[3] = JudgedTank();
    sheet.m_tanks[3].m_strTestDate = "12/04/01";
    sheet.m_tanks[3].m_strTestTime = "02:05PM";
    const auto report = PrepareReport(sheet);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->m_strReportNumber, "acme-T4-20011204-1405");
}

}  // namespace
}  // namespace zv
