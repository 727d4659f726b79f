// What an evaluation prints and writes: its tab-separated lines, its CSV tables, and the files of
// its output folder, each whole or not at all and none over an input.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "evaluation/counting.h"
#include "evaluation/sweep.h"

namespace zv {

class CJudge;

// The threshold the summary speaks for and its figures on the validation half.
struct CSummary {
    std::string m_strLeak;  // the Leak threshold as printed
    std::string m_strMax;
    bool m_bRecommended = false;        // chosen on the calibration half; else the settings' own
    std::vector<CConditionRow> m_rows;  // by condition, on the validation half
    CFigures m_figures;                 // the validation half
    // The first leak size, in FiguresByCondition's order, detected at kLeastDetectionRate or
    // more; none when no size is.
    std::optional<CConditionRow> SmallestDetectedSize() const;
    // PD >= kLeastDetectionRate at some leak size and PFA <= kMostFalseAlarmRate, on this set.
    bool CriteriaMet() const;
};

// The summary of the cases: at the recommended Leak when there is one (Max as set), else at the
// settings' own thresholds, judged on the validation half.
CSummary Summarize(const std::vector<CCaseResult>& results, const std::vector<CSweepPoint>& sweep,
                   const CJudgementThresholds& thresholds);

// The tab-separated lines --evaluate prints. Fields from the manifest are escaped (EscapedField)
// so each line keeps its fields.
void WriteEvaluation(std::ostream& out, const std::vector<CCaseResult>& results,
                     const std::vector<CSweepPoint>& sweep, const CJudgementThresholds& thresholds);

// The per-case table, the sweep and the figures by condition as CSV text, for a spreadsheet.
std::string CaseTableCsv(const std::vector<CCaseResult>& results);
std::string SweepCsv(const std::vector<CSweepPoint>& sweep);
std::string ConditionsCsv(const std::vector<CCaseResult>& results);

// A field as CSV writes it (RFC 4180): quoted when it holds a comma, a quote or a line break,
// quotes doubled.
std::string CsvField(const std::string& text);

// One file of an output folder: its name in the folder and its whole content.
struct COutputFile {
    std::string m_strName;
    std::string m_strContent;
};

// Writes the files into folder, none over an input (OutputRefusal), each through the safe
// replace of the job files. Every file is refused or written in full to its temporary file
// before any replaces its old version, so a refusal or a failed write (a full disk) keeps every
// old file. Returns the sentence of the failure, naming the file, or empty.
std::string WriteOutputFiles(const std::string& folder, const std::vector<COutputFile>& files,
                             const std::vector<CProtectedFile>& inputs);

// One file written as WriteOutputFiles writes it; the sentence of the refusal or failure, or
// empty.
std::string WriteOutputFile(const std::string& path, const std::string& content,
                            const std::vector<CProtectedFile>& inputs);

// Creates the output folder when it does not exist; the sentence of a failure, else empty.
std::string PrepareOutputFolder(const std::string& folder);

}  // namespace zv
