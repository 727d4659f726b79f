/*
 * Turns one tank's job and sample data into the plot cells, the report number and the record page,
 * and answers the report sheet's questions about which tank is shown, whether a report or export
 * can be made and where its files go. PrepareReport ties these together: it checks the selected
 * row and tank, has the sheet store the tank, refuses empty or oversized runs, reads the settings
 * in force once, and then fills the plot cells, the number and the record from those same
 * settings. BuildRecordContents calls BuildReportContents again so that its ratio and pressure
 * texts match the plot page. Record figures get their decimals from RecordDecimals, which prints
 * values with RecordValueText and compares the printed texts with CompareRecordFigures.
 */
#include "report_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "analysis/verizo_engine.h"
#include "base/c_locale.h"
#include "base/path_helpers.h"
#include "base/string_table.h"
#include "job/companion_name.h"
#include "job/judgement.h"
#include "job/samples_csv.h"
#include "report/report_text.h"

namespace zv {
namespace {

// A report needs both runs; if either list is empty there is nothing to compare.
bool HasData(const CTankInfo& tank) {
    return !tank.m_listReference.empty() && !tank.m_listTest.empty();
}

// The member pointer picks the band, so one function serves both the 12 kHz and 25 kHz columns; an
// empty list holds no NaN and gives false.
bool HoldsNoNumber(const CSampleList& series, double CSample::*band) {
    return std::any_of(series.begin(), series.end(),
                       [band](const CSample& s) { return std::isnan(s.*band); });
}

// The mean ratio, or why it could not be computed.
std::string RatioText(double mean, const CTankInfo& tank, double baseline, double CSample::*band) {
    // A finite mean is printed, e.g. 2.5 as "2.50" and 3e20 as "3e+20". Otherwise the cause is
    // chosen in this order: a NaN in the reference, a NaN in the test, a zero baseline, and only
    // then out of range. So a NaN reference value is named even when the baseline is also zero.
    if (std::isfinite(mean)) {
        // Beyond any real ratio, two decimals would be hundreds of digits.
        return std::fabs(mean) < 1e15 ? FormatC("%0.02lf", mean) : FormatC("%.6g", mean);
    }
    if (HoldsNoNumber(tank.m_listReference, band)) {
        return LoadString(kIdsRatioReferenceNoNumber);
    }
    if (HoldsNoNumber(tank.m_listTest, band)) {
        return LoadString(kIdsRatioTestNoNumber);
    }
    return LoadString(baseline == 0.0 ? kIdsRatioNotComputed : kIdsRatioOutOfRange);
}

// "City, ST 12345", leaving out what is empty: an empty field stays blank.
std::string CityLine(const std::string& rawCity, const std::string& rawState,
                     const std::string& rawZip) {
    // Each part read on its own: the three may come in different encodings.
    const std::string city = ReportText(rawCity);
    const std::string state = ReportText(rawState);
    const std::string zip = ReportText(rawZip);
    // Example: city "Town", state empty, zip "12345" gives "Town, 12345"; only state "ST" gives
    // "ST"; all empty gives "".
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
    // Infinities also fail isfinite, so they print blank like NaN.
    return std::isfinite(value) ? FormatC("%.4lf", value) : std::string();
}

// Rows are numbered from 1 in list order. A null level leaves that band's LEAK mark false on every
// row, which is how reference rows and the rows of an unjudged test are printed; whether a value
// is a leak is IsLeakValue's decision.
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

// The magnitude of a fixed-point figure ("-012.50"): its whole digits without leading zeros and
// its decimals; false when it is no such figure.
bool SplitFixed(const std::string& text, bool& negative, std::string& whole,
                std::string& decimals) {
    // Example: "-012.50" gives negative true, whole "12" and decimals "50". "-.5", "1e5" and "inf"
    // fail because the whole part is empty or holds a non-digit. "000" gives an empty whole part,
    // which is how zero is recognised later.
    std::size_t at = 0;
    negative = at < text.size() && text[at] == '-';
    at += negative ? 1 : 0;
    const std::size_t point = text.find('.', at);
    whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
    decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    const auto digits = [](const std::string& part) {
        return part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (whole.empty() || !digits(whole) || !digits(decimals)) {
        return false;
    }
    // The min stops find_first_not_of's npos from being used as a count when every digit is '0';
    // the whole part is then erased completely.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    return true;
}

// The mean of one band of samples; NaN without any, or when a value is no number.
double SampleMean(const CSampleList& samples, double CSample::*band) {
    // One NaN value makes the sum NaN, and the mean with it; the empty check comes before the
    // division.
    double sum = 0.0;
    for (const CSample& sample : samples) {
        sum += sample.*band;
    }
    return samples.empty() ? std::numeric_limits<double>::quiet_NaN()
                           : sum / static_cast<double>(samples.size());
}

// The number of one to most digits at text[at], moving at past it; nullopt with fewer than
// least digits.
std::optional<int> TakeDigits(const std::string& text, std::size_t& at, std::size_t least,
                              std::size_t most) {
    // Reading stops after most digits even if more follow, so the caller's next check fails. For
    // example, "123/4/24" read with most 2 gives 12 and leaves at on '3'. With at most two digits
    // per call, value cannot overflow.
    int value = 0;
    std::size_t digits = 0;
    while (at < text.size() && digits < most &&
           std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    return digits >= least ? std::optional(value) : std::nullopt;
}

// Consumes one expected character; at stays where it was when that character is not there.
bool Skip(const std::string& text, std::size_t& at, char wanted) {
    if (at < text.size() && text[at] == wanted) {
        ++at;
        return true;
    }
    return false;
}

// A validated calendar date, filled only by ParseStoredDate.
struct CStoredDate {
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nYear = 0;  // four digits
};

// A date as the tank record stores it ("%m/%d/%y"), a real day of the calendar.
std::optional<CStoredDate> ParseStoredDate(const std::string& text) {
    // The month and day may have one or two digits, the year exactly two, and nothing may follow.
    // Example: "2/29/24" is 2024, a leap year, and passes; "2/29/23" and "13/1/24" are refused.
    std::size_t at = 0;
    const std::optional<int> month = TakeDigits(text, at, 1, 2);
    if (!month || !Skip(text, at, '/')) {
        return std::nullopt;
    }
    const std::optional<int> day = TakeDigits(text, at, 1, 2);
    if (!day || !Skip(text, at, '/')) {
        return std::nullopt;
    }
    const std::optional<int> year = TakeDigits(text, at, 2, 2);
    if (!year || at != text.size()) {
        return std::nullopt;
    }
    // The pivot of the C library's "%y": 69 to 99 are the 1900s, 00 to 68 the 2000s.
    const int fullYear = *year >= 69 ? 1900 + *year : 2000 + *year;
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    const bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1 ||
        *day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    return CStoredDate{*month, *day, fullYear};
}

// Hours and minutes of a time as the tank record stores it ("%I:%M%p"), on the 24-hour clock.
std::optional<int> ParseStoredTime(const std::string& text) {
    // The result packs hour and minute as hour*100+minute: "01:30PM" gives 1330, "12:30PM" gives
    // 1230 and "12:05AM" gives 5. No space is allowed before AM or PM, and letter case does not
    // matter.
    std::size_t at = 0;
    const std::optional<int> hour = TakeDigits(text, at, 1, 2);
    if (!hour || !Skip(text, at, ':')) {
        return std::nullopt;
    }
    const std::optional<int> minute = TakeDigits(text, at, 2, 2);
    // Requiring exactly two characters after the minutes also keeps the reads of text[at] and
    // text[at + 1] inside the string.
    if (!minute || *hour < 1 || *hour > 12 || *minute > 59 || text.size() != at + 2 ||
        std::toupper(static_cast<unsigned char>(text[at + 1])) != 'M') {
        return std::nullopt;
    }
    const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    if (half != 'A' && half != 'P') {
        return std::nullopt;
    }
    return (*hour % 12 + (half == 'P' ? 12 : 0)) * 100 + *minute;
}

// A piece of the report number: letters, digits, '.', '-' and '_' as they are, every run of
// other characters as one '_', at most most characters, so that the number reads the same in a
// footer, a file name or a search.
std::string NumberPart(const std::string& text, std::size_t most) {
    // Example: "Job #5 (a)" becomes "Job_5_a_". Bytes of 0x80 and above are replaced, so each
    // multibyte character becomes a single '_', or joins the '_' before it. An empty text gives an
    // empty part.
    std::string part;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = u < 0x80 && (std::isalnum(u) != 0 || c == '.' || c == '-' || c == '_');
        if (kept) {
            part += c;
        } else if (part.empty() || part.back() != '_') {
            part += '_';
        }
        // The break fires once most characters are held; with most 0 one character has already
        // been appended, and the substr below removes it.
        if (part.size() >= most) {
            break;
        }
    }
    return part.substr(0, most);
}

}  // namespace

// NaN gives an empty text and infinities the words "inf" and "-inf". A count of zero or more gives
// fixed notation with that many places (0.1 with 3 is "0.100"); a negative count gives to_chars'
// shortest form that reads back exactly ("0.1"). If the 512-byte buffer cannot hold the result,
// "%.17g" is used instead.
std::string RecordValueText(double value, int decimals) {
    if (std::isnan(value)) {
        return {};
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[512];
    const auto [end, error] =
        decimals >= 0 ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                      decimals)
                      : std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : FormatC("%.17g", value);
}

// Returns -1, 0 or 1; an empty text compares equal to anything. Fixed figures are compared as
// decimal digits, so no rounding through double can make two printed texts look equal or unequal.
// Other forms are read back as numbers.
int CompareRecordFigures(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return 0;
    }
    bool negativeA = false;
    bool negativeB = false;
    std::string wholeA, wholeB, decimalsA, decimalsB;
    if (!SplitFixed(a, negativeA, wholeA, decimalsA) ||
        !SplitFixed(b, negativeB, wholeB, decimalsB)) {
        // Infinities and exponents are written only by forms that read back exactly.
        const double x = StrToDC(a.c_str());
        const double y = StrToDC(b.c_str());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Padding makes "1.5" and "1.50" equal. With the whole parts stripped of leading zeros, a
    // longer whole part means a larger magnitude: "12.5" against "9.75" gives 1 without looking at
    // the digits.
    const std::size_t places = std::max(decimalsA.size(), decimalsB.size());
    decimalsA.resize(places, '0');
    decimalsB.resize(places, '0');
    // The magnitudes compared: longer whole parts are larger, else digit by digit.
    int magnitude = wholeA.size() != wholeB.size()
                        ? (wholeA.size() < wholeB.size() ? -1 : 1)
                        : (wholeA + decimalsA).compare(wholeB + decimalsB);
    // string::compare may return any sign-carrying int; only its sign is kept.
    magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    const auto isZero = [](const std::string& whole, const std::string& decimals) {
        return whole.empty() && decimals.find_first_not_of('0') == std::string::npos;
    };
    // "-0.0000" is the zero it prints.
    negativeA = negativeA && !isZero(wholeA, decimalsA);
    negativeB = negativeB && !isZero(wholeB, decimalsB);
    if (negativeA != negativeB) {
        return negativeA ? -1 : 1;
    }
    // For two negatives, the larger magnitude is the smaller number.
    return negativeA ? -magnitude : magnitude;
}

// The lowest value strictly above limit is found, and the decimals rise from kLeastRecordDecimals
// until it prints strictly above the printed limit. Example: with limit 1.0 and a marked value of
// 1.0004, the count rises while both print as 1.000, and stops where 1.0004 prints above 1.0000.
// If even kMostRecordDecimals ties, kExactRecordFigures is returned. A NaN value never compares
// above the limit, so it is never marked.
int RecordDecimals(const std::vector<double>& values, double limit) {
    if (!std::isfinite(limit)) {
        return kLeastRecordDecimals;
    }
    // Rounding keeps the order of numbers: a value at most at the limit never prints above it,
    // and every marked value prints at least as high as the lowest of them.
    std::optional<double> lowestMarked;
    for (const double value : values) {
        if (value > limit && (!lowestMarked || value < *lowestMarked)) {
            lowestMarked = value;
        }
    }
    if (!lowestMarked || !std::isfinite(*lowestMarked)) {
        return kLeastRecordDecimals;
    }
    for (int decimals = kLeastRecordDecimals; decimals <= kMostRecordDecimals; ++decimals) {
        if (CompareRecordFigures(RecordValueText(*lowestMarked, decimals),
                                 RecordValueText(limit, decimals)) > 0) {
            return decimals;
        }
    }
    return kExactRecordFigures;
}

// Example: sample 3 with a 500 ms delay is 1500 / 60000 = 0.025 minutes. The count is converted to
// double first, so the product cannot overflow an int.
double SampleMinute(std::size_t sample, int delay) {
    // Multiplied, not added up sample by sample, so that a round time is the round number.
    return static_cast<double>(sample) * delay / 60000.0;
}

// True only when JudgeTank gives a result other than kResultNone.
bool ReportStatesTestDate(const CTankInfo& record, const CEngineSettings& inForce) {
    return JudgeTank(record, inForce).m_nResult != kResultNone;
}

// Example: "3/7/24" becomes "3/7/2024", keeping the month and day as written; a text that does not
// parse is returned unchanged.
std::string FourDigitYearDate(const std::string& text) {
    const std::optional<CStoredDate> date = ParseStoredDate(text);
    return date ? text.substr(0, text.rfind('/') + 1) + std::to_string(date->m_nYear) : text;
}

// Builds job-Tn-date-time. Example: tank index 0 with date "03/07/24" and time "01:30PM" gives
// "<job>-T1-20240307-1330". A date or time that does not parse keeps its NumberPart-cleaned text,
// and an empty one prints NODATE or NOTIME. The job is the file's leaf less what ExtensionOf
// returns, or UNSAVED if that is empty.
std::string ReportNumber(const std::string& userFile, int tank, const CTankInfo& record,
                         const CEngineSettings& inForce) {
    constexpr std::size_t kMostJob = 40;
    constexpr std::size_t kMostStamp = 20;
    const std::string leaf = LeafOf(userFile);
    std::string job = NumberPart(leaf.substr(0, leaf.size() - ExtensionOf(leaf).size()), kMostJob);
    if (job.empty()) {
        job = "UNSAVED";
    }
    std::string date;
    std::string time;
    if (ReportStatesTestDate(record, inForce)) {
        date = NumberPart(record.m_strTestDate, kMostStamp);
        if (const std::optional<CStoredDate> parsed = ParseStoredDate(record.m_strTestDate)) {
            date = FormatC("%04d%02d%02d", parsed->m_nYear, parsed->m_nMonth, parsed->m_nDay);
        }
        time = NumberPart(record.m_strTestTime, kMostStamp);
        if (const std::optional<int> parsed = ParseStoredTime(record.m_strTestTime)) {
            time = FormatC("%04d", *parsed);
        }
    }
    return job + "-T" + std::to_string(tank + 1) + "-" + (date.empty() ? "NODATE" : date) + "-" +
           (time.empty() ? "NOTIME" : time);
}

// Each run is checked on its own; a run of exactly kMaxReportSamples is still allowed.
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
    // Pressures print with one decimal; the record page reuses these texts.
    texts[kBeginningBottlePressure] = FormatC("%0.01lf", tank.m_dBeginBottlePressure);
    texts[kEndingBottlePressure] = FormatC("%0.01lf", tank.m_dEndBottlePressure);
    texts[kBeginningTankPressure] = FormatC("%0.01lf", tank.m_dBeginTankPressure);
    texts[kEndingTankPressure] = FormatC("%0.01lf", tank.m_dEndTankPressure);
    const CJudgement judgement = JudgeTank(tank, inForce);
    texts[kTestResult] = VerdictWord(judgement);
    // Otherwise the date and time cells stay empty.
    if (ReportStatesTestDate(tank, inForce)) {
        texts[kTestDate] = FourDigitYearDate(tank.m_strTestDate);
        texts[kTestTime] = tank.m_strTestTime;
    }
    // Only cells copied from stored text go through ReportText; the pressure, result and ratio
    // cells are formatted here.
    for (const EReportCell cell : {kCustomerName, kCustomerAddress, kCustomerCity, kCustomerState,
                                   kCustomerZip, kTankDescription, kTestDate, kTestTime}) {
        texts[cell] = ReportText(texts[cell]);
    }

