// The number the report of one tank test carries.
#pragma once

#include <string>

#include "analysis/engine_settings.h"
#include "job/tank_info.h"

namespace zv {

// The number the report of one tank test carries on every page, the same on every reprint:
// "<job>-T<tank>-<yyyymmdd>-<hhmm>" from the job file's name without its extension, the tank's
// number (index + 1) and the test's date and time ("acme-T2-20011204-1405"), "NODATE-NOTIME"
// where the report states none (ReportStatesTestDate). See the README for how unusual names,
// dates and times are written.
std::string ReportNumber(const std::string& userFile, int tank, const CTankInfo& record,
                         const CEngineSettings& inForce);

}  // namespace zv
