/*
 * Turns judged cases and threshold sweeps into the tab-separated report, three CSV tables and the
 * files of an output folder. WriteEvaluation prints in a fixed order: the raw counts, overall PD
 * and PFA, the rows by condition, the misjudged and unusable cases, every sweep point, the size of
 * each half, the Leak and Max recommendations, and last the summary from Summarize. Summarize
 * judges the stored band values again at the recommended Leak and counts only the validation half.
 * The CSV builders return whole texts. WriteOutputFiles and WriteOutputFile both go through
 * WritePaths, which opens, writes and flushes every mirror file before it closes any of them.
 */
#include "evaluation_output.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "job/judgement.h"
#include "job/mirror_file.h"

namespace zv {
namespace {

// Every printed rate and bound gets four decimals, so 0.95 prints as 0.9500.
std::string Number(double value) {
    return FormatC("%.4f", value);
}

// Gives three tab-separated fields: value, low bound, high bound. When Value() gives none the
// value field reads n/a, but both bounds are still printed.
std::string RateFields(const CRate& rate) {
    const CRateInterval interval = rate.Interval();
    const std::optional<double> value = rate.Value();
    return (value ? Number(*value) : std::string("n/a")) + "\t" + Number(interval.m_dLow) + "\t" +
           Number(interval.m_dHigh);
}

// A rate with its counts: value, interval, successes, trials.
std::string RateWithCounts(const CRate& rate) {
    // The success and trial counts are appended as two more tab-separated integers after the three
    // rate fields.
    return RateFields(rate) + FormatC("\t%d\t%d", rate.m_nSuccesses, rate.m_nTrials);
}

// The CSV form uses six decimals and leaves the value empty instead of n/a, so a spreadsheet sees
// a blank cell there. The two bounds are always filled.
std::string RateCsv(const CRate& rate) {
    const std::optional<double> value = rate.Value();
    const CRateInterval interval = rate.Interval();
    return (value ? FormatC("%.6f", *value) : std::string()) + "," +
           FormatC("%.6f,%.6f", interval.m_dLow, interval.m_dHigh);
}

// The unusable case breaks out of the switch and reaches the final return, so every path through
// the function returns a name.
const char* OutcomeName(CCaseResult::Kind kind) {
    switch (kind) {
        case CCaseResult::Kind::judged:
            return "judged";
        case CCaseResult::Kind::referenceNotOk:
            return "reference_not_ok";
        case CCaseResult::Kind::unusable:
            break;
    }
    return "unusable";
}

// The line names of a condition's figures: PD_size, PD_gain and PFA_gain, ...
std::string ConditionLineName(const std::string& condition) {
    // Only leak_size is shortened, which gives the line name PD_size; every other condition keeps
    // its own name.
    return condition == "leak_size" ? "size" : condition;
}

// Each row prints a PD_ line. It also prints a PFA_ line unless the row belongs to leak_size. The
// group text comes from the manifest and is escaped so it stays one field.
void WriteConditionRows(std::ostream& out, const std::vector<CConditionRow>& rows) {
    for (const CConditionRow& row : rows) {
        const std::string name = ConditionLineName(row.m_strCondition);
        const std::string group = EscapedField(row.m_strGroup);
        out << "PD_" << name << "\t" << group << "\t" << RateWithCounts(row.m_detection) << "\n";
        if (row.m_strCondition != "leak_size") {
            out << "PFA_" << name << "\t" << group << "\t" << RateWithCounts(row.m_falseAlarm)
                << "\n";
        }
    }
}

// A key of "Leak" names the lines recommended_leak, and any other key names them recommended_max.
// Without a recommendation one "none" line is printed. Otherwise two lines give the same
// threshold's figures, first on the calibration half and then on the validation half.
void WriteRecommendation(std::ostream& out, const std::vector<CSweepPoint>& sweep,
                         const std::string& key) {
    const std::string name = key == "Leak" ? "recommended_leak" : "recommended_max";
    const std::optional<CSweepPoint> best = RecommendThreshold(sweep, key);
    if (!best) {
        out << name << "\tnone\tno " << key
            << " threshold keeps PFA at or below 5 % on the calibration half\n";
        return;
    }
    for (const CaseSet set : {CaseSet::calibration, CaseSet::validation}) {
        const CFigures& f = best->Figures(set);
        out << name << "\t" << ThresholdText(key, best->m_dValue) << "\t" << CaseSetName(set)
            << "\t" << RateFields(f.Detection()) << "\t" << RateFields(f.FalseAlarm()) << "\n";
    }
}

// Prints the threshold the summary used and says whether it was recommended. Then it prints the
// smallest detected leak size, the validation PFA, the criteria verdict and a fixed closing note.
void WriteSummary(std::ostream& out, const CSummary& summary) {
    out << "summary\tthreshold\tLeak\t" << summary.m_strLeak << "\tMax\t" << summary.m_strMax
        << "\t"
        << (summary.m_bRecommended ? "recommended on the calibration half"
                                   : "the settings' own: no Leak was recommended")
        << "; figures on the validation half\n";
    const std::optional<CConditionRow> smallest = summary.SmallestDetectedSize();
    if (smallest) {
        out << "summary\tsmallest_leak_size\t" << EscapedField(smallest->m_strGroup) << "\t"
            << RateWithCounts(smallest->m_detection) << "\n";
    } else {
        out << "summary\tsmallest_leak_size\tnone\tno leak size is detected with PD of at least "
               "0.95\n";
    }
    out << "summary\tPFA\t" << RateWithCounts(summary.m_figures.FalseAlarm()) << "\n";
    // CriteriaMet holds only when SmallestDetectedSize found a row, so smallest is filled in this
    // branch.
    if (summary.CriteriaMet()) {
        out << "summary\tcriteria\tmet\tPD of at least 0.95 at leak size "
            << EscapedField(smallest->m_strGroup)
            << " and PFA of at most 0.05, on this set; see the intervals\n";
    } else {
        // The first failing reason wins. If no leak size reaches 0.95, that is the reason.
        // Otherwise, if PFA has a value, it must be above 0.05. If PFA has no value, no tight case
        // was judged.
        const char* why = !smallest ? "no leak size reaches PD 0.95"
                          : summary.m_figures.FalseAlarm().Value().has_value()
                              ? "PFA is above 0.05"
                              : "no tight case was judged";
        out << "summary\tcriteria\tnot met\t" << why << "\n";
    }
    out << "summary\tnote\tFigures from a simulated set prove nothing about real tanks. To "
           "evaluate the method, record tanks known to be tight and tanks with induced leaks of "
           "known size, list each pair in a manifest and run --evaluate on it (see --help).\n";
}

// Every file refused or written in full to its temporary file before any replaces its old
// version.
std::string WritePaths(const std::vector<std::pair<std::string, const std::string*>>& paths,
                       const std::vector<CProtectedFile>& inputs) {
    // Close runs on none of the mirrors until every path has passed OutputRefusal and been written
    // and flushed. A refusal partway through therefore returns before any file is closed.
    std::vector<std::unique_ptr<CMirrorFile>> written;
    try {
        for (const auto& [path, content] : paths) {
            // OutputRefusal gives a non-empty sentence when the path must not be written, for
            // example over a protected input.
            if (std::string refusal = OutputRefusal(path, inputs); !refusal.empty()) {
                return refusal;  // the files written so far are abandoned
            }
            auto mirror = std::make_unique<CMirrorFile>();
            mirror->Open(path, CMirrorFile::Mode::write);
            mirror->Write(*content);
            mirror->Flush();
            written.push_back(std::move(mirror));
        }
        for (const std::unique_ptr<CMirrorFile>& mirror : written) {
            mirror->Close();
        }
    } catch (const CException& e) {
        // Only CException is turned into a returned sentence here. Other exception types pass to
        // the caller.
        return e.ErrorText();
    }
    return {};
}

}  // namespace

// Scans m_rows in their stored order and returns the first leak_size row whose PD value reaches
// kLeastDetectionRate. Rows whose PD has no value are skipped. It is "smallest" only because of
// the order FiguresByCondition gives.
std::optional<CConditionRow> CSummary::SmallestDetectedSize() const {
    for (const CConditionRow& row : m_rows) {
        const std::optional<double> pd = row.m_detection.Value();
        if (row.m_strCondition == "leak_size" && pd && *pd >= kLeastDetectionRate) {
            return row;
        }
    }
    return std::nullopt;
}

// Both parts must hold. A PFA with no value fails the test, just as a PFA above
// kMostFalseAlarmRate does.
bool CSummary::CriteriaMet() const {
    const std::optional<double> pfa = m_figures.FalseAlarm().Value();
    return SmallestDetectedSize().has_value() && pfa && *pfa <= kMostFalseAlarmRate;
}

// Starts from the settings' thresholds and replaces only the Leak value when RecommendLeak finds a
// point; Max always stays as set. The printed threshold texts are taken after that replacement, so
// they name what was actually used.
CSummary Summarize(const std::vector<CCaseResult>& results, const std::vector<CSweepPoint>& sweep,
                   const CJudgementThresholds& thresholds) {
    CSummary summary;
    CJudgementThresholds used = thresholds;
    if (const std::optional<CSweepPoint> best = RecommendLeak(sweep)) {
        used.m_dLeak = best->m_dValue;
        summary.m_bRecommended = true;
    }
    summary.m_strLeak = ThresholdText("Leak", used.m_dLeak);
    summary.m_strMax = ThresholdText("Max", used.m_nMax);
    const CJudge judge(used);
    // When the judge built from these thresholds is not usable, m_rows stays empty and m_figures
    // keeps its default. SmallestDetectedSize then finds nothing and the criteria read as not met.
    if (judge.Usable()) {
        // The cases are judged again from their stored series, and only the validation half is
        // counted, for both the rows and the figures.
        const std::vector<COutcome> outcomes = Rejudged(results, judge);
        summary.m_rows = FiguresByCondition(results, outcomes, CaseSet::validation);
        summary.m_figures = CountOutcomes(results, outcomes, CaseSet::validation);
    }
    return summary;
}

void WriteEvaluation(std::ostream& out, const std::vector<CCaseResult>& results,
                     const std::vector<CSweepPoint>& sweep,
                     const CJudgementThresholds& thresholds) {
    // These counts cover every case of both halves, judged by the verdicts from the replay itself.
    const CFigures f = CountResults(results);
    const std::pair<const char*, int> counts[] = {
        {"cases", f.m_nCases},
        {"tight", f.m_nTight},
        {"leak", f.m_nLeak},
        {"reference_not_ok", f.m_nReferenceNotOk},
        {"detected", f.m_nDetected},
        {"missed", f.m_nMissed},
        {"false_alarm", f.m_nFalseAlarm},
        {"correct_tight", f.m_nCorrectTight},
    };
    for (const auto& [name, count] : counts) {
        out << name << "\t" << count << "\n";
    }
    out << "PD\t" << RateFields(f.Detection()) << "\n";
    out << "PFA\t" << RateFields(f.FalseAlarm()) << "\n";
    // The condition rows use each case's own replay outcome over all cases. The summary rows use
    // the recommended threshold and only the validation half.
    WriteConditionRows(out, FiguresByCondition(results, OutcomesOf(results)));
    // Misjudged is true only for judged cases, so cases whose reference was not OK and unusable
    // cases never appear as wrong. Each line names the manifest line of the case.
    for (const CCaseResult& result : results) {
        if (result.Misjudged()) {
            out << "wrong\t" << result.m_case.m_nLine << "\t"
                << EscapedField(result.m_case.m_strLabel) << "\t"
                << (result.m_case.m_bLeak ? "leak" : "tight") << "\t" << result.m_strVerdict
                << "\n";
        }
    }
    // Unusable cases are listed with their problem text, escaped because it may carry arbitrary
    // text from an error.
    for (const CCaseResult& result : results) {
        if (result.m_kind == CCaseResult::Kind::unusable) {
            out << "unusable\t" << result.m_case.m_nLine << "\t"
                << EscapedField(result.m_case.m_strLabel) << "\t"
                << EscapedField(result.m_strProblem) << "\n";
        }
    }
    // Each sweep line shows the point's figures over the whole set. The split into halves appears
    // only in sweep.csv and in the recommendation lines.
    for (const CSweepPoint& point : sweep) {
        out << "sweep\t" << point.m_strKey << "\t" << ThresholdText(point.m_strKey, point.m_dValue)
            << "\t" << RateFields(point.m_figures.Detection()) << "\t"
            << RateFields(point.m_figures.FalseAlarm()) << "\n";
    }
    // CountResults with a set counts only that half. These lines show how many tight and leak
    // cases each half holds.
    for (const CaseSet set : {CaseSet::calibration, CaseSet::validation}) {
        const CFigures half = CountResults(results, set);
        out << "half\t" << CaseSetName(set) << "\t" << half.m_nCases << "\t" << half.m_nTight
            << "\t" << half.m_nLeak << "\n";
    }
    WriteRecommendation(out, sweep, "Leak");
    WriteRecommendation(out, sweep, "Max");
    WriteSummary(out, Summarize(results, sweep, thresholds));
}

// A text without a comma, quote, CR or LF is returned as it is. Otherwise it is wrapped in quotes
// with each quote doubled: a"b,c becomes "a""b,c".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string CaseTableCsv(const std::vector<CCaseResult>& results) {
    std::string csv =
        "line,reference,test,truth,leak_size,gain,noise,clipping,disturbance,label,half,outcome,"
        "verdict,correct,problem\n";
    for (const CCaseResult& r : results) {
        const CManifestCase& c = r.m_case;
        // The correct column stays blank for any case that was not judged. Only judged cases read
        // yes or no.
        const char* correct = r.m_kind != CCaseResult::Kind::judged ? ""
                              : r.Misjudged()                       ? "no"
                                                                    : "yes";
        // The line number, truth, half and outcome are fixed words or digits and are written bare.
        // Every text taken from the manifest or from a replay goes through CsvField.
        csv += std::to_string(c.m_nLine) + "," + CsvField(c.m_strReference) + "," +
               CsvField(c.m_strTest) + "," + (c.m_bLeak ? "leak" : "tight") + "," +
               CsvField(c.m_strLeakSize) + "," + CsvField(c.m_strGain) + "," +
               CsvField(c.m_strNoise) + "," + CsvField(c.m_strClipping) + "," +
               CsvField(c.m_strDisturbance) + "," + CsvField(c.m_strLabel) + "," +
               (r.m_bCalibration ? "calibration" : "validation") + "," + OutcomeName(r.m_kind) +
               "," + CsvField(r.m_strVerdict) + "," + correct + "," + CsvField(r.m_strProblem) +
               "\n";
    }
    return csv;
}