    // Each band's ratios are taken against its own reference baseline.
    const double baseline12 = ReferenceBaseline(tank.m_listReference, &CSample::m_dBand12k);
    const double baseline25 = ReferenceBaseline(tank.m_listReference, &CSample::m_dBand25k);
    std::vector<double> ratios12;
    std::vector<double> ratios25;
    // Each sample at its own time: the run's delay, the default one for a run that did not keep
    // it.
    const int delay = tank.m_nTestDelay.value_or(kOlderTestDelay);
    for (const CSample& sample : tank.m_listTest) {
        // ratios12.size() is the index of the current sample before it is pushed, so the first
        // point is at minute 0.
        const double x = SampleMinute(ratios12.size(), delay);
        ratios12.push_back(TestRatio(sample.m_dBand12k, baseline12));
        ratios25.push_back(TestRatio(sample.m_dBand25k, baseline25));
        // Both series share the same minute for each sample, and each point holds the same ratio
        // that goes into the mean.
        report.m_list12k.push_back({x, ratios12.back()});
        report.m_list25k.push_back({x, ratios25.back()});
    }
    // RatioText explains in words any mean that MeanOfRatios cannot give as a finite number.
    texts[kTest12KHzRatio] =
        RatioText(MeanOfRatios(ratios12), tank, baseline12, &CSample::m_dBand12k);
    texts[kTest25KHzRatio] =
        RatioText(MeanOfRatios(ratios25), tank, baseline25, &CSample::m_dBand25k);
    return report;
}

CRecordContents BuildRecordContents(const CJobData& job, int tank, const CTankInfo& record,
                                    const CEngineSettings& settings, const std::string& version) {
    CRecordContents contents;
    auto& fields = contents.m_fields;
    fields[kRecCustName] = job.m_strCustName;
    fields[kRecCustAddress] = job.m_strCustAddress;
    // The city lines are left out of the ReportText loop below because CityLine has already read
    // each part through ReportText.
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
    // Tank indexes are zero-based; the record prints them from 1.
    fields[kRecTankNumber] = std::to_string(tank + 1);
    fields[kRecDescription] = record.m_strDescription;
    // This judge judges the record, and its thresholds and Usable() decide the threshold,
    // leak-limit and decimals fields below.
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
    // The status text is found by offset from kIdsStatusOk, so the string ids must follow the
    // status order; a status outside Ok to Noisey leaves the field blank.
    if (judgement.m_nStatus >= kStatusOk && judgement.m_nStatus <= kStatusNoisey) {
        fields[kRecReferenceStatus] = LoadString(kIdsStatusOk + judgement.m_nStatus);
    }
    fields[kRecTestResult] = VerdictWord(judgement);

    // The plot contents are built again so that the record's ratio and pressure texts are the same
    // as the plot page's.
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
        // Each one-decimal pressure is placed in the psi sentence.
        fields[field] = FormatString(kIdsRecordPsi, plot.m_texts[cell]);
    }

