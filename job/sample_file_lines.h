// The lines a "ul" file keeps after its results: the thresholds the verdicts were judged with, the
// runs that were resampled, the test's delay, each run's bands and each run's identity. Each
// begins with a word no older marker begins with, so readers that know nothing of it pass over it.
// A parser gives none unless its line is whole; "reference" or "test" names the run a line is of.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/engine_settings.h"
#include "job/run_identity.h"
#include "job/tank_info.h"

namespace zv {

// Follows the results; only whole: the shortened matches older markers allow would take any
// line that begins with a "J".
inline constexpr std::string_view kJudgedWithMarker = "Judged with";

// "Judged with Low 5 High 400 Var 3 Max 5 Leak 1.5 Test-Ref-Points 11 Points 20": every number
// as it reads back exactly.
std::string FormatJudgedWith(const CJudgementThresholds& t);
// The thresholds of a "Judged with" line; none unless every one is there as a number (the
// record is then judged with those in force, like a record written before the line existed).
std::optional<CJudgementThresholds> ParseJudgedWith(std::string_view line);

// "Resampled reference from 58824 Hz to 60000 Hz".
std::string FormatResampled(const char* run, const CResampledRun& resampled);
std::optional<std::pair<std::string, CResampledRun>> ParseResampled(std::string_view line);

// "Delay test 1000 ms": the milliseconds between the samples of the test run; none outside the
// settings' range.
std::string FormatDelay(int delay);
std::optional<int> ParseDelay(std::string_view line);

// "Bands test 12k 192 40 25k 384 40 count 1024 rate 62500": the bins each band of the run summed
// ("Index" and "Width"), the readings per block and per second. None unless every number is one
// the settings could hold (a band of no bins, no readings or no rate measures nothing).
std::string FormatBands(const char* run, const CRunBands& bands);
std::optional<std::pair<std::string, CRunBands>> ParseBands(std::string_view line);

// "Run test id 0f6c...-... tester 9b2e...-... started 2026-03-04T10:00:00 ended
// 2026-03-04T10:02:00 replaces 51a7...-...": a series' run and where it came from, its keys in any
// order, all but the id left out when not known. None without a run id; a value that is not what
// its key keeps is left out, as if it were not written.
std::string FormatRun(const char* run, const CRunIdentity& identity);
std::optional<std::pair<std::string, CRunIdentity>> ParseRun(std::string_view line);

}  // namespace zv
