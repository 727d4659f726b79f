// The records of archived tests printed by the report the tester prints with: the same plot and
// record pages, made from what the archive keeps and judged by the thresholds that judged them.
#pragma once

#include "analysis/engine_settings.h"
#include "publish/publish_site.h"

namespace zv {

// The tank record an archived test stands for: its job's tank with the reference and test
// samples, pressures, date and time, and the thresholds that judged it.
CTankInfo TankOfArchivedTest(const CArchiveRecord& test);

class CReportRecordPrinter : public CRecordPrinter {
public:
    // inForce: the settings in force, for what the archive does not keep. Needs a
    // QGuiApplication (any platform, offscreen included).
    CReportRecordPrinter(CEngineSettings inForce, std::string version)
        : m_inForce(std::move(inForce)), m_strVersion(std::move(version)) {}

    void PrintRecord(const CArchiveRecord& test, const std::string& previousTest,
                     const std::string& path) override;

private:
    CEngineSettings m_inForce;
    std::string m_strVersion;
};

}  // namespace zv
