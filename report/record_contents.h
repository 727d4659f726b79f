// What the record page of one tank shows: its fields, the decimals of its figures and its sample
// tables.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysis/engine_settings.h"
#include "base/string_table.h"
#include "job/job_data.h"
#include "report/record_figures.h"

namespace zv {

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

// The record of tank (index 0 to 3) of job, judged by the thresholds of settings (those the
// analysis reads); version is the program's. A reference not yet classified in this session
// is classified as the Reference page does; values and verdicts are never made up.
CRecordContents BuildRecordContents(const CJobData& job, int tank, const CTankInfo& record,
                                    const CEngineSettings& settings, const std::string& version);

// The program's version, as the record page states it.
std::string ProgramVersion();

}  // namespace zv
