#include "record_contents.h"

#include <cmath>
#include <limits>

#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "job/band_ratios.h"
#include "job/judgement.h"
#include "report/report_contents.h"
#include "report/report_text.h"
#include "report/stored_date.h"

namespace zv {
namespace {

// "City, ST 12345", leaving out what is empty: an empty field stays blank.
std::string CityLine(const std::string& rawCity, const std::string& rawState,
                     const std::string& rawZip) {
    // Each part read on its own: the three may come in different encodings.
    const std::string city = ReportText(rawCity);
    const std::string state = ReportText(rawState);
    const std::string zip = ReportText(rawZip);
    std::string stateZip = state;
    if (!zip.empty()) {
        stateZip += (stateZip.empty() ? "" : " ") + zip;
    }
    if (city.empty() || stateZip.empty()) {
        return city + stateZip;
    }
    return city + ", " + stateZip;
}

// A band value as the sample lists show it; a value that is no number stays blank.
std::string SampleValueText(double value) {
    return std::isfinite(value) ? FormatC("%.4lf", value) : std::string();
}

std::vector<CRecordSample> RecordSamples(const CSampleList& samples, double leak,
                                         const double* level12k, const double* level25k) {
    std::vector<CRecordSample> rows;
    rows.reserve(samples.size());
    for (const CSample& sample : samples) {
        CRecordSample row;
        row.m_nNumber = static_cast<int>(rows.size()) + 1;
        row.m_dBand12k = sample.m_dBand12k;
        row.m_dBand25k = sample.m_dBand25k;
        row.m_bLeak12k = level12k != nullptr && IsLeakValue(sample.m_dBand12k, *level12k, leak);
        row.m_bLeak25k = level25k != nullptr && IsLeakValue(sample.m_dBand25k, *level25k, leak);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The mean of one band of samples; NaN without any, or when a value is no number.
double SampleMean(const CSampleList& samples, double CSample::*band) {
    double sum = 0.0;
    for (const CSample& sample : samples) {
        sum += sample.*band;
    }
    return samples.empty() ? std::numeric_limits<double>::quiet_NaN()
                           : sum / static_cast<double>(samples.size());
}

}  // namespace

CRecordContents BuildRecordContents(const CJobData& job, int tank, const CTankInfo& record,
                                    const CEngineSettings& settings, const std::string& version) {
    CRecordContents contents;
    auto& fields = contents.m_fields;
    fields[kRecCustName] = job.m_strCustName;
    fields[kRecCustAddress] = job.m_strCustAddress;
    fields[kRecCustCityLine] = CityLine(job.m_strCustCity, job.m_strCustState, job.m_strCustZip);
    fields[kRecCustPhone] = job.m_strCustPhone;
    fields[kRecSiteAddress] = job.m_strSiteAddress;
    fields[kRecSiteCityLine] = CityLine(job.m_strSiteCity, job.m_strSiteState, job.m_strSiteZip);
    fields[kRecContName] = job.m_strContName;
    fields[kRecContAddress] = job.m_strContAddress;
    fields[kRecContCityLine] = CityLine(job.m_strContCity, job.m_strContState, job.m_strContZip);
    fields[kRecContPhone] = job.m_strContPhone;
    fields[kRecOperator] = job.m_strOperator;
    fields[kRecCertification] = job.m_strCertification;
    fields[kRecExpiration] = FourDigitYearDate(job.m_strExpiration);
    fields[kRecTankNumber] = std::to_string(tank + 1);
    fields[kRecDescription] = record.m_strDescription;
    const CJudge judge = JudgeFor(record, settings);
    const CJudgement judgement = judge.Judge(record.m_listReference, record.m_listTest);
    if (ReportStatesTestDate(record, settings)) {
        fields[kRecTestDate] = FourDigitYearDate(record.m_strTestDate);
        fields[kRecTestTime] = record.m_strTestTime;
    }
    for (const ERecordField field :
         {kRecCustName, kRecCustAddress, kRecCustPhone, kRecSiteAddress, kRecContName,
          kRecContAddress, kRecContPhone, kRecOperator, kRecCertification, kRecExpiration,
          kRecDescription, kRecTestDate, kRecTestTime}) {
        fields[field] = ReportText(fields[field]);
    }
    if (judgement.m_nStatus >= kStatusOk && judgement.m_nStatus <= kStatusNoisey) {
        fields[kRecReferenceStatus] = LoadString(kIdsStatusOk + judgement.m_nStatus);
    }
    fields[kRecTestResult] = VerdictWord(judgement);

    const CReportContents plot = BuildReportContents(job, record, settings);
    fields[kRecRatio12k] = plot.m_texts[kTest12KHzRatio];
    fields[kRecRatio25k] = plot.m_texts[kTest25KHzRatio];
    const std::pair<ERecordField, EReportCell> pressures[] = {
        {kRecBeginBottle, kBeginningBottlePressure},
        {kRecEndBottle, kEndingBottlePressure},
        {kRecBeginTank, kBeginningTankPressure},
        {kRecEndTank, kEndingTankPressure},
    };
    for (const auto& [field, cell] : pressures) {
        fields[field] = FormatString(kIdsRecordPsi, plot.m_texts[cell]);
    }

    // The thresholds that judged the test, kept with it; an older record has none and is judged
    // and printed with those in force. Thresholds that fail their check judge nothing.
    const CJudgementThresholds& t = judge.Thresholds();
    contents.m_nThresholdsHeading =
        record.m_judgedWith ? kIdsRecordThresholds : kIdsRecordThresholdsAtPrinting;
    if (judge.Usable()) {
        fields[kRecLeak] = FormatC("%g", t.m_dLeak);
        fields[kRecMax] = std::to_string(t.m_nMax);
        fields[kRecLow] = FormatC("%g", t.m_dLow);
        fields[kRecHigh] = FormatC("%g", t.m_dHigh);
        fields[kRecVar] = FormatC("%g", t.m_dVar);
        fields[kRecReferencePoints] = std::to_string(t.m_nReferencePoints);
    }
    const double level12k = ReferenceLevel(record.m_listReference, 0);
    const double level25k = ReferenceLevel(record.m_listReference, 1);
    // Without a reference, or without thresholds that can judge, there is no limit to exceed.
    const bool judged = !record.m_listReference.empty() && judge.Usable();
    const std::pair<double, double CSample::*> bands[] = {{level12k, &CSample::m_dBand12k},
                                                          {level25k, &CSample::m_dBand25k}};
    for (std::size_t band = 0; band < 2; ++band) {
        std::vector<double> values;
        values.reserve(record.m_listTest.size());
        for (const CSample& sample : record.m_listTest) {
            values.push_back(sample.*bands[band].second);
        }
        contents.m_nDecimals[band] =
            judged ? RecordDecimals(values, t.m_dLeak * bands[band].first) : kLeastRecordDecimals;
    }
    fields[kRecLevel12k] = RecordValueText(level12k, contents.m_nDecimals[0]);
    fields[kRecLevel25k] = RecordValueText(level25k, contents.m_nDecimals[1]);
    fields[kRecVersion] = version;
    std::string resampled;
    for (const auto& [id, run] :
         {std::pair{kIdsRecordReferenceResampled, record.m_referenceResampled},
          std::pair{kIdsRecordTestResampled, record.m_testResampled}}) {
        if (run) {
            resampled +=
                (resampled.empty() ? "" : " ") + FormatString(id, run->m_nDeviceRate, run->m_nRate);
        }
    }
    fields[kRecResampled] = resampled;
    // A band is named for a frequency; the reader sees which frequencies it really summed, as
    // each run kept them (a run stored before they were kept: as the settings place them now).
    const CRunBands testBands = record.m_testBands.value_or(settings.Bands());
    const CRunBands referenceBands = record.m_referenceBands.value_or(settings.Bands());
    for (const auto& [band, field] : {std::pair{0, kRecBandEdges12k}, {1, kRecBandEdges25k}}) {
        const std::string test = FormatBandEdges(testBands.Edges(band));
        const std::string reference = FormatBandEdges(referenceBands.Edges(band));
        fields[field] = test == reference
                            ? test
                            : test + " " + FormatString(kIdsRecordBandEdgesOfRuns, reference);
    }

    // Every figure beside what it is formed from, so that a reader can redo each step from the
    // printed samples: the ratio is the test mean over the reference mean (which is the mean of
    // the plotted ratios), the LEAK marks compare each test value with Leak times the level.
    const CSampleList& reference = record.m_listReference;
    const CSampleList& test = record.m_listTest;
    fields[kRecTestMean12k] = SampleValueText(SampleMean(test, &CSample::m_dBand12k));
    fields[kRecTestMean25k] = SampleValueText(SampleMean(test, &CSample::m_dBand25k));
    fields[kRecReferenceMean12k] =
        SampleValueText(ReferenceBaseline(reference, &CSample::m_dBand12k));
    fields[kRecReferenceMean25k] =
        SampleValueText(ReferenceBaseline(reference, &CSample::m_dBand25k));
    if (judge.Usable()) {
        fields[kRecLeakLimit12k] = RecordValueText(t.m_dLeak * level12k, contents.m_nDecimals[0]);
        fields[kRecLeakLimit25k] = RecordValueText(t.m_dLeak * level25k, contents.m_nDecimals[1]);
    }
    const auto count = [](const CSampleList& samples) {
        return static_cast<long long>(samples.size());
    };
    fields[kRecTestMeanLabel] = test.size() == 1 ? LoadString(kIdsRecordTestMeanOne)
                                                 : FormatString(kIdsRecordTestMean, count(test));
    fields[kRecReferenceMeanLabel] =
        reference.size() > 2    ? FormatString(kIdsRecordReferenceTrimmed, count(reference))
        : reference.size() == 2 ? FormatString(kIdsRecordReferenceMean, count(reference))
        : reference.size() == 1 ? LoadString(kIdsRecordReferenceOne)
                                : LoadString(kIdsRecordReferenceNone);
    fields[kRecRatioLabel] = LoadString(kIdsRecordRatio);
    fields[kRecLevelLabel] =
        LoadString(reference.size() >= 3 ? kIdsRecordLevelSecond : kIdsRecordLevelLowest);
    fields[kRecLeakLimitLabel] = FormatString(kIdsRecordLeakLimit, FormatC("%g", t.m_dLeak));

    contents.m_reference = RecordSamples(record.m_listReference, t.m_dLeak, nullptr, nullptr);
    contents.m_test = RecordSamples(record.m_listTest, t.m_dLeak, judged ? &level12k : nullptr,
                                    judged ? &level25k : nullptr);
    return contents;
}

std::string ProgramVersion() {
    return ZEVODU_PROGRAM_VERSION;
}

}  // namespace zv
