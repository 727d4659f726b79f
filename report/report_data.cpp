#include "report_data.h"

#include <cmath>
#include <limits>

#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/path_helpers.h"
#include "base/string_table.h"
#include "job/samples_csv.h"
#include "report/report_text.h"

namespace zv {
namespace {

bool HasData(const CTankInfo& tank) {
    return !tank.m_listReference.empty() && !tank.m_listTest.empty();
}

std::string RatioText(double mean) {
    if (!std::isfinite(mean)) {
        return LoadString(kIdsRatioNotComputed);
    }
    // Beyond any real ratio, two decimals would be hundreds of digits.
    return std::fabs(mean) < 1e15 ? FormatC("%0.02lf", mean) : FormatC("%.6g", mean);
}

// The mean of ratios whose sum may pass the largest double although each is finite.
double MeanRatio(const CDataPointList& points, double sum) {
    const double count = static_cast<double>(points.size());
    if (std::isfinite(sum)) {
        return sum / count;
    }
    double mean = 0.0;
    for (const CDataPoint& point : points) {
        mean += point.m_dY / count;
    }
    return mean;
}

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

}  // namespace

double ReferenceBaseline(const CSampleList& reference, double CSample::*band) {
    if (reference.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    double smallest = reference.front().*band;
    double largest = smallest;
    for (const CSample& sample : reference) {
        const double value = sample.*band;
        sum += value;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    const double count = static_cast<double>(reference.size());
    if (reference.size() > 2) {
        return (sum - smallest - largest) / (count - 2);
    }
    // Too few values to drop the extremes: their plain mean.
    return sum / count;
}

std::string ReportSizeProblem(const CTankInfo& tank) {
    if (tank.m_listReference.size() <= kMaxReportSamples &&
        tank.m_listTest.size() <= kMaxReportSamples) {
        return {};
    }
    return FormatString(kIdsTooManySamples, static_cast<long long>(kMaxReportSamples));
}

CReportContents BuildReportContents(const CJobData& job, const CTankInfo& tank) {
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
    texts[kTestResult] = tank.GetResultWord(false);
    texts[kTestDate] = tank.m_strTestDate;
    texts[kTestTime] = tank.m_strTestTime;
    for (const EReportCell cell : {kCustomerName, kCustomerAddress, kCustomerCity, kCustomerState,
                                   kCustomerZip, kTankDescription, kTestDate, kTestTime}) {
        texts[cell] = ReportText(texts[cell]);
    }

    const double baseline12 = ReferenceBaseline(tank.m_listReference, &CSample::m_dBand12k);
    const double baseline25 = ReferenceBaseline(tank.m_listReference, &CSample::m_dBand25k);
    constexpr double kNotComputed = std::numeric_limits<double>::quiet_NaN();
    double sum12 = 0.0;
    double sum25 = 0.0;
    double x = 0.0;
    for (const CSample& sample : tank.m_listTest) {
        const double ratio12 = baseline12 != 0.0 ? sample.m_dBand12k / baseline12 : kNotComputed;
        const double ratio25 = baseline25 != 0.0 ? sample.m_dBand25k / baseline25 : kNotComputed;
        report.m_list12k.push_back({x, ratio12});
        report.m_list25k.push_back({x, ratio25});
        sum12 += ratio12;
        sum25 += ratio25;
        x += 0.1;
    }
    const double count = static_cast<double>(tank.m_listTest.size());
    texts[kTest12KHzRatio] =
        RatioText(count > 0 ? MeanRatio(report.m_list12k, sum12) : kNotComputed);
    texts[kTest25KHzRatio] =
        RatioText(count > 0 ? MeanRatio(report.m_list25k, sum25) : kNotComputed);
    return report;
}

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
    fields[kRecExpiration] = job.m_strExpiration;
    fields[kRecTankNumber] = std::to_string(tank + 1);
    fields[kRecDescription] = record.m_strDescription;
    fields[kRecTestDate] = record.m_strTestDate;
    fields[kRecTestTime] = record.m_strTestTime;
    for (const ERecordField field :
         {kRecCustName, kRecCustAddress, kRecCustPhone, kRecSiteAddress, kRecContName,
          kRecContAddress, kRecContPhone, kRecOperator, kRecCertification, kRecExpiration,
          kRecDescription, kRecTestDate, kRecTestTime}) {
        fields[field] = ReportText(fields[field]);
    }

    // The status is not kept in the job files: a loaded reference is classified again with the
    // thresholds in force, as the Reference page does; unusable thresholds classify nothing.
    int status = record.m_nReferenceStatus;
    if (status < 0 && !record.m_listReference.empty() && settings.Check().empty()) {
        CVerizoTest engine;
        settings.ApplyTo(engine);
        status = engine.EvaluateReference(record.m_listReference);
    }
    if (status >= kStatusOk && status <= kStatusNoisey) {
        fields[kRecReferenceStatus] = LoadString(kIdsStatusOk + status);
    }
    fields[kRecTestResult] = record.GetResultWord(false);

    const CReportContents plot = BuildReportContents(job, record);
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

    fields[kRecLeak] = FormatC("%g", settings.m_dLeak);
    fields[kRecMax] = std::to_string(settings.m_nMax);
    fields[kRecLow] = FormatC("%g", settings.m_dLow);
    fields[kRecHigh] = FormatC("%g", settings.m_dHigh);
    fields[kRecVar] = FormatC("%g", settings.m_dVar);
    fields[kRecReferencePoints] = std::to_string(settings.m_nReferencePoints);
    const double level12k = ReferenceLevel(record.m_listReference, 0);
    const double level25k = ReferenceLevel(record.m_listReference, 1);
    fields[kRecLevel12k] = SampleValueText(level12k);
    fields[kRecLevel25k] = SampleValueText(level25k);
    fields[kRecVersion] = version;

    contents.m_reference =
        RecordSamples(record.m_listReference, settings.m_dLeak, nullptr, nullptr);
    // Without a reference there is no limit to exceed.
    const bool judged = !record.m_listReference.empty();
    contents.m_test = RecordSamples(record.m_listTest, settings.m_dLeak,
                                    judged ? &level12k : nullptr, judged ? &level25k : nullptr);
    return contents;
}

std::string ProgramVersion() {
    return ZEVODU_PROGRAM_VERSION;
}

bool CanGenerateGraph(const CReportSheet& sheet, const std::string* engineVersion,
                      std::string* text) {
    auto answer = [text](std::string sentence, bool ok) {
        if (text != nullptr) {
            *text = std::move(sentence);
        }
        return ok;
    };
    if (engineVersion == nullptr) {
        return answer(LoadString(kIdsEngineMissing), false);
    }
    if (!sheet.IsTankListReady()) {
        return answer(LoadString(kIdsInitializing), false);
    }
    const int tank = ShownTank(sheet);
    if (tank >= 0 && HasData(sheet.GetTank(tank))) {
        if (std::string refusal = ReportSizeProblem(sheet.GetTank(tank)); !refusal.empty()) {
            return answer(std::move(refusal), false);
        }
        return answer(FormatString(kIdsUsingEngine, *engineVersion), true);
    }
    return answer(LoadString(kIdsNoData), false);
}

int ShownTank(const CReportSheet& sheet) {
    if (!sheet.IsTankListReady()) {
        return -1;
    }
    const int row = sheet.GetSelectedRow();
    const int tank = row < 0 ? 0 : sheet.GetRowTank(row);
    return tank >= 0 && tank < kTankCount ? tank : -1;
}

std::string SelectedTankTitle(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    if (tank < 0) {
        return {};
    }
    std::string title = FormatString(kIdsTankNumber, tank + 1);
    const std::string& description = sheet.GetTank(tank).m_strDescription;
    if (!description.empty()) {
        title += ": " + ReportText(description);
    }
    return title;
}

std::string ReportPdfPath(const std::string& userFile, int tank) {
    return TankFilePath(userFile, tank, ".pdf");
}

std::string TankFilePath(const std::string& userFile, int tank, const std::string& extension) {
    const std::string leaf = LeafOf(userFile);
    if (leaf.empty()) {
        return {};
    }
    const std::string name = leaf.substr(0, leaf.size() - ExtensionOf(leaf).size());
    const std::string file = name + "-tank" + std::to_string(tank + 1) + extension;
    if (userFile.find('/') == std::string::npos) {
        return file;
    }
    const std::string folder = FolderOf(userFile);
    return folder == "/" ? folder + file : folder + "/" + file;
}

std::optional<CReportContents> PrepareReport(CReportSheet& sheet) {
    const int row = sheet.GetSelectedRow();
    if (row < 0 || row >= kTankCount) {
        return std::nullopt;
    }
    const int tank = sheet.GetRowTank(row);
    if (tank < 0 || tank >= kTankCount || !sheet.StoreForReport(tank)) {
        return std::nullopt;
    }
    // The selected tank may have lost its data since the page offered the report.
    if (!HasData(sheet.GetTank(tank)) || !ReportSizeProblem(sheet.GetTank(tank)).empty()) {
        return std::nullopt;
    }
    CReportContents contents = BuildReportContents(sheet.GetJobData(), sheet.GetTank(tank));
    contents.m_record =
        BuildRecordContents(sheet.GetJobData(), tank, sheet.GetTank(tank),
                            CEngineSettings::Read(sheet.Profile()), ProgramVersion());
    return contents;
}

bool CanExportSamples(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    return tank >= 0 && (!sheet.GetTank(tank).m_listReference.empty() ||
                         !sheet.GetTank(tank).m_listTest.empty());
}

std::string SamplesCsvPath(const CReportSheet& sheet) {
    const int tank = ShownTank(sheet);
    return tank < 0 ? std::string() : TankFilePath(sheet.GetJobData().m_strUserFile, tank, ".csv");
}

std::string ExportShownSamples(const CReportSheet& sheet, const CEngineSettings& settings,
                               const std::string& path) {
    const int tank = ShownTank(sheet);
    if (tank < 0) {
        return LoadString(kIdsExportNoSamples);
    }
    return ExportSamplesCsv(sheet.GetTank(tank), settings, sheet.GetJobData().m_strUserFile, path);
}

}  // namespace zv
