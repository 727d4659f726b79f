// What the report of one tank shows: the texts of the template's fifteen named cells and the
// two series of test-to-reference ratios, and whether a report can be made at all.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "analysis/sample.h"
#include "base/string_table.h"
#include "job/band_ratios.h"
#include "job/job_data.h"
#include "report/chart_axis.h"

namespace zv {

class CProfileReader;
struct CEngineSettings;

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

// The values of the record page, as it shows them; an empty field is the empty text.
enum ERecordField {
    kRecCustName,
    kRecCustAddress,
    kRecCustCityLine,
    kRecCustPhone,
    kRecSiteAddress,
    kRecSiteCityLine,
    kRecContName,
    kRecContAddress,
    kRecContCityLine,
    kRecContPhone,
    kRecOperator,
    kRecCertification,
    kRecExpiration,
    kRecTankNumber,
    kRecDescription,
    kRecTestDate,
    kRecTestTime,
    kRecReferenceStatus,
    kRecTestResult,
    kRecRatio12k,
    kRecRatio25k,
    kRecBeginBottle,  // pressures with their unit
    kRecEndBottle,
    kRecBeginTank,
    kRecEndTank,
    kRecLeak,  // the thresholds in force
    kRecMax,
    kRecLow,
    kRecHigh,
    kRecVar,
    kRecReferencePoints,
    kRecLevel12k,  // the level LEAK marks are judged against, per band
    kRecLevel25k,
    kRecTestMean12k,  // what the ratio is the quotient of, per band
    kRecTestMean25k,
    kRecReferenceMean12k,
    kRecReferenceMean25k,
    kRecLeakLimit12k,  // Leak times the level: a test value above it is marked LEAK
    kRecLeakLimit25k,
    // How each of those figures is formed, as the record labels them.
    kRecTestMeanLabel,
    kRecReferenceMeanLabel,
    kRecRatioLabel,
    kRecLevelLabel,
    kRecLeakLimitLabel,
    kRecResampled,     // which runs' readings were resampled, and from what rate; empty when none
    kRecBandEdges12k,  // the frequencies each band measured in the runs
    kRecBandEdges25k,
    kRecVersion,
    // The tank's previous test as the archive holds it ("2025-03-04 14:05, GOOD"); empty when
    // none is known.
    kRecPreviousTest,
    kRecFieldCount
};

// One row of a sample table: the sample's number from 1, both band values (NaN when the file
// held no number) and whether each counts towards a leak (test samples only).
struct CRecordSample {
    int m_nNumber = 0;
    double m_dBand12k = 0.0;
    double m_dBand25k = 0.0;
    bool m_bLeak12k = false;
    bool m_bLeak25k = false;
};

// How the record prints a band's values, level and LEAK limit: with m_nDecimals decimals, so
// that each LEAK mark follows from the printed figures (see RecordDecimals).
inline constexpr int kLeastRecordDecimals = 4;
inline constexpr int kMostRecordDecimals = 10;
// No number of decimals up to kMostRecordDecimals tells a marked value from the limit: every
// figure of the band is printed in the shortest form that reads back as itself.
inline constexpr int kExactRecordFigures = -1;

// The decimals of a band whose test values are values and whose LEAK limit is limit: the fewest
// from kLeastRecordDecimals on with which every value the mark rule counts above the limit
// (IsLeakValue) prints above the printed limit, and every other value at most at it; else
// kExactRecordFigures.
int RecordDecimals(const std::vector<double>& values, double limit);
// A figure of a band printed with decimals (or kExactRecordFigures); a value that is no number
// is blank, an infinite one "inf" or "-inf".
std::string RecordValueText(double value, int decimals);
// Compares two figures printed by RecordValueText with the same decimals as the numbers they
// write: negative, zero or positive. Blank texts are not figures and compare as equal.
int CompareRecordFigures(const std::string& a, const std::string& b);

struct CRecordContents {
    std::array<std::string, kRecFieldCount> m_fields;
    // The decimals of the 12.5 kHz and the 25 kHz figures: the sample tables, the level and
    // the LEAK limit.
    std::array<int, 2> m_nDecimals = {kLeastRecordDecimals, kLeastRecordDecimals};
    // Whether the thresholds printed judged the test or are merely those in force at printing.
    int m_nThresholdsHeading = kIdsRecordThresholds;
    std::vector<CRecordSample> m_reference;
    std::vector<CRecordSample> m_test;
};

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

// A date stored as "%m/%d/%y" with its year in four digits: "12/04/01" gives "12/04/2001"
// (years 69 to 99 are 19xx, 00 to 68 are 20xx). A month or day of one digit is taken too; any
// text that is no such date is returned as it stands.
std::string FourDigitYearDate(const std::string& text);

// Whether the report states the test's date and time: only for a judged test (a run cut short
// has none of its own, and the record's date may be that of a run discarded since).
bool ReportStatesTestDate(const CTankInfo& record, const CEngineSettings& inForce);

// The number the report of one tank test carries on every page, the same on every reprint:
// "<job>-T<tank>-<yyyymmdd>-<hhmm>" from the job file's name without its extension, the tank's
// number (index + 1) and the test's date and time ("acme-T2-20011204-1405"), "NODATE-NOTIME"
// where the report states none (ReportStatesTestDate). See the README for how unusual names,
// dates and times are written.
std::string ReportNumber(const std::string& userFile, int tank, const CTankInfo& record,
                         const CEngineSettings& inForce);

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

// The record of tank (index 0 to 3) of job, judged by the thresholds of settings (those the
// analysis reads); version is the program's. A reference not yet classified in this session
// is classified as the Reference page does; values and verdicts are never made up.
CRecordContents BuildRecordContents(const CJobData& job, int tank, const CTankInfo& record,
                                    const CEngineSettings& settings, const std::string& version);

// The program's version, as the record page states it.
std::string ProgramVersion();

// A progress display that lives as long as the report is being made.
class CReportProgress {
public:
    virtual ~CReportProgress() = default;
    virtual void SetBarPos(int position) = 0;
};

// The test sheet as the report sees it; the sheet implements this.
class CReportSheet {
public:
    virtual ~CReportSheet() = default;
    // False while the application is still initializing (the tank list has no window yet).
    virtual bool IsTankListReady() const = 0;
    // The selected row of the tank list, -1 when none.
    virtual int GetSelectedRow() const = 0;
    // The tank index the row's item data names.
    virtual int GetRowTank(int row) const = 0;
    virtual const CTankInfo& GetTank(int tank) const = 0;
    virtual const CJobData& GetJobData() const = 0;
    // The settings the capture pages read their thresholds from.
    virtual const CProfileReader& Profile() const = 0;
    // Moves the pages' values into their members and the tank's page values into its record
    // (UpdateAllPages, then ExchangeTankData storing); false when a page refused.
    virtual bool StoreForReport(int tank) = 0;
    // The progress bar of the report ("Generating graph"), or none.
    virtual std::unique_ptr<CReportProgress> BeginReportProgress(const std::string& text) = 0;
    // Shows a failure while the report is made, once, in plain words.
    virtual void ReportError(const std::string& text) = 0;
    // The tank's previous test as the record names it (date, time and verdict); empty when
    // none is known.
    virtual std::string PreviousTestText(int /*tank*/) { return {}; }
};

// Whether a report of the selected tank can be made; fills text (when given) with the sentence
// the Graphs page shows. engineVersion is null when the report engine is not available.
bool CanGenerateGraph(const CReportSheet& sheet, const std::string* engineVersion,
                      std::string* text);

// The tank the Graphs page is about: the tank of the selected row, the first with none; -1 while
// the tank list is not ready or the row names no tank.
int ShownTank(const CReportSheet& sheet);

// Names the tank whose report the Graphs page offers: "Tank 2: T2 Diesel, south island" (the
// tank of the selected row, the first with none; "Tank 2" without a description); empty while
// the tank list is not ready.
std::string SelectedTankTitle(const CReportSheet& sheet);

// Where the PDF of tank's report is suggested: "<job name>-tank<N>.pdf" in the job's folder,
// N counted from 1; empty when the job has no file yet.
std::string ReportPdfPath(const std::string& userFile, int tank);
// The same for any file made of a tank: "<job name>-tank<N><extension>".
std::string TankFilePath(const std::string& userFile, int tank, const std::string& extension);

// Whether the tank the Graphs page shows holds samples to export as a table.
bool CanExportSamples(const CReportSheet& sheet);
// Where the table of that tank is suggested: "<job name>-tank<N>.csv" in the job's folder; empty
// when the job has no file yet.
std::string SamplesCsvPath(const CReportSheet& sheet);
// Writes the samples of that tank to path, labelled with the thresholds of settings; the empty
// text on success, else the sentence saying why nothing was written.
std::string ExportShownSamples(const CReportSheet& sheet, const CEngineSettings& settings,
                               const std::string& path);

// The selected tank's report, after storing the pages into the record; nullopt when there is
// no valid selected row, a page refused its values, or the tank has no data to report.
std::optional<CReportContents> PrepareReport(CReportSheet& sheet);

}  // namespace zv
