#include "evaluation.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <system_error>
#include <thread>

#include "acquisition/recording_file.h"
#include "analysis/recording.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/output_file.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "job/judgement.h"
#include "job/mirror_file.h"

namespace zv {
namespace {

// The settings as read once: the workers must not read a settings store together, and the
// capture runs ask it nothing but the reference's length.
class CReadSettings : public CProfileReader {
public:
    explicit CReadSettings(const CEngineSettings& settings) : m_settings(settings) {}
    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) const override {
        if (section == "Test-Ref" && key == "Points") {
            return m_settings.m_nReferencePoints;
        }
        if (section == "Input" && key == "Rate") {
            return m_settings.m_nRate;
        }
        return defaultValue;
    }
    std::string GetProfileString(const std::string&, const std::string&,
                                 const std::string& defaultValue) const override {
        return defaultValue;
    }

private:
    const CEngineSettings& m_settings;
};

// The lines of the samples are not wanted; only the status and the result are read back.
class CVerdictLines : public std::streambuf {
public:
    // The text of the last line that began with prefix; none when there was none.
    std::optional<std::string> Value(const std::string& prefix) const {
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            if (it->rfind(prefix, 0) == 0) {
                return it->substr(prefix.size());
            }
        }
        return std::nullopt;
    }

protected:
    int overflow(int c) override {
        if (c == '\n') {
            if (m_line.rfind("status\t", 0) == 0 || m_line.rfind("result\t", 0) == 0) {
                m_kept.push_back(m_line);
            }
            m_line.clear();
        } else if (c != traits_type::eof()) {
            m_line += static_cast<char>(c);
        }
        return traits_type::not_eof(c);
    }

private:
    std::string m_line;
    std::vector<std::string> m_kept;
};

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    const std::string prefix = "Zevodu: ";
    if (line.rfind(prefix, 0) == 0) {
        line.erase(0, prefix.size());
    }
    return line;
}

CCaseResult JudgeCase(const CEngineSettings& settings, const CProfileReader& profile,
                      const CManifestCase& entry) {
    CCaseResult result;
    result.m_case = entry;
    std::ostringstream err;
    try {
        CRecording reference = LoadRecording(entry.m_strReference, settings.m_nRate);
        CRecording test = LoadRecording(entry.m_strTest, settings.m_nRate);
        CVerdictLines lines;
        std::ostream out(&lines);
        const int code =
            ReplayRecordings(profile, settings, reference, &test, "", out, err, &result.m_series);
        const std::optional<std::string> status = lines.Value("status\t");
        const std::optional<std::string> verdict = lines.Value("result\t");
        if (code == 0 && verdict) {
            result.m_kind = CCaseResult::Kind::judged;
            result.m_strVerdict = *verdict;
        } else if (code == kExitReferenceNotOk && status) {
            result.m_kind = CCaseResult::Kind::referenceNotOk;
            result.m_strVerdict = *status;
        } else {
            result.m_strProblem = err.str().empty() ? "no verdict" : FirstLine(err.str());
        }
    } catch (const CException& e) {
        result.m_strProblem = e.ErrorText();
    } catch (const std::exception& e) {
        result.m_strProblem = e.what();
    }
    if (result.m_kind == CCaseResult::Kind::unusable) {
        result.m_series = {};
    }
    return result;
}

void Count(CFigures& figures, bool leak, CCaseResult::Kind kind, const std::string& verdict) {
    if (kind == CCaseResult::Kind::unusable) {
        return;
    }
    ++figures.m_nCases;
    ++(leak ? figures.m_nLeak : figures.m_nTight);
    if (kind == CCaseResult::Kind::referenceNotOk) {
        ++figures.m_nReferenceNotOk;
        return;
    }
    const bool fail = verdict == LoadString(kIdsResultFail);
    const bool good = verdict == LoadString(kIdsResultGood);
    if (leak) {
        ++(fail ? figures.m_nDetected : figures.m_nMissed);
    } else {
        ++(good ? figures.m_nCorrectTight : figures.m_nFalseAlarm);
    }
}

std::string Number(double value) {
    return FormatC("%.4f", value);
}

std::string RateFields(const CRate& rate) {
    const CRateInterval interval = rate.Interval();
    const std::optional<double> value = rate.Value();
    return (value ? Number(*value) : std::string("n/a")) + "\t" + Number(interval.m_dLow) + "\t" +
           Number(interval.m_dHigh);
}