    // The thresholds that judged the test, kept with it; an older record has none and is judged
    // and printed with those in force. Thresholds that fail their check judge nothing.
    const CJudgementThresholds& t = judge.Thresholds();
    contents.m_nThresholdsHeading =
        record.m_judgedWith ? kIdsRecordThresholds : kIdsRecordThresholdsAtPrinting;
    // When the judge is not usable, the threshold fields stay blank.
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
    // For each band, the decimals are chosen from that band's test values against Leak times the
    // band's level; when nothing is judged, the least count is used.
    for (std::size_t band = 0; band < 2; ++band) {
        std::vector<double> values;
        values.reserve(record.m_listTest.size());
        for (const CSample& sample : record.m_listTest) {
            values.push_back(sample.*bands[band].second);
        }
        contents.m_nDecimals[band] =
            judged ? RecordDecimals(values, t.m_dLeak * bands[band].first) : kLeastRecordDecimals;
    }
    // The levels and leak limits print with the same decimals as their band's values, so the
    // printed numbers agree with the LEAK marks.
    fields[kRecLevel12k] = RecordValueText(level12k, contents.m_nDecimals[0]);
    fields[kRecLevel25k] = RecordValueText(level25k, contents.m_nDecimals[1]);
    fields[kRecVersion] = version;
    // Each run that was resampled adds one sentence giving its device rate and its rate; two
    // sentences are joined by a space.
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
    // When the two runs summed different frequencies, the test edges are printed followed by a
    // note giving the reference edges.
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
    // Printed with four decimals like the sample rows, so the ratio can be redone by hand.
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
    // The reference label has four forms: more than two samples (the trimmed form), exactly two,
    // one, and none.
    fields[kRecTestMeanLabel] = test.size() == 1 ? LoadString(kIdsRecordTestMeanOne)
                                                 : FormatString(kIdsRecordTestMean, count(test));
    fields[kRecReferenceMeanLabel] =
        reference.size() > 2    ? FormatString(kIdsRecordReferenceTrimmed, count(reference))
        : reference.size() == 2 ? FormatString(kIdsRecordReferenceMean, count(reference))
        : reference.size() == 1 ? LoadString(kIdsRecordReferenceOne)
                                : LoadString(kIdsRecordReferenceNone);
    fields[kRecRatioLabel] = LoadString(kIdsRecordRatio);
    // The level label changes at three reference samples, the same count at which the mean label
    // turns to the trimmed form.
    fields[kRecLevelLabel] =
        LoadString(reference.size() >= 3 ? kIdsRecordLevelSecond : kIdsRecordLevelLowest);
    fields[kRecLeakLimitLabel] = FormatString(kIdsRecordLeakLimit, FormatC("%g", t.m_dLeak));

