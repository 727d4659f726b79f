// The report's data in plain C++: what the report and its record page show, the report's number,
// where the files of a tank go, and what the Graphs page asks of the sheet.
#pragma once

#include "report/record_contents.h"
#include "report/record_figures.h"
#include "report/report_contents.h"
#include "report/report_number.h"
#include "report/report_sheet.h"
#include "report/stored_date.h"
#include "report/tank_file_path.h"