std::string ThresholdText(const CSweepPoint& point) {
    return point.m_strKey == "Max" ? FormatC("%d", static_cast<int>(point.m_dValue))
                                   : FormatC("%.2f", point.m_dValue);
}

std::string RateCsv(const CRate& rate) {
    const std::optional<double> value = rate.Value();
    const CRateInterval interval = rate.Interval();
    return (value ? FormatC("%.6f", *value) : std::string()) + "," +
           FormatC("%.6f,%.6f", interval.m_dLow, interval.m_dHigh);
}

}  // namespace

bool CCaseResult::Misjudged() const {
    if (m_kind != Kind::judged) {
        return false;
    }
    return m_strVerdict != LoadString(m_case.m_bLeak ? kIdsResultFail : kIdsResultGood);
}

std::vector<CCaseResult> JudgeCases(const CEngineSettings& settings,
                                    const std::vector<CManifestCase>& cases, unsigned threads) {
    std::vector<CCaseResult> results(cases.size());
    const CReadSettings profile(settings);
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, cases.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < cases.size(); i = next++) {
            results[i] = JudgeCase(settings, profile, cases[i]);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    return results;
}

std::optional<double> CRate::Value() const {
    if (m_nTrials <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(m_nSuccesses) / m_nTrials;
}

CFigures CountResults(const std::vector<CCaseResult>& results) {
    CFigures figures;
    for (const CCaseResult& result : results) {
        Count(figures, result.m_case.m_bLeak, result.m_kind, result.m_strVerdict);
    }
    return figures;
}

std::vector<std::pair<std::string, CRate>> DetectionBySize(
    const std::vector<CCaseResult>& results) {
    std::map<std::string, CRate> bySize;
    for (const CCaseResult& result : results) {
        if (!result.m_case.m_bLeak || result.m_case.m_strLeakSize.empty() ||
            result.m_kind != CCaseResult::Kind::judged) {
            continue;
        }
        CRate& rate = bySize[result.m_case.m_strLeakSize];
        ++rate.m_nTrials;
        if (!result.Misjudged()) {
            ++rate.m_nSuccesses;
        }
    }
    std::vector<std::pair<std::string, CRate>> sizes(bySize.begin(), bySize.end());
    auto numeric = [](const std::string& text, double& value) {
        char* end = nullptr;
        value = StrToDC(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' && std::isfinite(value);
    };
    bool allNumbers = true;
    for (const auto& [size, rate] : sizes) {
        double value = 0.0;
        allNumbers = allNumbers && numeric(size, value);
    }
    if (allNumbers) {
        std::stable_sort(sizes.begin(), sizes.end(), [&](const auto& a, const auto& b) {
            double x = 0.0;
            double y = 0.0;
            numeric(a.first, x);
            numeric(b.first, y);
            return x < y;
        });
    }
    return sizes;
}

CFigures RejudgeResults(const std::vector<CCaseResult>& results, const CJudge& judge) {
    CFigures figures;
    for (const CCaseResult& result : results) {
        if (result.m_kind == CCaseResult::Kind::unusable) {
            continue;
        }
        const CJudgement judgement =
            judge.Judge(result.m_series.m_reference, result.m_series.m_test);
        const CCaseResult::Kind kind = judgement.ReferenceNotOk()
                                           ? CCaseResult::Kind::referenceNotOk
                                           : CCaseResult::Kind::judged;
        Count(figures, result.m_case.m_bLeak, kind, VerdictWord(judgement));
    }
    return figures;
}

std::vector<CSweepPoint> SweepThresholds(const std::vector<CCaseResult>& results,
                                         const CJudgementThresholds& thresholds) {
    std::vector<CSweepPoint> sweep;
    auto add = [&](const char* key, double value) {
        CJudgementThresholds varied = thresholds;
        if (std::string(key) == "Leak") {
            varied.m_dLeak = value;
        } else {
            varied.m_nMax = static_cast<int>(value);
        }
        const CJudge judge(varied);
        if (judge.Usable()) {
            sweep.push_back({key, value, RejudgeResults(results, judge)});
        }
    };
    std::set<double> leaks{thresholds.m_dLeak};
    for (int step = 21; step <= 100; ++step) {
        leaks.insert(step * 0.05);
    }
    for (double leak : leaks) {
        add("Leak", leak);
    }
    std::set<int> maxima{thresholds.m_nMax};
    for (int max = 0; max <= thresholds.m_nPoints; ++max) {
        maxima.insert(max);
    }
    for (int max : maxima) {
        add("Max", max);
    }
    return sweep;
}

std::optional<CSweepPoint> RecommendLeak(const std::vector<CSweepPoint>& sweep) {
    std::optional<CSweepPoint> best;
    for (const CSweepPoint& point : sweep) {
        const std::optional<double> pd = point.m_figures.Detection().Value();
        const std::optional<double> pfa = point.m_figures.FalseAlarm().Value();
        if (point.m_strKey != "Leak" || !pd || !pfa || *pfa > kMostFalseAlarmRate) {
            continue;
        }
        if (best) {
            const double bestPd = *best->m_figures.Detection().Value();
            const double bestPfa = *best->m_figures.FalseAlarm().Value();
            if (*pd < bestPd || (*pd == bestPd && *pfa > bestPfa)) {
                continue;
            }
            // Equal in both: the sweep goes upwards, so the later is the higher threshold.
        }
        best = point;
    }
    return best;
}

void WriteEvaluation(std::ostream& out, const std::vector<CCaseResult>& results,
                     const std::vector<CSweepPoint>& sweep) {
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
    for (const auto& [size, rate] : DetectionBySize(results)) {
        out << "PD_size\t" << size << "\t" << RateFields(rate) << "\t" << rate.m_nSuccesses << "\t"
            << rate.m_nTrials << "\n";
    }
    for (const CCaseResult& result : results) {
        if (result.Misjudged()) {
            out << "wrong\t" << result.m_case.m_nLine << "\t" << result.m_case.m_strLabel << "\t"
                << (result.m_case.m_bLeak ? "leak" : "tight") << "\t" << result.m_strVerdict
                << "\n";
        }
    }
    for (const CCaseResult& result : results) {
        if (result.m_kind == CCaseResult::Kind::unusable) {
            out << "unusable\t" << result.m_case.m_nLine << "\t" << result.m_case.m_strLabel << "\t"
                << result.m_strProblem << "\n";
        }
    }
    for (const CSweepPoint& point : sweep) {
        out << "sweep\t" << point.m_strKey << "\t" << ThresholdText(point) << "\t"
            << RateFields(point.m_figures.Detection()) << "\t"
            << RateFields(point.m_figures.FalseAlarm()) << "\n";
    }
    if (const std::optional<CSweepPoint> best = RecommendLeak(sweep)) {
        out << "recommended_leak\t" << ThresholdText(*best) << "\t"
            << RateFields(best->m_figures.Detection()) << "\t"
            << RateFields(best->m_figures.FalseAlarm()) << "\n";
    } else {
        out << "recommended_leak\tnone\tno Leak threshold keeps PFA at or below 5 %\n";
    }
}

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
    std::string csv = "line,reference,test,truth,leak_size,label,outcome,verdict,correct,problem\n";
    for (const CCaseResult& r : results) {
        const char* outcome = r.m_kind == CCaseResult::Kind::judged           ? "judged"
                              : r.m_kind == CCaseResult::Kind::referenceNotOk ? "reference_not_ok"
                                                                              : "unusable";
        const char* correct = r.m_kind != CCaseResult::Kind::judged ? ""
                              : r.Misjudged()                       ? "no"
                                                                    : "yes";
        csv += std::to_string(r.m_case.m_nLine) + "," + CsvField(r.m_case.m_strReference) + "," +
               CsvField(r.m_case.m_strTest) + "," + (r.m_case.m_bLeak ? "leak" : "tight") + "," +
               CsvField(r.m_case.m_strLeakSize) + "," + CsvField(r.m_case.m_strLabel) + "," +
               outcome + "," + CsvField(r.m_strVerdict) + "," + correct + "," +
               CsvField(r.m_strProblem) + "\n";
    }
    return csv;
}

std::string SweepCsv(const std::vector<CSweepPoint>& sweep) {
    std::string csv =
        "threshold,value,detected,missed,false_alarm,correct_tight,reference_not_ok,"
        "PD,PD_low,PD_high,PFA,PFA_low,PFA_high\n";
    for (const CSweepPoint& p : sweep) {
        const CFigures& f = p.m_figures;
        csv += p.m_strKey + "," + ThresholdText(p) +
               FormatC(",%d,%d,%d,%d,%d,", f.m_nDetected, f.m_nMissed, f.m_nFalseAlarm,
                       f.m_nCorrectTight, f.m_nReferenceNotOk) +
               RateCsv(f.Detection()) + "," + RateCsv(f.FalseAlarm()) + "\n";
    }
    return csv;
}

std::string PrepareOutputFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) {
            return folder + " is not a folder.";
        }
        return {};
    }
    if (!std::filesystem::create_directories(folder, error)) {
        return "the folder " + folder + " cannot be made: " + error.message();
    }
    return {};
}

