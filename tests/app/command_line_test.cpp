/*
 * Checks that ParseCommandLine turns an argument vector into a CCommandLine whose mode, request
 * fields and error text follow the option rules: which options name a mode, which need a value,
 * which must go together and which exclude each other. Each test passes a vector of strings
 * straight to ParseCommandLine and reads the public fields of the result. The option order is
 * varied throughout, and the expected results do not change with it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <array>

namespace zv {
namespace {

using Mode = CCommandLine::Mode;

// The table shows that no arguments means Window and --help wins over an archive option. Missing
// or empty values, mode options mixed together, a repeated --tank and an unknown option each give
// Error.
TEST(CommandLine, ChoosesTheModeFromTheOptions) {
    struct Case {
        std::vector<std::string> arguments;
        Mode mode;
    };
    // Each entry is an argument list and the mode it must yield; "--pages Record" failing shows
    // the page word is matched with its case.
    const Case cases[] = {
        {{}, Mode::Window},
        {{"--help"}, Mode::Help},
        {{"--version"}, Mode::Version},
        {{"--replay-reference", "r.raw"}, Mode::Replay},
        {{"--replay-reference", "r.raw", "--replay-test", "t.raw", "--spectrum", "s.ult"},
         Mode::Replay},
        {{"--replay-test", "t.raw"}, Mode::Error},
        {{"--replay-reference"}, Mode::Error},
        {{"--replay-reference", ""}, Mode::Error},
        {{"--bogus"}, Mode::Error},
        {{"--report", "j.usr", "--tank", "2", "--output", "r.pdf"}, Mode::Report},
        {{"--report", "j.usr", "--output", "r.pdf"}, Mode::Error},
        {{"--tank", "2"}, Mode::Error},
        {{"--report", "j.usr", "--tank", "2", "--output", "r.pdf", "--replay-reference", "r.raw"},
         Mode::Error},
        {{"--capture-reference"}, Mode::Capture},
        {{"--capture-test", "--spectrum", "s.ult", "--capture-reference", "--raw", "r.raw"},
         Mode::Capture},
        {{"--capture-test"}, Mode::Error},
        {{"--raw", "r.raw"}, Mode::Error},
        {{"--capture-reference", "--raw"}, Mode::Error},
        {{"--capture-reference", "--replay-reference", "r.raw"}, Mode::Error},
        {{"--capture-reference", "--replay-test", "t.raw"}, Mode::Error},
        {{"--report", "j.usr", "--tank", "2", "--output", "r.pdf", "--pages", "record"},
         Mode::Report},
        {{"--pages", "all", "--report", "j.usr", "--tank", "2", "--output", "r.pdf"}, Mode::Report},
        {{"--report", "j.usr", "--tank", "2", "--output", "r.pdf", "--pages", "Record"},
         Mode::Error},
        {{"--report", "j.usr", "--tank", "2", "--output", "r.pdf", "--pages"}, Mode::Error},
        {{"--report", "j.usr", "--tank", "2", "--output", "r.pdf", "--pages", ""}, Mode::Error},
        {{"--pages", "plot"}, Mode::Error},
        {{"--pages", "plot", "--replay-reference", "r.raw"}, Mode::Error},
        {{"--export", "j.usr", "--tank", "2", "--output", "t.csv"}, Mode::Export},
        {{"--archive-import", "/jobs"}, Mode::Archive},
        {{"--archive-search", "--tank", "2", "--format", "csv"}, Mode::Archive},
        {{"--archive-history", "--site", "Kai", "--tank", "1"}, Mode::Archive},
        {{"--archive-sync"}, Mode::Archive},
        {{"--archive-publish", "/srv/site"}, Mode::Publish},
        {{"--archive-due", "--within", "30", "--format", "csv"}, Mode::Publish},
        {{"--archive-publish"}, Mode::Error},
        {{"--archive-search", "--archive-due"}, Mode::Error},
        {{"--archive-due", "--help"}, Mode::Help},
        {{"--archive-search", "--raw", "r.raw"}, Mode::Error},
        {{"--capture-reference", "--archive-sync"}, Mode::Error},
        {{"--archive-search", "--help"}, Mode::Help},
        {{"--output", "t.csv", "--export", "j.usr", "--tank", "2"}, Mode::Export},
        {{"--export", "j.usr", "--tank", "2"}, Mode::Error},
        {{"--export", "j.usr", "--output", "t.csv"}, Mode::Error},
        {{"--export", "--tank", "2", "--output", "t.csv"}, Mode::Error},
        {{"--export", "j.usr", "--report", "j.usr", "--tank", "2", "--output", "t.csv"},
         Mode::Error},
        {{"--export", "j.usr", "--tank", "2", "--output", "t.csv", "--capture-reference"},
         Mode::Error},
        {{"--export", "j.usr", "--tank", "2", "--output", "t.csv", "--list-inputs"}, Mode::Error},
        {{"--export", "j.usr", "--tank", "2", "--output", "t.csv", "--tank", "3"}, Mode::Error},
        {{"--list-inputs"}, Mode::ListInputs},
        {{"--list-inputs", "--capture-reference"}, Mode::Error},
    };
    // The printed arguments name the failing entry, since EXPECT_EQ alone would show only the two
    // modes.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).m_mode, c.mode)
            << ::testing::PrintToString(c.arguments);
    }
}

// --tank and --output belong to whichever of --report and --export is given.
TEST(CommandLine, KeepsTheReportAndExportRequests) {
    using Fields = std::array<std::string, 3>;
    // --report comes last here, yet --tank and --output given before it still land in m_report.
    const CCommandLine report =
        ParseCommandLine({"--output", "out.xlsx", "--tank", "3", "--report", "job.usr"});
    EXPECT_EQ(
        (Fields{report.m_report.m_strJob, report.m_report.m_strTank, report.m_report.m_strOutput}),
        (Fields{"job.usr", "3", "out.xlsx"}));
    const CCommandLine exported =
        ParseCommandLine({"--tank", "4", "--output", "out.csv", "--export", "job.usr"});
    EXPECT_EQ((Fields{exported.m_export.m_strJob, exported.m_export.m_strTank,
                      exported.m_export.m_strOutput}),
              (Fields{"job.usr", "4", "out.csv"}));
    // Fields{} is three empty strings, so an export request leaves every report field untouched.
    EXPECT_EQ((Fields{exported.m_report.m_strJob, exported.m_report.m_strTank,
                      exported.m_report.m_strOutput}),
              (Fields{}));
    // With no --pages given, a report asks for all pages.
    EXPECT_EQ(report.m_report.m_pages, CReportPages::All);
}

TEST(CommandLine, PagesPickThePlotTheRecordOrBoth) {
    const std::vector<std::string> report = {"--report", "j.usr", "--tank", "1",
                                             "--output", "r.pdf", "--pages"};
    const std::pair<const char*, CReportPages> cases[] = {
        {"plot", CReportPages::Plot}, {"record", CReportPages::Record}, {"all", CReportPages::All}};
    // The base list ends with a bare --pages, so each case appends the word it takes.
    for (const auto& [word, pages] : cases) {
        std::vector<std::string> arguments = report;
        arguments.push_back(word);
        EXPECT_EQ(ParseCommandLine(arguments).m_report.m_pages, pages) << word;
    }
    // "both" is not one of the three words, and the message quotes it back.
    std::vector<std::string> bad = report;
    bad.push_back("both");
    const CCommandLine refused = ParseCommandLine(bad);
    EXPECT_EQ(refused.m_mode, Mode::Error);
    EXPECT_EQ(refused.m_strError, "--pages takes plot, record or all, not \"both\"");
    // The two messages differ: one says --pages has no --report to go with, the other that the
    // report's --pages has no word after it.
    EXPECT_EQ(ParseCommandLine({"--pages", "plot"}).m_strError, "--pages goes with --report");
    EXPECT_EQ(ParseCommandLine(report).m_strError, "--pages needs plot, record or all");
    // The usage text must list the same three words the parser accepts.
    EXPECT_NE(UsageText().find("--pages plot|record|all"), std::string::npos);
}

TEST(CommandLine, KeepsTheTestSetAndTheSharesOfItsConditions) {
    const CCommandLine plain =
        ParseCommandLine({"--make-test-set", "d", "--cases", "3", "--seed", "9"});
    EXPECT_EQ(plain.m_mode, Mode::MakeTestSet);
    EXPECT_EQ(plain.m_nTestSetCases, 3);
    EXPECT_EQ(plain.m_nTestSetSeed, 9u);
    // Without any share option, the traffic share stays at the value a fresh CTestSetRates holds.
    EXPECT_EQ(plain.m_testSetRates.m_dTraffic, CTestSetRates{}.m_dTraffic);
    // --pump placed before --make-test-set is still accepted, and 0 and 1 are taken as shares, so
    // both ends of the range are allowed.
    const CCommandLine shares =
        ParseCommandLine({"--pump", "0.5", "--make-test-set", "d", "--cases", "3", "--seed", "9",
                          "--traffic", "0", "--clipping", "1"});
    EXPECT_EQ(shares.m_mode, Mode::MakeTestSet) << shares.m_strError;
    EXPECT_EQ(shares.m_testSetRates.m_dTraffic, 0.0);
    EXPECT_EQ(shares.m_testSetRates.m_dPump, 0.5);
    EXPECT_EQ(shares.m_testSetRates.m_dClipping, 1.0);
    // Each refused share is out of range, written with a comma or not a number; a share option
    // without a value, or one that is not paired with a test set, gets its own message.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--make-test-set", "d", "--cases", "3", "--seed", "9", "--traffic", "1.5"},
         "--traffic takes a share from 0 to 1, not \"1.5\""},
        {{"--make-test-set", "d", "--cases", "3", "--seed", "9", "--pump", "0,2"},
         "--pump takes a share from 0 to 1, not \"0,2\""},
        {{"--make-test-set", "d", "--cases", "3", "--seed", "9", "--clipping", "nan"},
         "--clipping takes a share from 0 to 1, not \"nan\""},
        {{"--make-test-set", "d", "--cases", "3", "--seed", "9", "--clipping"},
         "--clipping needs a number"},
        {{"--traffic", "0.1"}, "--make-test-set, --cases and --seed go together"},
        {{"--make-test-set", "d", "--cases", "3", "--seed", "9", "--tank", "1"},
         "--make-test-set, --cases and --seed go together"},
    };
    for (const auto& [arguments, error] : refused) {
        const CCommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.m_mode, Mode::Error) << error;
        // rfind with position 0 only matches at the start, so the message must begin with the
        // expected text but may carry more after it.
        EXPECT_EQ(line.m_strError.rfind(error, 0), 0u) << line.m_strError;
    }
}

// The replay options are given in reverse order, and each file still goes to its own field.
TEST(CommandLine, KeepsTheReplayFiles) {
    const CCommandLine line = ParseCommandLine(
        {"--spectrum", "s.ult", "--replay-test", "t.raw", "--replay-reference", "r.raw"});
    EXPECT_EQ(line.m_replay.m_strReference, "r.raw");
    EXPECT_EQ(line.m_replay.m_strTest, "t.raw");
    EXPECT_EQ(line.m_replay.m_strSpectrum, "s.ult");
}

TEST(CommandLine, KeepsTheCaptureRequest) {
    const CCommandLine line =
        ParseCommandLine({"--spectrum", "s.ult", "--capture-reference", "--raw", "r.raw"});
    EXPECT_FALSE(line.m_capture.m_bTest);
    EXPECT_EQ(line.m_capture.m_strSpectrum, "s.ult");
    EXPECT_EQ(line.m_capture.m_strRaw, "r.raw");
    // --spectrum given with a capture goes into m_capture, so the replay request keeps an empty
    // spectrum.
    EXPECT_EQ(line.m_replay.m_strSpectrum, "");
    // With both capture options, the request is for the test; the table shows --capture-test alone
    // is an error.
    EXPECT_TRUE(ParseCommandLine({"--capture-reference", "--capture-test"}).m_capture.m_bTest);
}

}  // namespace
}  // namespace zv
