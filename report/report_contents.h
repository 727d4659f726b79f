// What the report of one tank shows: the texts of the template's fifteen named cells and the
// two series of test-to-reference ratios, with its record page and its number.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "analysis/engine_settings.h"
#include "job/job_data.h"
#include "report/record_contents.h"

namespace zv {

// The named cells in the order the generator fills them.
inline constexpr std::array<const char*, 15> kReportCellNames = {
    "CustomerName",
    "CustomerAddress",
    "CustomerCity",
    "CustomerState",
    "CustomerZip",
    "TankDescription",
    "BeginningBottlePressure",
    "EndingBottlePressure",
    "BeginningTankPressure",
    "EndingTankPressure",
    "TestResult",
    "TestDate",
    "TestTime",
    "Test12KHzRatio",
    "Test25KHzRatio",
};

enum EReportCell {
    kCustomerName,
    kCustomerAddress,
    kCustomerCity,
    kCustomerState,
    kCustomerZip,
    kTankDescription,
    kBeginningBottlePressure,
    kEndingBottlePressure,
    kBeginningTankPressure,
    kEndingTankPressure,
    kTestResult,
    kTestDate,
    kTestTime,
    kTest12KHzRatio,
    kTest25KHzRatio,
};

// Appending never moves the points already in the series.
using CDataPointList = std::deque<CDataPoint>;

// Which pages of the report are made: the plot, the record or both.
enum class CReportPages { Plot, Record, All };

struct CReportContents {
    std::array<std::string, kReportCellNames.size()> m_texts;
    CDataPointList m_list12k;  // minute, ratio; a ratio that cannot be computed is NaN
    CDataPointList m_list25k;
    // The record page; none when only the plot page is made.
    std::optional<CRecordContents> m_record;
    // Printed with "page N of M" at the foot of every page; none when empty.
    std::string m_strReportNumber;
};

// Whether the report states the test's date and time: only for a judged test (a run cut short
// has none of its own, and the record's date may be that of a run discarded since).
bool ReportStatesTestDate(const CTankInfo& record, const CEngineSettings& inForce);

// The minute at which test sample (from 0) of a run with delay milliseconds between samples was
// taken.
double SampleMinute(std::size_t sample, int delay);

// The most samples of either series a report is made of. Its time and memory grow with the
// samples (a few hundred bytes each); beyond this the report is refused before anything is made.
inline constexpr std::size_t kMaxReportSamples = 100000;
// The sentence refusing the report of tank for its size, or the empty text when it can be made.
std::string ReportSizeProblem(const CTankInfo& tank);

// The report of tank for job. Ratios against a zero baseline cannot be computed: their points
// carry NaN and the mean ratio cell says so in words.
CReportContents BuildReportContents(const CJobData& job, const CTankInfo& tank,
                                    const CEngineSettings& inForce);

}  // namespace zv