std::string WriteOutputFile(const std::string& path, const std::string& content,
                            const std::vector<CProtectedFile>& inputs) {
    if (std::string refusal = OutputRefusal(path, inputs); !refusal.empty()) {
        return refusal;
    }
    CMirrorFile file;
    file.Open(path, CMirrorFile::Mode::write);
    try {
        file.Write(content);
        file.Close();
    } catch (...) {
        file.Abort();
        throw;
    }
    return {};
}

int RunEvaluation(const CProfileReader& profile, const CEvaluationRequest& request,
                  std::ostream& out, std::ostream& err, CEvaluation* done) {
    const CEngineSettings settings = CEngineSettings::Read(profile);
    if (const auto problems = settings.Problems(); !problems.empty()) {
        err << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
        return 2;
    }
    std::vector<CManifestCase> cases;
    try {
        cases = LoadManifest(request.m_strManifest);
    } catch (const CManifestError& e) {
        err << "Zevodu: " << e.what() << "\n";
        return 2;
    }
    if (cases.empty()) {
        err << "Zevodu: " << request.m_strManifest << " names no case after its header.\n";
        return 2;
    }
    if (!request.m_strOutput.empty()) {
        if (const std::string problem = PrepareOutputFolder(request.m_strOutput);
            !problem.empty()) {
            err << "Zevodu: " << problem << "\n";
            return 2;
        }
    }
    CEvaluation evaluation;
    evaluation.m_results = JudgeCases(settings, cases, request.m_nThreads);
    const auto usable =
        std::find_if(evaluation.m_results.begin(), evaluation.m_results.end(),
                     [](const CCaseResult& r) { return r.m_kind != CCaseResult::Kind::unusable; });
    if (usable == evaluation.m_results.end()) {
        const CCaseResult& first = evaluation.m_results.front();
        err << "Zevodu: " << request.m_strManifest << " has no usable case (line "
            << first.m_case.m_nLine << ": " << first.m_strProblem << ").\n";
        return 2;
    }
    evaluation.m_sweep = SweepThresholds(evaluation.m_results, settings.Thresholds());
    evaluation.m_inputs = request.m_boardInputs;
    evaluation.m_inputs.push_back({request.m_strManifest, "the manifest " + request.m_strManifest});
    for (const CManifestCase& entry : cases) {
        for (const std::string& recording : {entry.m_strReference, entry.m_strTest}) {
            evaluation.m_inputs.push_back({recording, FormatString(kIdsRecordingNamed, recording)});
        }
    }
    WriteEvaluation(out, evaluation.m_results, evaluation.m_sweep);
    if (!request.m_strOutput.empty()) {
        const std::filesystem::path folder(request.m_strOutput);
        const std::pair<const char*, std::string> tables[] = {
            {"cases.csv", CaseTableCsv(evaluation.m_results)},
            {"sweep.csv", SweepCsv(evaluation.m_sweep)},
        };
        for (const auto& [name, content] : tables) {
            const std::string path = (folder / name).string();
            try {
                if (const std::string refusal = WriteOutputFile(path, content, evaluation.m_inputs);
                    !refusal.empty()) {
                    err << "Zevodu: " << refusal << "\n";
                    return 2;
                }
            } catch (const CException& e) {
                err << "Zevodu: " << e.ErrorText() << "\n";
                return 2;
            }
        }
    }
    if (done != nullptr) {
        *done = std::move(evaluation);
    }
    return 0;
}

}  // namespace zv
