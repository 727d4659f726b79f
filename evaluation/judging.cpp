/*
 * Judges each manifest case by replaying its reference and test recordings and classifying the
 * replay's exit code and printed lines. JudgeCases builds one CReadSettings shared read-only by
 * all workers; it answers the two settings the capture asks for from the engine settings instead
 * of a settings store. Workers take case indices from an atomic counter, and each case's output
 * goes into a CVerdictLines that keeps only status and result lines. JudgeCase maps those lines
 * and the exit code to judged, referenceNotOk or unusable. SplitHalves runs only after every
 * worker has joined.
 */
#include "judging.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <sstream>
#include <streambuf>
#include <thread>

#include "acquisition/recording_file.h"
#include "analysis/recording.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"

namespace zv {
namespace {

// The settings as read once: the workers must not read a settings store together, and the
// capture runs ask it nothing but the reference's length.
class CReadSettings : public CProfileReader {
public:
    explicit CReadSettings(const CEngineSettings& settings) : m_settings(settings) {}
    // Only Test-Ref/Points and Input/Rate are answered from the settings. Every other key returns
    // the caller's default.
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
    // String settings are never answered, so every caller gets its own default.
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
        // Searches from the newest kept line backwards, so the last matching line wins. With
        // prefix "result\t", a kept "result\tGOOD" gives "GOOD".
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
            // A finished line is kept only when it starts with status or result followed by a tab.
            // Other lines are dropped at their line break, so memory holds those lines plus the
            // current one. A last line without a line break is never kept.
            if (m_line.rfind("status\t", 0) == 0 || m_line.rfind("result\t", 0) == 0) {
                m_kept.push_back(m_line);
            }
            m_line.clear();
        } else if (c != traits_type::eof()) {
            m_line += static_cast<char>(c);
        }
        // Returning not_eof tells the stream that every character was accepted, so the stream
        // never enters a failed state.
        return traits_type::not_eof(c);
    }

private:
    std::string m_line;
    std::vector<std::string> m_kept;
};

// Only the first line of the error text is kept, with a fixed program prefix removed when it
// leads.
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
        // A case is judged only with exit code 0 and a result line. It is referenceNotOk only with
        // kExitReferenceNotOk and a status line, and then the status text is kept as its verdict.
        // Any other combination stays unusable and gets the first error line, or "no verdict" when
        // nothing was written to err.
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
    // An unusable case drops any partly filled series, so later judging from stored values has
    // nothing from it.
    if (result.m_kind == CCaseResult::Kind::unusable) {
        result.m_series = {};
    }
    return result;
}

}  // namespace

// Any judged verdict that differs from the expected text counts as wrong. For a leak case that
// includes INPUT-FAILED and INCOMPLETE as well as GOOD.
bool CCaseResult::Misjudged() const {
    if (m_kind != Kind::judged) {
        return false;
    }
    return m_strVerdict != LoadString(m_case.m_bLeak ? kIdsResultFail : kIdsResultGood);
}

void SplitHalves(std::vector<CCaseResult>& results) {
    // Each truth keeps its own counter. For tight, leak, tight, tight: the tight cases count 0, 1,
    // 2 and become calibration, validation, calibration, and the leak case counts 0 and becomes
    // calibration.
    int seen[2] = {0, 0};  // tight, leak
    for (CCaseResult& result : results) {
        result.m_bCalibration = seen[result.m_case.m_bLeak ? 1 : 0]++ % 2 == 0;
    }
}

std::vector<CCaseResult> JudgeCases(const CEngineSettings& settings,
                                    const std::vector<CManifestCase>& cases, unsigned threads) {
    std::vector<CCaseResult> results(cases.size());
    const CReadSettings profile(settings);
    if (threads == 0) {
        // hardware_concurrency may report 0, and max keeps at least one worker.
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    // There are never more workers than cases. With no cases this gives 0, no thread starts and
    // the call to work finds nothing to do.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, cases.size()));
    // Each index is taken exactly once, so every results element is written by one thread only and
    // the threads never share an element.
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
    // The calling thread works as one of the workers, which is why the loop above starts threads -
    // 1 others.
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    // The halves are set after all joins because SplitHalves reads every result in manifest order.
    SplitHalves(results);
    return results;
}

}  // namespace zv
