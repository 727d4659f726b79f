// Feeds arbitrary samples, axis values, delays and job texts to the report's data: the ratios and
// their mean texts, the chart axes every output draws with their labels, the record's figures
// and LEAK marks, and the texts as the outputs show them. Whatever the numbers (not numbers,
// infinite, huge, tiny, negative) the value axis must be finite with a sane number of steps, the
// time axis each sample's own minute with a readable number of labels, every LEAK mark must
// follow from the printed figures, and every text valid UTF-8 that XML can hold.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/engine_settings.h"
#include "job/judgement.h"
#include "job/tank_info.h"
#include "report/chart_axis.h"
#include "report/report_data.h"
#include "report/report_text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class CInput {
public:
    CInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    double Double() {
        std::uint8_t bytes[sizeof(double)] = {};
        for (std::uint8_t& byte : bytes) {
            byte = Byte();
        }
        double value = 0.0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::string Text() {
        const std::size_t length = std::min<std::size_t>(Byte() * 64u + Byte(), m_size - m_pos);
        std::string text(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Valid UTF-8 holding only characters XML 1.0 allows; the number of characters in count.
bool IsXmlText(std::string_view text, std::size_t& count) {
    count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (lead >= 0x80 && lead < 0xC2) {
            return false;
        }
        if (text.size() - i < static_cast<std::size_t>(length)) {
            return false;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool allowed = code >= 0x20 ? code <= 0x10FFFF && code != 0xFFFE && code != 0xFFFF &&
                                                !(code >= 0xD800 && code <= 0xDFFF)
                                          : code == 0x09 || code == 0x0A || code == 0x0D;
        if (!allowed) {
            return false;
        }
        i += length;
    }
    return true;
}

void CheckText(const std::string& text, std::size_t most) {
    std::size_t count = 0;
    Check(IsXmlText(text, count));
    Check(count <= most);
}

void CheckAxis(const zv::CValueAxis& axis) {
    Check(std::isfinite(axis.m_dMin) && std::isfinite(axis.m_dMax));
    Check(std::isfinite(axis.m_dMajorUnit) && axis.m_dMajorUnit > 0.0);
    Check(axis.m_dMax > axis.m_dMin);
    const int steps = zv::AxisSteps(axis);
    Check(steps >= 0 && steps <= zv::kMostAxisSteps);
    const std::vector<zv::CAxisTick> ticks = zv::AxisTicks(axis);
    Check(ticks.size() == static_cast<std::size_t>(steps) + 1);
    for (const zv::CAxisTick& tick : ticks) {
        Check(std::isfinite(tick.m_dValue));
        Check(!tick.m_strLabel.empty() && tick.m_strLabel.size() <= 24);
        Check(tick.m_strLabel.find_first_not_of("0123456789.-+e") == std::string::npos);
    }
}

void CheckTimeAxis(const std::vector<double>& minutes, int leastEvery) {
    const zv::CCategoryTicks ticks = zv::CategoryTicks(minutes, leastEvery);
    Check(ticks.m_nEvery >= 1 && ticks.m_nDecimals >= 0 && ticks.m_nDecimals <= 2);
    Check(static_cast<std::size_t>(ticks.m_nEvery) <= std::max<std::size_t>(1, minutes.size()));
    if (!minutes.empty()) {
        Check((minutes.size() - 1) / static_cast<std::size_t>(ticks.m_nEvery) + 1 <=
              static_cast<std::size_t>(zv::kMostCategoryLabels));
    }
}

void CheckSeries(const zv::CDataPointList& series, const std::string& meanText, int delay) {
    Check(!meanText.empty() && meanText.size() <= 60);
    std::vector<double> ratios;
    std::vector<double> minutes;
    for (const zv::CDataPoint& point : series) {
        // Each sample at its own time, the run's delay after the one before.
        Check(point.m_dX == static_cast<double>(minutes.size()) * delay / 60000.0);
        Check(minutes.empty() || point.m_dX >= minutes.back());
        minutes.push_back(point.m_dX);
        ratios.push_back(point.m_dY);
    }
    CheckTimeAxis(minutes, 1);
    const double largest = zv::LargestRatio(ratios);
    Check(std::isfinite(largest));
    const zv::CRatioAxis ratioAxis = zv::RatioAxis(largest);
    const zv::CValueAxis axis{0.0, ratioAxis.m_dMax, ratioAxis.m_dMajorUnit};
    CheckAxis(axis);
    // The chart keeps what the ratio axis gives, and grows only as far as it may.
    const zv::CValueAxis drawn = zv::DrawableAxis(0.0, ratioAxis.m_dMax, ratioAxis.m_dMajorUnit);
    Check(drawn.m_dMax == axis.m_dMax && drawn.m_dMajorUnit == axis.m_dMajorUnit);
    Check(zv::AxisSteps(axis) <= 10);
    Check(ratioAxis.m_dMax >= std::min(largest, zv::kMostAxisRatio) * (1 - 1e-12));
    for (const double ratio : ratios) {
        Check(std::isfinite(zv::PlottedValue(axis, ratio)));
    }
}

// A printed figure of the record as a number: for fixed decimals its sign, whole digits and
// decimals (compared as decimal numbers, never through a double); else read back exactly.
struct CFigure {
    bool m_bFixed = false;
    bool m_bNegative = false;
    std::string m_strDigits;  // whole part without leading zeros, then the decimals
    std::size_t m_nWhole = 0;
    double m_dValue = 0.0;
};

CFigure ReadFigure(const std::string& text, int decimals) {
    CFigure figure;
    figure.m_dValue = std::strtod(text.c_str(), nullptr);
    const std::size_t point = text.find('.');
    if (decimals < 0 || point == std::string::npos ||
        text.find_first_not_of("-0123456789.") != std::string::npos) {
        return figure;
    }
    Check(text.size() - point - 1 == static_cast<std::size_t>(decimals));
    figure.m_bFixed = true;
    figure.m_bNegative = text[0] == '-';
    std::string whole = text.substr(figure.m_bNegative ? 1 : 0, point - (figure.m_bNegative ? 1 : 0));
    while (!whole.empty() && whole[0] == '0') {
        whole.erase(0, 1);
    }
    figure.m_nWhole = whole.size();
    figure.m_strDigits = whole + text.substr(point + 1);
    if (figure.m_strDigits.find_first_not_of('0') == std::string::npos) {
        figure.m_bNegative = false;  // "-0.0000" prints a zero
    }
    return figure;
}

bool Above(const CFigure& a, const CFigure& b) {
    if (!a.m_bFixed || !b.m_bFixed) {
        return a.m_dValue > b.m_dValue;
    }
    if (a.m_bNegative != b.m_bNegative) {
        return b.m_bNegative;
    }
    const bool larger = a.m_nWhole != b.m_nWhole ? a.m_nWhole > b.m_nWhole
                                                 : a.m_strDigits > b.m_strDigits;
    const bool equal = a.m_nWhole == b.m_nWhole && a.m_strDigits == b.m_strDigits;
    return !equal && (a.m_bNegative ? !larger : larger);
}

// Every LEAK mark of the record follows from the printed value and the printed limit.
void CheckMarks(const zv::CRecordContents& record) {
    const zv::ERecordField limits[] = {zv::kRecLeakLimit12k, zv::kRecLeakLimit25k};
    for (std::size_t band = 0; band < 2; ++band) {
        const int decimals = record.m_nDecimals[band];
        Check(decimals == zv::kExactRecordFigures ||
              (decimals >= zv::kLeastRecordDecimals && decimals <= zv::kMostRecordDecimals));
        const std::string& limitText = record.m_fields[limits[band]];
        if (limitText.empty()) {
            continue;
        }
        const CFigure limit = ReadFigure(limitText, decimals);
        for (const zv::CRecordSample& row : record.m_test) {
            const double value = band == 0 ? row.m_dBand12k : row.m_dBand25k;
            const bool mark = band == 0 ? row.m_bLeak12k : row.m_bLeak25k;
            const std::string text = zv::RecordValueText(value, decimals);
            // A value that is no number prints blank and is marked.
            Check(text.empty() ? mark : mark == Above(ReadFigure(text, decimals), limit));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CInput input(data, size);
    zv::CTankInfo tank(0);
    const int referenceCount = input.Byte() % 16;
    const int testCount = input.Byte() % 32;
    for (int i = 0; i < referenceCount; ++i) {
        const double band12k = input.Double();
        tank.m_listReference.push_back({band12k, input.Double()});
    }
    for (int i = 0; i < testCount; ++i) {
        const double band12k = input.Double();
        tank.m_listTest.push_back({band12k, input.Double()});
    }
    const double min = input.Double();
    const double max = input.Double();
    const double unit = input.Double();
    CheckAxis(zv::DrawableAxis(min, max, unit));
    if (input.Byte() % 2 != 0) {
        tank.m_nTestDelay = (input.Byte() * 256 + input.Byte()) % (zv::kMaxDelay + 1);
    }
    const int delay = tank.m_nTestDelay.value_or(zv::kOlderTestDelay);
    // A time axis of any minutes and any spacing its labels need.
    std::vector<double> minutes(input.Byte() % 24);
    for (double& minute : minutes) {
        minute = input.Double();
    }
    CheckTimeAxis(minutes, input.Byte() * 256 + input.Byte());

    zv::CJobData job;
    job.m_strCustName = input.Text();
    job.m_strCustCity = input.Text();
    job.m_strCustState = input.Text();
    job.m_strOperator = input.Text();
    tank.m_strDescription = input.Text();

    // Thresholds a hand-edited job file may carry with its verdict.
    zv::CJudgementThresholds judged;
    judged.m_dLow = input.Double();
    judged.m_dHigh = input.Double();
    judged.m_dVar = input.Double();
    judged.m_dLeak = input.Double();
    judged.m_nMax = input.Byte() % 48 - 8;
    judged.m_nReferencePoints = input.Byte() % 24 - 2;
    judged.m_nPoints = input.Byte() % 40 - 2;
    if (input.Byte() % 2 != 0) {
        tank.m_judgedWith = judged;
    }
    // Bands a hand-edited "ul" file may keep with each run.
    for (std::optional<zv::CRunBands>* kept : {&tank.m_referenceBands, &tank.m_testBands}) {
        if (input.Byte() % 2 != 0) {
            zv::CRunBands bands;
            for (zv::CBandBins& bins : bands.m_bins) {
                bins.m_nFirst = input.Byte() * 4;
                bins.m_nWidth = 1 + input.Byte();
            }
            bands.m_nCount = 1 + input.Byte() * 64;
            bands.m_nRate = 1 + (input.Byte() * 256 + input.Byte()) * 4;
            *kept = bands;
        }
    }
    const zv::CEngineSettings inForce;
    const zv::CReportContents report = zv::BuildReportContents(job, tank, inForce);
    const zv::CRecordContents record = zv::BuildRecordContents(job, 0, tank, inForce, "1");
    // One verdict, whoever prints it; GOOD only from a complete, OK and numeric pair of runs.
    Check(record.m_fields[zv::kRecTestResult] == report.m_texts[zv::kTestResult]);
    // Each band's edges as the test run kept them, else as the settings place them.
    const zv::CRunBands testBands = tank.m_testBands.value_or(inForce.Bands());
    for (int band = 0; band < 2; ++band) {
        const std::string& edges =
            record.m_fields[band == 0 ? zv::kRecBandEdges12k : zv::kRecBandEdges25k];
        Check(edges.rfind(zv::FormatBandEdges(testBands.Edges(band)), 0) == 0);
    }
    const zv::CJudgement judgement = zv::JudgeTank(tank, inForce);
    if (judgement.m_nResult == zv::kResultGood) {
        const zv::CJudge judge = zv::JudgeFor(tank, inForce);
        const zv::CJudgementThresholds& used = judge.Thresholds();
        Check(used.Check().empty());
        Check(judgement.m_nStatus == zv::kStatusOk);
        Check(tank.m_listTest.size() >= static_cast<std::size_t>(used.m_nPoints));
        for (const zv::CSample& sample : tank.m_listTest) {
            Check(!std::isnan(sample.m_dBand12k) && !std::isnan(sample.m_dBand25k));
        }
        // Judged by ratios within their bounds, against limits that are printed.
        Check(used.m_dLeak <= zv::kMaxLeak && used.m_dVar <= zv::kMaxVar);
        Check(!record.m_fields[zv::kRecLeakLimit12k].empty());
        Check(!record.m_fields[zv::kRecLeakLimit25k].empty());
    }
    // A steady reference of two or three samples keeps its extremes within Var of each other.
    if (judgement.m_nStatus == zv::kStatusOk && tank.m_listReference.size() >= 2 &&
        tank.m_listReference.size() <= 3) {
        const double var = zv::JudgeFor(tank, inForce).Thresholds().m_dVar;
        for (int band = 0; band < 2; ++band) {
            double low = INFINITY;
            double high = -INFINITY;
            for (const zv::CSample& sample : tank.m_listReference) {
                const double value = band == 0 ? sample.m_dBand12k : sample.m_dBand25k;
                low = std::min(low, value);
                high = std::max(high, value);
            }
            Check(!(var * low < high));
        }
    }
    CheckSeries(report.m_list12k, report.m_texts[zv::kTest12KHzRatio], delay);
    CheckSeries(report.m_list25k, report.m_texts[zv::kTest25KHzRatio], delay);
    CheckMarks(record);
    // The report's number carries a date only where the report states one.
    const std::string number = zv::ReportNumber("/jobs/J.usr", 0, tank, inForce);
    if (!zv::ReportStatesTestDate(tank, inForce)) {
        Check(number == "J-T1-NODATE-NOTIME");
        Check(report.m_texts[zv::kTestDate].empty() && report.m_texts[zv::kTestTime].empty());
    }
    for (const std::string& text : report.m_texts) {
        CheckText(text, zv::kMaxReportTextChars);
        // Shown as it stands: nothing is decoded twice.
        Check(zv::ReportText(text) == text);
    }

    for (const std::string& field : record.m_fields) {
        // A city line joins three texts.
        CheckText(field, 3 * zv::kMaxReportTextChars + 4);
    }
    return 0;
}
