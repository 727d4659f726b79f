/*
 * Builds a tank's samples as a CSV table and writes it to a file. SamplesCsv writes a header row,
 * then the reference series and then the test series through AppendSeries; each row is assembled
 * as a CRow and joined by AppendRow. A CSeriesLabeler decides each value's label: reference values
 * go through GetBandStatus, test values through GetTestBandStatusAt with levels taken from the
 * reference series. ExportSamplesCsv checks the judge, the samples and the path before touching
 * the file, builds the whole table first, and calls Abort on the file when any step throws.
 */
#include "samples_csv.h"

#include <array>
#include <cmath>
#include <iterator>
#include <optional>

#include "analysis/engine_settings.h"
#include "analysis/recording.h"
#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/output_file.h"
#include "base/string_table.h"
#include "job/job_data.h"
#include "job/judgement.h"
#include "job/mirror_file.h"
#include "job/tank_info.h"

namespace zv {
namespace {

// Every row ends with this, the header and the last row included.
constexpr const char* kLineEnd = "\r\n";
using CRow = std::array<std::string, std::size(kSamplesCsvColumns)>;

// Labels the values of one series; for a test series it works out the reference's level for each
// band once, in the constructor, instead of once per row.
class CSeriesLabeler {
public:
    CSeriesLabeler(const CVerizoTest& engine, const CSampleList& reference, bool test)
        : m_engine(engine), m_bTest(test) {
        // A reference labeler, or a test whose reference is empty, keeps both levels as none, and
        // that none is what GetTestBandStatusAt receives.
        if (test && !reference.empty()) {
            m_levels[0] = ReferenceLevel(reference, 0);
            m_levels[1] = ReferenceLevel(reference, 1);
        }
    }

    // values holds both bands of one sample; band, 0 or 1, picks the value and, for a test, the
    // matching entry of m_levels, so no other band is in range.
    std::string operator()(const double values[2], int band) const {
        return m_bTest ? m_engine.GetTestBandStatusAt(values, band, m_levels[band])
                       : m_engine.GetBandStatus(values, band);
    }

private:
    const CVerizoTest& m_engine;
    bool m_bTest;
    std::optional<double> m_levels[2];
};

// Fields are joined as they are given, with no quoting here, so each must already be written by
// CsvTextField or CsvNumberField.
void AppendRow(std::string& table, const CRow& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            table += ',';
        }
        table += fields[i];
    }
    table += kLineEnd;
}

void AppendSeries(std::string& table, const CSampleList& samples, bool test,
                  const CSeriesLabeler& label) {
    // The run name is quoted once per series rather than once per row.
    const std::string run = CsvTextField(test ? "Test" : "Reference");
    // The pre-increment numbers the first sample 1, and each series starts again from 1.
    long long number = 0;
    for (const CSample& sample : samples) {
        const double values[2] = {sample.m_dBand12k, sample.m_dBand25k};
        AppendRow(table, CRow{run, std::to_string(++number), CsvNumberField(values[0]),
                              CsvNumberField(values[1]), CsvTextField(label(values, 0)),
                              CsvTextField(label(values, 1))});
    }
}

}  // namespace

// The apostrophe goes in before the quoting check, so it stays inside the quotes of a field that
// needs them. Examples: "-5" becomes '-5 unquoted; a"b,c becomes "a""b,c".
std::string CsvTextField(const std::string& text) {
    std::string field = text;
    if (!field.empty() &&
        (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@')) {
        field.insert(0, 1, '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// NaN is returned as it stands because "nan" needs neither an apostrophe nor quotes; negative
// infinity goes through CsvTextField and comes out as '-inf. A finite 1.5 gives 1.500000.
std::string CsvNumberField(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return CsvTextField(value > 0 ? "inf" : "-inf");
    }
    return FormatC("%.06f", value);
}

std::string SamplesCsv(const CTankInfo& tank, const CVerizoTest& engine) {
    std::string table;
    CRow header;
    for (std::size_t i = 0; i < header.size(); ++i) {
        header[i] = CsvTextField(kSamplesCsvColumns[i]);
    }
    AppendRow(table, header);
    AppendSeries(table, tank.m_listReference, false,
                 CSeriesLabeler(engine, tank.m_listReference, false));
    AppendSeries(table, tank.m_listTest, true, CSeriesLabeler(engine, tank.m_listReference, true));
    return table;
}

// Checks run in order: unusable settings (only the first problem is reported), no samples at all,
// then a refused path; the table is built inside the try before the file is opened, so running out
// of memory while building it is also caught.
std::string ExportSamplesCsv(const CTankInfo& tank, const CEngineSettings& settings,
                             const std::vector<CProtectedFile>& inputs, const std::string& path) {
    // Labelled with the thresholds that judged the tank, as its record prints them.
    const CJudge judge = JudgeFor(tank, settings);
    if (!judge.Usable()) {
        return LoadString(kIdsUnusableSettings) + " " + judge.Problems().front();
    }
    if (tank.m_listReference.empty() && tank.m_listTest.empty()) {
        return LoadString(kIdsExportNoSamples);
    }
    if (std::string refusal = OutputRefusal(path, inputs); !refusal.empty()) {
        return refusal;
    }
    CMirrorFile file;
    try {
        const std::string table = SamplesCsv(tank, judge.Evaluator());
        file.Open(path, CMirrorFile::Mode::write);
        file.Write(table);
        file.Close();
    } catch (const CException& error) {
        file.Abort();
        return error.ErrorText();
    } catch (const std::bad_alloc&) {
        file.Abort();
        return CFileException(CFileException::noMemory, 0, path).ErrorText();
    }
    return {};
}

}  // namespace zv