std::string SweepCsv(const std::vector<CSweepPoint>& sweep) {
    std::string csv =
        "threshold,value,cases,detected,missed,false_alarm,correct_tight,reference_not_ok,"
        "PD,PD_low,PD_high,PFA,PFA_low,PFA_high\n";
    // Each sweep point gives three rows, in the order all, calibration, validation.
    for (const CSweepPoint& p : sweep) {
        for (const CaseSet set : {CaseSet::all, CaseSet::calibration, CaseSet::validation}) {
            const CFigures& f = p.Figures(set);
            csv += p.m_strKey + "," + ThresholdText(p.m_strKey, p.m_dValue) + "," +
                   CaseSetName(set) +
                   FormatC(",%d,%d,%d,%d,%d,", f.m_nDetected, f.m_nMissed, f.m_nFalseAlarm,
                           f.m_nCorrectTight, f.m_nReferenceNotOk) +
                   RateCsv(f.Detection()) + "," + RateCsv(f.FalseAlarm()) + "\n";
        }
    }
    return csv;
}

std::string ConditionsCsv(const std::vector<CCaseResult>& results) {
    std::string csv =
        "condition,group,detected,leak_judged,PD,PD_low,PD_high,false_alarm,tight_judged,PFA,"
        "PFA_low,PFA_high\n";
    // These are the same rows as the printed PD_ and PFA_ lines, but the condition keeps its raw
    // name and every row carries PFA columns, including leak_size rows.
    for (const CConditionRow& row : FiguresByCondition(results, OutcomesOf(results))) {
        csv += row.m_strCondition + "," + CsvField(row.m_strGroup) +
               FormatC(",%d,%d,", row.m_detection.m_nSuccesses, row.m_detection.m_nTrials) +
               RateCsv(row.m_detection) +
               FormatC(",%d,%d,", row.m_falseAlarm.m_nSuccesses, row.m_falseAlarm.m_nTrials) +
               RateCsv(row.m_falseAlarm) + "\n";
    }
    return csv;
}

