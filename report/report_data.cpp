#include "report_data.h"

#include <cmath>
#include <limits>

#include "base/c_locale.h"
#include "base/path_helpers.h"
#include "base/string_table.h"
#include "job/samples_csv.h"

namespace zv {
namespace {

bool HasData(const CTankInfo& tank) {
    return !tank.m_listReference.empty() && !tank.m_listTest.empty();
}

std::string RatioText(double mean) {
    return std::isfinite(mean) ? FormatC("%0.02lf", mean) : LoadString(kIdsRatioNotComputed);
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

CRatioAxis RatioAxis(double largestRatio) {
    if (!std::isfinite(largestRatio) || largestRatio <= kFixedRatioAxis.m_dMax) {
        return kFixedRatioAxis;
    }
    // Steps of 1, 2 or 5 times a power of ten, the smallest giving at most ten of them.
    constexpr int kMostSteps = 10;
    double unit = std::pow(10.0, std::floor(std::log10(largestRatio / kMostSteps)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (largestRatio / (unit * factor) <= kMostSteps) {
            unit *= factor;
            break;
        }
    }
    return {std::ceil(largestRatio / unit) * unit, unit};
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
    texts[kTest12KHzRatio] = RatioText(count > 0 ? sum12 / count : kNotComputed);
    texts[kTest25KHzRatio] = RatioText(count > 0 ? sum25 / count : kNotComputed);
    return report;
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
        title += ": " + description;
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
    return BuildReportContents(sheet.GetJobData(), sheet.GetTank(tank));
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
