// A tank's samples as a CSV table (RFC 4180) for a spreadsheet or a script: one row per sample
// of the reference and then the test series, with the labels the capture pages give the values.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.h"

namespace zv {

class CTankInfo;
class CVerizoTest;
struct CEngineSettings;

// The header row's fields, in column order.
inline constexpr const char* kSamplesCsvColumns[] = {
    "Run", "Sample", "12.5 kHz", "25 kHz", "12.5 kHz label", "25 kHz label",
};

// One text field as it is written: a text starting with = + - or @ gets a leading apostrophe so
// that a spreadsheet shows it instead of running it as a formula, and a field holding a comma, a
// quote, CR or LF is quoted with its quotes doubled.
std::string CsvTextField(const std::string& text);
// A band value with six decimals and a decimal point in any locale. A value that is no finite
// number is a text ("nan", "inf", "-inf"), written as CsvTextField writes texts.
std::string CsvNumberField(double value);

// The whole table: the header row, then every reference sample and every test sample, numbered
// from 1 in each series. Each value is labelled as the capture pages label it with engine's
// thresholds: OK, LOW or HIGH, and LEAK for a test value beyond the leak limit. A value that is
// no number is never OK: it counts as a leak in a test and is NOISEY in a reference. Every line,
// the last included, ends with CR LF.
std::string SamplesCsv(const CTankInfo& tank, const CVerizoTest& engine);

// Writes tank's table to path, labelled with the thresholds of settings, replacing the file
// only once the whole table is written. inputs are the files the table never replaces: the job's
// (JobFiles) and any other the tester reads; nor anything but a regular file (OutputRefusal).
// Returns the empty text on success, else one sentence saying why nothing was written (unusable
// settings, no samples, the path, a failed write).
std::string ExportSamplesCsv(const CTankInfo& tank, const CEngineSettings& settings,
                             const std::vector<CProtectedFile>& inputs, const std::string& path);

}  // namespace zv
