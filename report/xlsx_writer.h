// Writes the in-process workbook as an .xlsx file that the common spreadsheet programs open:
// every sheet with its cells, formats, merged ranges, column widths, row heights and page
// setup, the defined names, the print area and the area charts over their current ranges.
#pragma once

#include <string>

namespace zv {

class CWorkbook;

// Throws CFileException when the file cannot be written.
void WriteXlsx(const CWorkbook& workbook, const std::string& path);
// The same, letting go of each row of cells once the writer holds it, so that the cells are
// never held twice; the workbook's sheets are left without cells.
void WriteXlsxEmptying(CWorkbook& workbook, const std::string& path);

}  // namespace zv
