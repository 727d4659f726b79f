/*
 * Reads and writes the "ul" file as text lines. Inside ReadReporting, the reader steps a mode
 * through the lines. Marker lines start collecting reference or test samples, and the results
 * marker line plus the line after it give the verdict word, date, time and four values. Any other
 * line outside a series is tried as a resampled, delay, bands or run line, while a judged-with
 * line is recognised in any mode. The writer emits the same order, and StoredBandValue rounds a
 * value through the file's six-decimal text.
 */
#include "sample_file.h"

#include <optional>
#include <string_view>
#include <vector>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "job/companion_io.h"
#include "job/marker_text.h"
#include "job/sample_file_lines.h"
#include "job/tank_info.h"
#include "job/text_lines.h"

namespace zv {
namespace {

constexpr std::string_view kReferenceMarker = "Zevodu reference data follows";
constexpr std::string_view kTestMarker = "Zevodu Test data follows";
constexpr std::string_view kResultsMarker = "Test Results";

// The written marker lines are the reader's markers followed by ": " or a blank.
constexpr const char* kReferenceLine = "Zevodu reference data follows: ";
constexpr const char* kTestLine = "Zevodu Test data follows ";

// Two numbers separated by white space, as "%lf %lf" reads them; a number that does not
// convert is 0 and stops the reading. line must be followed by a zero byte.
CSample ParseSample(const char* line) {
    // The second value is read from where the first stopped, and only when the first consumed some
    // text.
    CSample sample;
    char* end = nullptr;
    sample.m_dBand12k = StrToDC(line, &end);
    if (end != line) {
        sample.m_dBand25k = StrToDC(end, nullptr);
    }
    return sample;
}

}  // namespace

// For example, 0.1234567 is printed as "0.123457" and read back as 0.123457, the value the saved
// file will give.
double StoredBandValue(double value) {
    return StrToDC(FormatC("%.06lf", value).c_str());
}

void HoldAsStored(double values[2]) {
    values[0] = StoredBandValue(values[0]);
    values[1] = StoredBandValue(values[1]);
}

bool ReadSampleFile(const std::string& path, CTankInfo& tank, CErrorReporter& reporter) {
    return ReadReporting(path, reporter, [&] {
        // With no content, the read returns before anything is reset, so the tank keeps everything
        // it held.
        const std::optional<std::string> content = ReadCompanion(path, tank.m_strSampleFile);
        if (!content) {
            return;
        }
        const std::string& text = *content;
        enum class Mode { none, reference, test, results, values } mode = Mode::none;
        // The optional fields are cleared first, so one missing from this file cannot survive from
        // an earlier read. The sample lists are cleared only when their marker appears, so a file
        // without a test marker keeps the test samples already held.
        tank.m_judgedWith.reset();
        tank.m_referenceResampled.reset();
        tank.m_testResampled.reset();
        tank.m_nTestDelay.reset();
        tank.m_referenceBands.reset();
        tank.m_testBands.reset();
        tank.m_referenceRun.reset();
        tank.m_testRun.reset();
        std::string scratch;
        ForEachTextLine(text, [&](std::string_view line) {
            if (IsBlankLine(line)) {
                // Never written by the tester; a hand-edited blank line changes nothing.
                return;
            }
            if (MatchesMarker(line, kReferenceMarker)) {
                tank.m_listReference.clear();
                mode = Mode::reference;
                return;
            }
            if (MatchesMarker(line, kTestMarker)) {
                tank.m_listTest.clear();
                mode = Mode::test;
                return;
            }
            // This does not return, because the results marker line itself carries the verdict
            // word; it falls through to the switch in results mode.
            if (MatchesMarker(line, kResultsMarker)) {
                mode = Mode::results;
            }
            // This is checked in every mode, so a judged-with line also ends a series or a results
            // block. A line that fails to parse leaves m_judgedWith empty.
            if (line.size() >= kJudgedWithMarker.size() && MatchesMarker(line, kJudgedWithMarker)) {
                tank.m_judgedWith = ParseJudgedWith(line);
                mode = Mode::none;
                return;
            }
            // These lines are recognised only outside a series or results block, which is where
            // the writer puts them after the values line. A line that none of them takes falls to
            // Mode::none and is ignored.
            if (mode == Mode::none) {
                if (const auto resampled = ParseResampled(line)) {
                    if (resampled->first == "reference") {
                        tank.m_referenceResampled = resampled->second;
                    } else if (resampled->first == "test") {
                        tank.m_testResampled = resampled->second;
                    }
                    return;
                }
                if (const std::optional<int> delay = ParseDelay(line)) {
                    tank.m_nTestDelay = delay;
                    return;
                }
                if (const auto bands = ParseBands(line)) {
                    if (bands->first == "reference") {
                        tank.m_referenceBands = bands->second;
                    } else if (bands->first == "test") {
                        tank.m_testBands = bands->second;
                    }
                    return;
                }
                if (const auto run = ParseRun(line)) {
                    (run->first == "reference" ? tank.m_referenceRun : tank.m_testRun) =
                        run->second;
                    return;
                }
            }
            switch (mode) {
                case Mode::reference:
                case Mode::test: {
                    // ParseSample needs a zero-terminated string, and line is only a view.
                    scratch.assign(line);
                    const CSample sample = ParseSample(scratch.c_str());
                    (mode == Mode::reference ? tank.m_listReference : tank.m_listTest)
                        .push_back(sample);
                    break;
                }
                case Mode::results: {
                    // The written results line "Test Results CHAN 0 TNK 0-- test0 WORD" has its
                    // verdict at index 7. A shorter line sets no word, but the next line is still
                    // read as the values line.
                    const std::vector<std::string> tokens = Tokens(line);
                    if (tokens.size() >= 8) {
                        tank.SetResultWord(tokens[7]);
                    }
                    mode = Mode::values;
                    break;
                }
                case Mode::values: {
                    // Fields are stored one at a time. A line with only four tokens sets the date,
                    // the time and the first two values before the throw ends the read.
                    const std::vector<std::string> tokens = Tokens(line);
                    mode = Mode::none;
                    double* const values[] = {&tank.m_dResultValue1, &tank.m_dResultValue2,
                                              &tank.m_dResultValue3, &tank.m_dResultValue4};
                    for (std::size_t i = 0; i < 6; ++i) {
                        if (i >= tokens.size()) {
                            throw CInvalidArgException();
                        }
                        if (i == 0) {
                            tank.m_strTestDate = tokens[0];
                        } else if (i == 1) {
                            tank.m_strTestTime = tokens[1];
                        } else {
                            *values[i - 2] = StrToDC(tokens[i].c_str());
                        }
                    }
                    break;
                }
                case Mode::none:
                    break;
            }
        });
        // An id names the samples it was written with; a series without them has no run.
        if (tank.m_listReference.empty()) {
            tank.m_referenceRun.reset();
        }
        if (tank.m_listTest.empty()) {
            tank.m_testRun.reset();
        }
    });
}

// The results marker line must come directly before the values line. The optional lines go after
// both, where the reader is back in its neutral mode.
bool WriteSampleFile(const std::string& path, const CTankInfo& tank, CErrorReporter& reporter) {
    std::vector<std::string> lines;
    // The extra four are the two marker lines and the two results lines; optional lines may grow
    // the vector beyond that.
    lines.reserve(tank.m_listReference.size() + tank.m_listTest.size() + 4);
    lines.emplace_back(kReferenceLine);
    for (const CSample& sample : tank.m_listReference) {
        lines.push_back(FormatC("%.06lf   %.06lf", sample.m_dBand12k, sample.m_dBand25k));
    }
    lines.emplace_back(kTestLine);
    for (const CSample& sample : tank.m_listTest) {
        lines.push_back(FormatC("%.06lf   %.06lf", sample.m_dBand12k, sample.m_dBand25k));
    }
    lines.push_back("Test Results CHAN 0 TNK 0-- test0     " + tank.GetResultWord(false));
    // %lf prints six decimals, so the result values are kept rounded just like the band values.
    lines.push_back(FormatC("%s   %s   %lf      %lf      %lf     %lf",
                            SingleLine(tank.m_strTestDate).c_str(),
                            SingleLine(tank.m_strTestTime).c_str(), tank.m_dResultValue1,
                            tank.m_dResultValue2, tank.m_dResultValue3, tank.m_dResultValue4));
    if (tank.m_judgedWith) {
        lines.push_back(FormatJudgedWith(*tank.m_judgedWith));
    }
    if (tank.m_referenceResampled) {
        lines.push_back(FormatResampled("reference", *tank.m_referenceResampled));
    }
    if (tank.m_testResampled) {
        lines.push_back(FormatResampled("test", *tank.m_testResampled));
    }
    if (tank.m_nTestDelay) {
        lines.push_back(FormatDelay(*tank.m_nTestDelay));
    }
    if (tank.m_referenceBands) {
        lines.push_back(FormatBands("reference", *tank.m_referenceBands));
    }
    if (tank.m_testBands) {
        lines.push_back(FormatBands("test", *tank.m_testBands));
    }
    // Run lines are written only alongside samples, which matches the reader dropping a run whose
    // series is empty.
    if (tank.m_referenceRun && !tank.m_listReference.empty()) {
        lines.push_back(FormatRun("reference", *tank.m_referenceRun));
    }
    if (tank.m_testRun && !tank.m_listTest.empty()) {
        lines.push_back(FormatRun("test", *tank.m_testRun));
    }
    return WriteCompanionLines(path, lines, reporter);
}

}  // namespace zv
