// The record of one tank: its texts, pressures, sample series, verdicts, the date and time of
// the record and the names of its companion files. The files that keep it: config_file.h ("cf"),
// sample_file.h ("ul") and pressure_file.h ("pr").
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "analysis/engine_settings.h"
#include "analysis/sample.h"
#include "analysis/verdict_codes.h"
#include "job/run_identity.h"

namespace zv {

// The delay of a test run stored without its own: the default, one sample every 0.1 minute.
inline constexpr int kOlderTestDelay = 6000;

// One point of a report chart.
struct CDataPoint {
    double m_dX = 0.0;
    double m_dY = 0.0;
};

// A run whose device sampled at another rate than the configured one: its readings were
// resampled from the device's rate to the configured rate.
struct CResampledRun {
    long m_nDeviceRate = 0;
    long m_nRate = 0;
    bool operator==(const CResampledRun&) const = default;
};

class CTankInfo {
public:
    // Stamps the record with the local date and time of this moment.
    CTankInfo();
    // Stamps the record with the local date and time of the given calendar time.
    explicit CTankInfo(std::time_t when);

    // Copies are deep: the sample series are copied element by element, so the result is
    // independent of its source.
    CTankInfo(const CTankInfo&) = default;
    CTankInfo& operator=(const CTankInfo&) = default;
    CTankInfo(CTankInfo&&) = default;
    CTankInfo& operator=(CTankInfo&&) = default;

    // "GOOD", "FAIL" and "INPUT-FAILED", in any letter case, give their result; anything else
    // kResultNone.
    void SetResultWord(const std::string& word);
    // "GOOD", "FAIL", "INPUT-FAILED", or for any other result the empty text (flag true) or
    // "UNKNOWN".
    std::string GetResultWord(bool bBlankIfUnknown) const;

    // The test ran at when: its date and time replace those of the record (same formats).
    void StampTestTime(std::time_t when);

    // Empty the series when it holds samples and reset its verdict; false when it was
    // already empty (then nothing changes and the job is not modified).
    bool ClearReference();
    bool ClearTest();
    // A test series or a verdict is stored (a verdict may come from a file without samples).
    bool HasTest() const { return !m_listTest.empty() || m_nTestResult >= kResultGood; }

    std::string m_strConfigFile;    // "cf" companion name, as stored in the user file
    std::string m_strSampleFile;    // "ul" companion name
    std::string m_strReservedFile;  // "dl" companion name; no such file is read or written
    std::string m_strPressureFile;  // "pr" companion name
    std::string m_strDescription;
    std::string m_strProductType;
    std::string m_strCapacity;
    std::string m_strLevel;
    std::string m_strSpare1;  // the spare texts travel from file to file unchanged
    std::string m_strSpare2;
    std::string m_strMaterial;
    std::string m_strManufacturer;
    std::string m_strSpare3;
    std::string m_strSpare4;
    std::string m_strSpare5;
    std::string m_strSpare6;
    std::string m_strSpare7;
    std::string m_strSGU;
    std::string m_strDiameter;
    int m_nReferenceStatus = kStatusNone;  // a kStatus code; never stored
    int m_nTestResult = kResultNone;       // a kResult code; stored as its word
    // The thresholds the stored status and verdict were judged with; none for a record written
    // before they were kept, which is judged with those in force.
    std::optional<CJudgementThresholds> m_judgedWith;
    // The runs whose readings were resampled, kept so the record can say so.
    std::optional<CResampledRun> m_referenceResampled;
    std::optional<CResampledRun> m_testResampled;
    // The "Test" "Delay" in milliseconds the test run took its samples at; none for a run stored
    // before it was kept, which took one every kOlderTestDelay.
    std::optional<int> m_nTestDelay;
    // Where each run's bands lay; none for a run stored before they were kept, whose record names
    // the bands of the settings in force.
    std::optional<CRunBands> m_referenceBands;
    std::optional<CRunBands> m_testBands;
    // The runs the two series hold: the id each got when it started, its tester and times; none
    // for an empty series.
    std::optional<CRunIdentity> m_referenceRun;
    std::optional<CRunIdentity> m_testRun;
    // The run a Reset discarded from the series, which the series' next run names as the one it
    // replaces; kept while the job is open, never stored.
    std::string m_strReferenceDiscarded;
    std::string m_strTestDiscarded;
    double m_dBeginBottlePressure = 0.0;
    double m_dEndBottlePressure = 0.0;
    double m_dBeginTankPressure = 0.0;
    double m_dEndTankPressure = 0.0;
    double m_dResultValue1 = 0.0;  // the four values of the "ul" results, carried unchanged
    double m_dResultValue2 = 0.0;
    double m_dResultValue3 = 0.0;
    double m_dResultValue4 = 0.0;
    std::string m_strTestDate;  // "%m/%d/%y"
    std::string m_strTestTime;  // "%I:%M%p"
    CSampleList m_listReference;
    CSampleList m_listTest;
};

// The record's date and time texts for a calendar time, in local time and the C locale
// (07/04/11, 02:05PM); empty when the time cannot be formatted.
std::string FormatTankDate(std::time_t when);
std::string FormatTankTime(std::time_t when);

}  // namespace zv