    // Reference rows are never marked; test rows are marked only when there is a reference and a
    // usable judge.
    contents.m_reference = RecordSamples(record.m_listReference, t.m_dLeak, nullptr, nullptr);
    contents.m_test = RecordSamples(record.m_listTest, t.m_dLeak, judged ? &level12k : nullptr,
                                    judged ? &level25k : nullptr);
    return contents;
}

std::string ProgramVersion() {
    // The version text comes from the ZEVODU_PROGRAM_VERSION build macro.
    return ZEVODU_PROGRAM_VERSION;
}

bool CanGenerateGraph(const CReportSheet& sheet, const std::string* engineVersion,
                      std::string* text) {
    // The reason is written only when text is given; the return value alone tells whether a graph
    // can be made.
    auto answer = [text](std::string sentence, bool ok) {
        if (text != nullptr) {
            *text = std::move(sentence);
        }
        return ok;
    };
    // The checks run in order, and the first failure gives the sentence: no engine, list not
    // ready, size refused, then no data.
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

// With no row selected the first tank is shown; a row that maps outside 0 to kTankCount-1 gives
// -1.
int ShownTank(const CReportSheet& sheet) {
    if (!sheet.IsTankListReady()) {
        return -1;
    }
    const int row = sheet.GetSelectedRow();
    const int tank = row < 0 ? 0 : sheet.GetRowTank(row);
    return tank >= 0 && tank < kTankCount ? tank : -1;
}

// Example: tank index 1 with description "North" gives the kIdsTankNumber text for 2, then ":
// North"; a tank with no description gets the number alone.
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

// The file is named after the job file's leaf, less what ExtensionOf returns, followed by "-tank",
// the one-based tank number and extension. It goes into the job file's folder. A path with no '/'
// gives the bare name, and the root folder is not given a second '/'. An empty leaf gives an empty
// path.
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
    // StoreForReport must succeed before the tank's data is read for the report.
    if (tank < 0 || tank >= kTankCount || !sheet.StoreForReport(tank)) {
        return std::nullopt;
    }
    // The selected tank may have lost its data since the page offered the report.
    if (!HasData(sheet.GetTank(tank)) || !ReportSizeProblem(sheet.GetTank(tank)).empty()) {
        return std::nullopt;
    }
    // The settings are read once and passed to every builder, so the cells, the number and the
    // record are all judged with the same thresholds.
    const CEngineSettings inForce = CEngineSettings::Read(sheet.Profile());
    CReportContents contents =
        BuildReportContents(sheet.GetJobData(), sheet.GetTank(tank), inForce);
    contents.m_strReportNumber =
        ReportNumber(sheet.GetJobData().m_strUserFile, tank, sheet.GetTank(tank), inForce);
    contents.m_record = BuildRecordContents(sheet.GetJobData(), tank, sheet.GetTank(tank), inForce,
                                            ProgramVersion());
    // The previous-test field is filled here because BuildRecordContents takes only the job and
    // the tank.
    contents.m_record->m_fields[kRecPreviousTest] = sheet.PreviousTestText(tank);
    return contents;
}

// Exporting needs only one of the two runs, unlike a report, which needs both.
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
    // Every tank is copied for JobFiles, although only the shown tank's samples are exported;
    // ExportSamplesCsv's returned text is passed straight back.
    CTankArray tanks;
    for (int index = 0; index < kTankCount; ++index) {
        tanks[static_cast<std::size_t>(index)] = sheet.GetTank(index);
    }
    return ExportSamplesCsv(sheet.GetTank(tank), settings,
                            JobFiles(sheet.GetJobData().m_strUserFile, tanks), path);
}

}  // namespace zv
