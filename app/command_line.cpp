/*
 * Turns the program's arguments into one CCommandLine whose mode says what to run. Archive and
 * publish commands are handed whole to their own parsers; anything else is read in a single pass
 * that only collects values, and the combinations are then checked in a fixed order: test set,
 * evaluate, export, report, list inputs, capture, replay. The first problem ends parsing with mode
 * Error and a one-line message; without any option the line keeps its default mode. UsageText is
 * the help describing these options.
 */
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace zv {
namespace {

// Exact, case-sensitive names only; anything else is no choice, which the caller reports with the
// text given.
std::optional<CReportPages> ParseReportPages(const std::string& text) {
    const std::pair<const char*, CReportPages> choices[] = {
        {"plot", CReportPages::Plot}, {"record", CReportPages::Record}, {"all", CReportPages::All}};
    for (const auto& [name, pages] : choices) {
        if (text == name) {
            return pages;
        }
    }
    return std::nullopt;
}

}  // namespace

CCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CCommandLine line;
    // Values kept aside until checked, since they fill typed fields or only matter in some modes.
    std::string pages;
    bool captureReference = false;
    bool listInputs = false;
    std::string cases;
    std::string seed;
    std::string traffic;
    std::string pump;
    std::string clipping;
    // Every error path returns through here: it sets mode Error, keeps the message and returns a
    // copy of line.
    auto fail = [&line](std::string text) {
        line.m_mode = CCommandLine::Mode::Error;
        line.m_strError = std::move(text);
        return line;
    };
    // Checked before the option loop, so archive options are never taken for unknown ones; --help
    // anywhere among them asks for help instead.
    if (IsArchiveCommand(arguments)) {
        if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
            line.m_mode = CCommandLine::Mode::Help;
            return line;
        }
        std::string error;
        // Publish is tested first; a non-empty error from either parser wins over its result.
        if (IsPublishCommand(arguments)) {
            line.m_publish = ParsePublishCommand(arguments, error);
            if (!error.empty()) {
                return fail(error);
            }
            line.m_mode = CCommandLine::Mode::Publish;
            return line;
        }
        line.m_archive = ParseArchiveCommand(arguments, error);
        if (!error.empty()) {
            return fail(error);
        }
        line.m_mode = CCommandLine::Mode::Archive;
        return line;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Takes the next argument as the option's value and skips it; a missing or empty next
        // argument fails, so "--raw" as the last argument is an error.
        auto value = [&](std::string& target) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return false;
            }
            target = arguments[++i];
            return true;
        };
        // Help and version return at once, leaving later arguments unread, although an unknown
        // option before them has already failed.
        if (option == "--help" || option == "-h") {
            line.m_mode = CCommandLine::Mode::Help;
            return line;
        }
        if (option == "--version") {
            line.m_mode = CCommandLine::Mode::Version;
            return line;
        }
        // These three are flags and take no value.
        if (option == "--capture-reference") {
            captureReference = true;
            continue;
        }
        if (option == "--capture-test") {
            line.m_capture.m_bTest = true;
            continue;
        }
        if (option == "--list-inputs") {
            listInputs = true;
            continue;
        }
        // Points at where the option's value goes; a repeated option overwrites the earlier value.
        std::string* target = nullptr;
        if (option == "--replay-reference") {
            target = &line.m_replay.m_strReference;
        } else if (option == "--replay-test") {
            target = &line.m_replay.m_strTest;
        } else if (option == "--spectrum") {
            target = &line.m_replay.m_strSpectrum;
        } else if (option == "--raw") {
            target = &line.m_capture.m_strRaw;
        } else if (option == "--report") {
            target = &line.m_report.m_strJob;
        } else if (option == "--export") {
            target = &line.m_export.m_strJob;
        } else if (option == "--tank") {
            target = &line.m_report.m_strTank;
        } else if (option == "--output") {
            target = &line.m_report.m_strOutput;
        } else if (option == "--pages") {
            target = &pages;
        } else if (option == "--evaluate") {
            target = &line.m_evaluate.m_strManifest;
        } else if (option == "--make-test-set") {
            target = &line.m_strTestSet;
        } else if (option == "--cases") {
            target = &cases;
        } else if (option == "--seed") {
            target = &seed;
        } else if (option == "--traffic") {
            target = &traffic;
        } else if (option == "--pump") {
            target = &pump;
        } else if (option == "--clipping") {
            target = &clipping;
        } else {
            // Anything not recognised, including a stray value or a bare word, fails at once.
            return fail("unknown option " + option);
        }
        if (!value(*target)) {
            // The message says what the option takes: a page choice, a number for the test-set
            // options, else a file name.
            const bool number = target == &cases || target == &seed || target == &traffic ||
                                target == &pump || target == &clipping;
            return fail(option + (target == &pages ? " needs plot, record or all"
                                  : number         ? " needs a number"
                                                   : " needs a file name"));
        }
    }
    CReplayRequest& replay = line.m_replay;
    CReportRequest& report = line.m_report;
    // Each share's text with the number it is parsed into.
    const std::pair<std::string*, double*> shares[] = {
        {&traffic, &line.m_testSetRates.m_dTraffic},
        {&pump, &line.m_testSetRates.m_dPump},
        {&clipping, &line.m_testSetRates.m_dClipping},
    };
    const bool shareGiven = std::any_of(std::begin(shares), std::end(shares),
                                        [](const auto& share) { return !share.first->empty(); });
    // Any one test-set option selects this mode, and with it these rules.
    if (!line.m_strTestSet.empty() || !cases.empty() || !seed.empty() || shareGiven) {
        const std::size_t given = static_cast<std::size_t>(
            std::count_if(std::begin(shares), std::end(shares),
                          [](const auto& share) { return !share.first->empty(); }));
        // Every option here takes a value, so the three required give 6 arguments and each share 2
        // more: with --pump alone exactly 8. Any other option, or a repeated one, changes the
        // count and fails.
        if (line.m_strTestSet.empty() || cases.empty() || seed.empty() ||
            arguments.size() != 6 + 2 * given) {
            return fail(
                "--make-test-set, --cases and --seed go together, with --traffic, --pump and "
                "--clipping only");
        }
        auto number = [](const std::string& text, auto& value) {
            // The whole text must be read: "12x", "" and a leading '+' fail, and the type of value
            // decides whether whole or decimal numbers are read.
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            return error == std::errc() && end == text.data() + text.size();
        };
        // --cases 0 fails although it parses.
        if (!number(cases, line.m_nTestSetCases) || line.m_nTestSetCases < 1) {
            return fail("--cases takes a whole number of at least 1, not \"" + cases + "\"");
        }
        if (!number(seed, line.m_nTestSetSeed)) {
            return fail("--seed takes a whole number from 0, not \"" + seed + "\"");
        }
        for (const auto& [text, share] : shares) {
            // from_chars reads the C locale's decimal point whatever the user's.
            if (!text->empty() && (!number(*text, *share) || !(*share >= 0.0 && *share <= 1.0))) {
                // Names the option whose text failed, found by comparing pointers.
                const char* option = text == &traffic ? "--traffic"
                                     : text == &pump  ? "--pump"
                                                      : "--clipping";
                return fail(std::string(option) + " takes a share from 0 to 1, not \"" + *text +
                            "\"");
            }
        }
        line.m_mode = CCommandLine::Mode::MakeTestSet;
        return line;
    }
    if (!line.m_evaluate.m_strManifest.empty()) {
        // --output names the folder of its tables and charts.
        const std::size_t allowed = report.m_strOutput.empty() ? 2 : 4;
        if (arguments.size() != allowed) {
            return fail("--evaluate goes with --output only");
        }
        line.m_evaluate.m_strOutput = report.m_strOutput;
        // The borrowed --output is cleared out of the report request.
        report = {};
        line.m_mode = CCommandLine::Mode::Evaluate;
        return line;
    }
    CCaptureRequest& capture = line.m_capture;
    if (!line.m_export.m_strJob.empty()) {
        // --tank and --output name the tank and the file of the export as they do a report's.
        if (!report.m_strJob.empty()) {
            return fail("--export does not go with --report");
        }
        if (report.m_strTank.empty() || report.m_strOutput.empty()) {
            return fail("--export, --tank and --output go together");
        }
        // Exactly --export, --tank and --output with a value each.
        if (arguments.size() != 6) {
            return fail("--export goes with --tank and --output only");
        }
        line.m_export.m_strTank = report.m_strTank;
        line.m_export.m_strOutput = report.m_strOutput;
        // Tank and output were copied into the export, so the report request is emptied.
        line.m_report = {};
        line.m_mode = CCommandLine::Mode::Export;
        return line;
    }
    // Any one of the three report options selects report mode, which then needs all three.
    const bool reportAsked =
        !report.m_strJob.empty() || !report.m_strTank.empty() || !report.m_strOutput.empty();
    if (reportAsked) {
        if (report.m_strJob.empty() || report.m_strTank.empty() || report.m_strOutput.empty()) {
            return fail("--report, --tank and --output go together");
        }
        // --spectrum counts as a replay option here too.
        if (!replay.m_strReference.empty() || !replay.m_strTest.empty() ||
            !replay.m_strSpectrum.empty()) {
            return fail("--report does not go with the replay options");
        }
        // Without --pages, m_pages keeps its initial value.
        if (!pages.empty()) {
            const std::optional<CReportPages> chosen = ParseReportPages(pages);
            if (!chosen) {
                return fail("--pages takes plot, record or all, not \"" + pages + "\"");
            }
            report.m_pages = *chosen;
        }
        line.m_mode = CCommandLine::Mode::Report;
        return line;
    }
    // Reached only without a report, so pages given here have nothing to apply to.
    if (!pages.empty()) {
        return fail("--pages goes with --report");
    }
    if (listInputs) {
        // Any other argument, even a flag, fails.
        if (arguments.size() != 1) {
            return fail("--list-inputs goes alone");
        }
        line.m_mode = CCommandLine::Mode::ListInputs;
        return line;
    }
    // Capture takes --spectrum but not the replay files; --capture-test and --raw are accepted
    // only with this flag.
    if (captureReference) {
        // --spectrum alone is allowed with a capture.
        if (!replay.m_strReference.empty() || !replay.m_strTest.empty()) {
            return fail("--capture-reference does not go with the replay options");
        }
        // --spectrum was collected into the replay request; it moves to the capture so the replay
        // request stays empty.
        capture.m_strSpectrum = replay.m_strSpectrum;
        replay.m_strSpectrum.clear();
        line.m_mode = CCommandLine::Mode::Capture;
        return line;
    }
    // Reached only without --capture-reference.
    if (capture.m_bTest || !capture.m_strRaw.empty()) {
        return fail("--capture-test and --raw need --capture-reference");
    }
    // A replay needs its reference; test or spectrum without it fail.
    if (!replay.m_strReference.empty()) {
        line.m_mode = CCommandLine::Mode::Replay;
    } else if (!replay.m_strTest.empty() || !replay.m_strSpectrum.empty()) {
        // e.g. "--spectrum out.txt" alone fails here.
        return fail("--replay-test and --spectrum need --replay-reference or --capture-reference");
    }
    // No mode was chosen: the line goes back with its default mode.
    return line;
}