// An existing folder is accepted as it is, and an existing non-folder is refused. A failed status
// call reads as not existing, so creation is tried and any error comes from create_directories.
std::string PrepareOutputFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) {
            return folder + " is not a folder.";
        }
        return {};
    }
    // create_directories returns false when it made nothing. The path did not exist before, so
    // that is reported as a failure with the error's message.
    if (!std::filesystem::create_directories(folder, error)) {
        return "the folder " + folder + " cannot be made: " + error.message();
    }
    return {};
}

std::string WriteOutputFiles(const std::string& folder, const std::vector<COutputFile>& files,
                             const std::vector<CProtectedFile>& inputs) {
    // Each file name is joined onto the folder, and the files keep their given order in the list
    // passed to WritePaths.
    const std::filesystem::path base(folder);
    std::vector<std::pair<std::string, const std::string*>> paths;
    for (const COutputFile& file : files) {
        paths.emplace_back((base / file.m_strName).string(), &file.m_strContent);
    }
    return WritePaths(paths, inputs);
}

std::string WriteOutputFile(const std::string& path, const std::string& content,
                            const std::vector<CProtectedFile>& inputs) {
    // A single file goes through the same checked write as a folder of files.
    return WritePaths({{path, &content}}, inputs);
}

}  // namespace zv
