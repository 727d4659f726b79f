/*
 * Fills the report contents of one tank: the customer and tank texts, the four pressures with one
 * decimal, the verdict judged by the thresholds in force, and the test date and time only when
 * that judgement gives a result. Every stated text then passes through ReportText. Each test
 * sample is turned into a ratio against its band's reference baseline and plotted at its own
 * minute. The mean of those ratios, or the reason there is none, becomes each band's ratio text.
 */
#include "report_contents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/string_table.h"
#include "job/band_ratios.h"
#include "job/judgement.h"
#include "report/report_text.h"
#include "report/stored_date.h"

namespace zv {
namespace {

// True when any sample lacks a number in the band the member pointer selects; an empty series
// gives false.
bool HoldsNoNumber(const CSampleList& series, double CSample::*band) {
    return std::any_of(series.begin(), series.end(),
                       [band](const CSample& s) { return std::isnan(s.*band); });
}

// The mean ratio, or why it could not be computed.
std::string RatioText(double mean, const CTankInfo& tank, double baseline, double CSample::*band) {
    // A finite mean below 1e15 in size gets two decimals, so 1.234 prints "1.23"; a larger one
    // prints with six significant digits.
    if (std::isfinite(mean)) {
        // Beyond any real ratio, two decimals would be hundreds of digits.
        return std::fabs(mean) < 1e15 ? FormatC("%0.02lf", mean) : FormatC("%.6g", mean);
    }
    // The reference is checked before the test, so when both lack numbers the reference message is
    // the one shown.
    if (HoldsNoNumber(tank.m_listReference, band)) {
        return LoadString(kIdsRatioReferenceNoNumber);
    }
    if (HoldsNoNumber(tank.m_listTest, band)) {
        return LoadString(kIdsRatioTestNoNumber);
    }
    // A zero baseline means the ratio could not be formed; any other baseline means the mean fell
    // out of range.
    return LoadString(baseline == 0.0 ? kIdsRatioNotComputed : kIdsRatioOutOfRange);
}

}  // namespace

// The sample index is made a double first, so the product cannot overflow an int; sample 3 with
// delay 20000 gives 3 * 20000 / 60000 = 1.0.
double SampleMinute(std::size_t sample, int delay) {
    // Multiplied, not added up sample by sample, so that a round time is the round number.
    return static_cast<double>(sample) * delay / 60000.0;
}

bool ReportStatesTestDate(const CTankInfo& record, const CEngineSettings& inForce) {
    return JudgeTank(record, inForce).m_nResult != kResultNone;
}

// Empty when both lists fit within kMaxReportSamples; otherwise the message names that limit.
std::string ReportSizeProblem(const CTankInfo& tank) {
    if (tank.m_listReference.size() <= kMaxReportSamples &&
        tank.m_listTest.size() <= kMaxReportSamples) {
        return {};
    }
    return FormatString(kIdsTooManySamples, static_cast<long long>(kMaxReportSamples));
}

CReportContents BuildReportContents(const CJobData& job, const CTankInfo& tank,
                                    const CEngineSettings& inForce) {
    CReportContents report;
    auto& texts = report.m_texts;
    texts[kCustomerName] = job.m_strCustName;
    texts[kCustomerAddress] = job.m_strCustAddress;
    texts[kCustomerCity] = job.m_strCustCity;
    texts[kCustomerState] = job.m_strCustState;
    texts[kCustomerZip] = job.m_strCustZip;
    texts[kTankDescription] = tank.m_strDescription;
    texts[kBeginningBottlePressure] = FormatC("%0.01lf", tank.m_dBeginBottlePressure);
    texts[kEndingBottlePressure] = FormatC("%0.01lf", tank.m_dEndBottlePressure);
    texts[kBeginningTankPressure] = FormatC("%0.01lf", tank.m_dBeginTankPressure);
    texts[kEndingTankPressure] = FormatC("%0.01lf", tank.m_dEndTankPressure);
    const CJudgement judgement = JudgeTank(tank, inForce);
    texts[kTestResult] = VerdictWord(judgement);
    if (ReportStatesTestDate(tank, inForce)) {
        texts[kTestDate] = FourDigitYearDate(tank.m_strTestDate);
        texts[kTestTime] = tank.m_strTestTime;
    }
    // The date and time may still be empty here when the judgement gave no result.
    for (const EReportCell cell : {kCustomerName, kCustomerAddress, kCustomerCity, kCustomerState,
                                   kCustomerZip, kTankDescription, kTestDate, kTestTime}) {
        texts[cell] = ReportText(texts[cell]);
    }

    const double baseline12 = ReferenceBaseline(tank.m_listReference, &CSample::m_dBand12k);
    const double baseline25 = ReferenceBaseline(tank.m_listReference, &CSample::m_dBand25k);
    std::vector<double> ratios12;
    std::vector<double> ratios25;
    // Each sample at its own time: the run's delay, the default one for a run that did not keep
    // it.
    const int delay = tank.m_nTestDelay.value_or(kOlderTestDelay);
    for (const CSample& sample : tank.m_listTest) {
        // The size before this sample's push is its index, so the first sample sits at minute 0.
        const double x = SampleMinute(ratios12.size(), delay);
        ratios12.push_back(TestRatio(sample.m_dBand12k, baseline12));
        ratios25.push_back(TestRatio(sample.m_dBand25k, baseline25));
        report.m_list12k.push_back({x, ratios12.back()});
        report.m_list25k.push_back({x, ratios25.back()});
    }
    texts[kTest12KHzRatio] =
        RatioText(MeanOfRatios(ratios12), tank, baseline12, &CSample::m_dBand12k);
    texts[kTest25KHzRatio] =
        RatioText(MeanOfRatios(ratios25), tank, baseline25, &CSample::m_dBand25k);
    return report;
}

}  // namespace zv
