// The record page as a sheet of the report workbook: the job, the tank, the verdicts, the
// pressures, the thresholds in force, both sample tables and the signature lines, laid out like
// a test certificate on upright Letter pages.
#pragma once

#include "report/report_data.h"

namespace zv {

class CWorkbook;
class CWorksheet;

inline constexpr const char* kRecordSheetName = "Record";

// Adds the sheet "Record" after the workbook's sheets and fills it.
CWorksheet& AddRecordSheet(CWorkbook& workbook, const CRecordContents& record);

}  // namespace zv
