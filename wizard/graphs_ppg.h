// The Graphs page: the button "Generate Graph" with one line saying which report engine will be
// used or why no report can be made, and the button "Export CSV..." for the tank's samples.
#pragma once

#include <string>

#include "wizard/verizo_ppg.h"

class QLabel;
class QPushButton;

namespace zv {

class CPrompter;

// What the Graphs page asks of its sheet: whether a report of the selected tank can be made (with
// the sentence the page shows) and making it. The page itself holds no data.
class CGraphsHost {
public:
    virtual ~CGraphsHost() = default;
    virtual bool CanGenerateGraph(std::string* text) const = 0;
    // Names the tank the report would be of ("Tank 2: T2 Diesel, south island").
    virtual std::string GraphTankTitle() const = 0;
    // Returns when the preview is closed; false when no report was made.
    virtual bool GenerateGraph() = 0;
    // Whether the tank shown holds samples to export as a CSV table.
    virtual bool CanExportSamples() const = 0;
    // Where the save dialog suggests the table ("<job name>-tank<N>.csv" in the job's folder).
    virtual std::string SamplesCsvPath() = 0;
    // Writes the shown tank's samples to path; the empty text on success, else why not.
    virtual std::string ExportSamples(const std::string& path) = 0;
    // Asks the user: the save dialog and the box of a failed export.
    virtual CPrompter& Prompter() = 0;
};

class CGraphsPpg : public CVerizoPpg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 110;
    static constexpr int kGenerateButtonId = 1003;
    static constexpr int kTextId = 1043;

    explicit CGraphsPpg(CGraphsHost& sheet, QWidget* parent = nullptr);
    ~CGraphsPpg() override;

    // Called by the sheet every time the page becomes the current page: recomputes the text
    // line and the button's state. The page can always be shown.
    void OnSetActive() override;
    // Works out the tank line, the text line and the button's state again; the sheet calls it
    // when another tank is selected while the page is shown.
    void Refresh();

    // "Generate Graph": asks again whether a report can be made (the selection may have changed
    // since activation) and makes it; returns when the preview is closed.
    void OnGenerateGraph();
    // "Export CSV...": asks where, suggesting the job's folder, writes the shown tank's samples
    // there, says beside the button where they went, and shows a failure in a message box.
    void OnExportCsv();

    QPushButton* m_btnGenerate;
    QPushButton* m_btnExport;
    QLabel* m_stcText;
    QLabel* m_stcTank;
    QLabel* m_stcExported;

private:
    CGraphsHost& m_sheet;
};

}  // namespace zv
