// The sheet's GenerateGraph: the selected tank's report, made and shown.
#pragma once

namespace zv {

class CPrintPreviewer;
class CReportSheet;

// Shows the report of the sheet's selected tank with previewer; false when no report was
// made (no valid selection, a page refused its values, no data, or a failure, which the
// sheet has already reported).
bool GenerateGraph(CReportSheet& sheet, CPrintPreviewer& previewer);

}  // namespace zv
