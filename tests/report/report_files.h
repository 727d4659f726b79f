// Helpers for the report tests: a previewer that keeps what it was shown, a filled generator,
// and reading a member of an .xlsx (zip) file.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fake_report_sheet.h"
#include "report/excel_graph.h"
#include "report/sheet_application.h"

namespace zv::test {

class CKeepingPreviewer : public CPrintPreviewer {
public:
    void PrintPreview(const CWorkbook& workbook) override {
        ++m_nShown;
        m_strPath = workbook.Path();
        m_kept = CWorkbook::FromText(workbook.ToText());
        if (m_then) {
            m_then(workbook);
        }
    }
    void SuggestFile(const std::string& path) override { m_strSuggested = path; }
    int m_nShown = 0;
    std::string m_strPath;
    std::string m_strSuggested;
    std::unique_ptr<CWorkbook> m_kept;
    std::function<void(const CWorkbook&)> m_then;
};

// A job for Acme Fuel, 1 Depot Rd, Dayton, OH 04540.
inline CJobData CustomerJob() {
    CJobData job;
    job.m_strCustName = "Acme Fuel";
    job.m_strCustAddress = "1 Depot Rd";
    job.m_strCustCity = "Dayton";
    job.m_strCustState = "OH";
    job.m_strCustZip = "04540";
    return job;
}

// The date, time and pressures of a tested tank.
inline void SetTestTexts(CTankInfo& tank) {
    tank.m_strTestDate = "12/04/01";
    tank.m_strTestTime = "02:05PM";
    tank.m_dBeginBottlePressure = 2000;
    tank.m_dEndBottlePressure = 1950;
    tank.m_dBeginTankPressure = 3;
    tank.m_dEndTankPressure = 2.9;
}

// The contents of a tested tank: reference 10, 20, 30, 40 and count test samples rising, FAIL;
// the test run's delay when given.
inline CReportContents TestContents(int count, std::optional<int> delay = std::nullopt) {
    const CJobData job = CustomerJob();
    CTankInfo tank(0);
    tank.m_strDescription = "Tank 2 - 10000 gal diesel";
    tank.m_listReference = {{10, 10}, {20, 20}, {30, 30}, {40, 40}};
    for (int i = 0; i < count; ++i) {
        tank.m_listTest.push_back({25.0 + i, 50.0 + 2 * i});
    }
    // Judged as a run of that length against this short reference: every 25 kHz value leaks.
    CJudgementThresholds judged;
    judged.m_nPoints = std::max(count, 1);
    judged.m_nReferencePoints = std::min(4, judged.m_nPoints);
    judged.m_nMax = 0;
    tank.m_judgedWith = judged;
    tank.m_nTestDelay = delay;
    SetTestTexts(tank);
    return BuildReportContents(job, tank, CEngineSettings{});
}

// A job with every record field filled, and a tank judged against an OK reference.
inline CJobData RecordJob() {
    CJobData job = CustomerJob();
    job.m_strCustPhone = "937-555-0100";
    job.m_strContName = "Tight Tanks Inc";
    job.m_strContAddress = "9 Mill St";
    job.m_strContCity = "Xenia";
    job.m_strContState = "OH";
    job.m_strContZip = "45385";
    job.m_strContPhone = "937-555-0199";
    job.m_strOperator = "Pat Smith";
    job.m_strCertification = "UT-4711";
    job.m_strExpiration = "06/30/27";
    job.m_strSiteAddress = "200 Route 35";
    job.m_strSiteCity = "Fairborn";
    job.m_strSiteState = "OH";
    job.m_strSiteZip = "45324";
    return job;
}

// Eleven steady reference samples (level 20 in both bands), then testCount test samples of
// which every fourth lies beyond the default leak limit (1.5 x 20) in the 12.5 kHz band.
inline CTankInfo RecordTank(int testCount) {
    CTankInfo tank(0);
    for (int i = 0; i < 11; ++i) {
        tank.m_listReference.push_back({20.0 + i * 0.5, 40.0 + i});
    }
    for (int i = 0; i < testCount; ++i) {
        tank.m_listTest.push_back({i % 4 == 3 ? 31.25 : 21.5, 45.0});
    }
    tank.m_strDescription = "T2 Diesel, south island";
    // Judged with Max 4: the five leaks of a full run of twenty make it FAIL.
    CJudgementThresholds judged;
    judged.m_nMax = 4;
    tank.m_judgedWith = judged;
    SetTestTexts(tank);
    return tank;
}

// The report with its record page of tank 2 (index 1) under the default thresholds.
inline CReportContents RecordContents(const CJobData& job, const CTankInfo& tank) {
    CReportContents contents = BuildReportContents(job, tank, CEngineSettings{});
    contents.m_record = BuildRecordContents(job, 1, tank, CEngineSettings{}, "9.8.7");
    contents.m_strReportNumber = ReportNumber(job.m_strUserFile, 1, tank, CEngineSettings{});
    return contents;
}

// What a shell command writes on its standard output.
inline std::string RunText(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, count);
    }
    pclose(pipe);
    return text;
}

// The text of one member of a zip file, by the system's unzip.
inline std::string ZipMember(const std::string& zip, const std::string& member) {
    return RunText("unzip -p '" + zip + "' '" + member + "' 2>/dev/null");
}

}  // namespace zv::test