// The help text; the archive and publish usage texts are spliced in ahead of --version and --help.
std::string UsageText() {
    return "Usage: Zevodu [OPTION]...\n"
           "Acoustic ullage leak tester. Without options, opens the tester's window.\n"
           "\n"
           "  --replay-reference REF  replay the recording REF as a reference run, print the\n"
           "                          stored samples and the reference status, then exit\n"
           "  --replay-test TEST      also replay TEST as a test run and print its result\n"
           "  --capture-reference     capture a reference run on the configured board, print the\n"
           "                          stored samples and the reference status, then exit\n"
           "  --capture-test          also capture a test run and print its result\n"
           "  --raw FILE              append the captured readings to FILE\n"
           "  --spectrum FILE         append the runs' spectra to FILE\n"
           "  --list-inputs           list the input devices found and the board-file lines\n"
           "                          that use them, then exit\n"
           "  --report JOB.usr --tank N --output FILE\n"
           "                          write the report of tank N (1 to 4) of the saved job as\n"
           "                          PDF (FILE.pdf) or as a spreadsheet (FILE.xlsx), then exit\n"
           "  --pages plot|record|all\n"
           "                          with --report: its pages, the plot of the ratios, the\n"
           "                          test record, or both (the default)\n"
           "  --export JOB.usr --tank N --output FILE.csv\n"
           "                          write the samples of tank N (1 to 4) of the saved job as\n"
           "                          a CSV table (run, sample, both band values and their\n"
           "                          labels), then exit\n"
           "  --evaluate MANIFEST.csv [--output DIR]\n"
           "                          judge every case of a labelled test set as --replay-test\n"
           "                          would and print its figures, one a line: cases, tight,\n"
           "                          leak, reference_not_ok, detected, missed, false_alarm,\n"
           "                          correct_tight, PD and PFA (each with its exact 95 %\n"
           "                          Clopper-Pearson interval); PD and PFA by condition\n"
           "                          (PD_size per leak size, PD_gain and PFA_gain per gain\n"
           "                          band, PD_disturbance and PFA_disturbance with and\n"
           "                          without, PD_clipping and PFA_clipping); wrong per\n"
           "                          misjudged case; unusable per case that could not be\n"
           "                          read; the sweep of \"Test-Threshold\" \"Leak\" and \"Max\";\n"
           "                          the two halves; recommended_leak and recommended_max;\n"
           "                          and the summary. The cases are split into halves by\n"
           "                          manifest order within each truth (1st, 3rd, ... tight\n"
           "                          and leak case: calibration; 2nd, 4th, ...: validation).\n"
           "                          A threshold is recommended on the calibration half (the\n"
           "                          highest PD at a PFA of at most 5 %) and its figures\n"
           "                          are given on both halves: figures measured on the cases\n"
           "                          a threshold was chosen on flatter it, so only the\n"
           "                          validation half's are a fair estimate. The summary gives\n"
           "                          that threshold, the smallest leak size detected with PD\n"
           "                          of at least 95 % and the PFA, on the validation half.\n"
           "                          A leak counts as detected only when judged FAIL, a\n"
           "                          tight tank as correct only when judged GOOD:\n"
           "                          INPUT-FAILED and INCOMPLETE count as missed on a leak\n"
           "                          and as a false alarm on a tight tank. Tabs, line breaks,\n"
           "                          backslashes and other control characters in manifest\n"
           "                          fields print as \\t, \\n, \\r, \\\\ and \\xHH. With\n"
           "                          --output, also writes cases.csv, sweep.csv,\n"
           "                          conditions.csv and the charts pd_pfa, pd_size and\n"
           "                          conditions (PDF and PNG) into DIR, all of them or none\n"
           "  --make-test-set DIR --cases N --seed S [--traffic P] [--pump P] [--clipping P]\n"
           "                          write N tight and N leaking simulated reference and test\n"
           "                          recordings (FLAC, each as long as a run of the settings\n"
           "                          in force) and their manifest.csv into DIR; the same\n"
           "                          seed and shares give the same files. P is the share of\n"
           "                          runs with traffic passing (default 0.15) or a pump\n"
           "                          starting (0.10), drawn for every run, reference and\n"
           "                          test alike, and of tanks whose input is clipped (0.05).\n"
           "                          Simulated sets explore the method; they prove nothing\n"
           "                          to an evaluator\n" +
           ArchiveUsageText() + PublishUsageText() +
           "  --version               print the version and exit\n"
           "  --help                  print this help and exit\n"
           "\n"
           "A result is GOOD, FAIL or INPUT-FAILED. Exit status: 0 done, 2 an error (one line\n"
           "on standard error; for the archive modes, any archive fault), 3 a test run against\n"
           "a reference that is not OK (no result), 4 an archive mode that did part of its\n"
           "work (a file not read, runs the server refused).\n"
           "\n"
           "Captured runs are kept in the test archive, "
           "$XDG_DATA_HOME/Tenvik/Zevodu-archive.sqlite,\n"
           "or on the server [Archive] Url names.\n"
           "\n"
           "Settings are read from $XDG_CONFIG_HOME/Tenvik/Zevodu.conf (see README.md).\n";
}

}  // namespace zv
