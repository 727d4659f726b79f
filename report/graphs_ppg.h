// The Graphs page: one button, "Generate Graph", and one line saying which report engine will
// be used or why no report can be made.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "wizard/verizo_ppg.h"

class QLabel;
class QPushButton;

namespace zv {

class CPrintPreviewer;
class CReportSheet;

class CGraphsPpg : public CVerizoPpg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 110;
    static constexpr int kGenerateButtonId = 1003;
    static constexpr int kTextId = 1043;

    explicit CGraphsPpg(CReportSheet& sheet, QWidget* parent = nullptr);
    ~CGraphsPpg() override;

    // Called by the sheet every time the page becomes the current page: recomputes the text
    // line and the button's state. The page can always be shown.
    void OnSetActive() override;

    // "Generate Graph": asks again whether a report can be made (the selection may have changed
    // since activation) and makes it; returns when the preview is closed.
    void OnGenerateGraph();

    // Where the report is shown (the print preview dialog unless replaced).
    void SetPreviewer(CPrintPreviewer* previewer) { m_previewer = previewer; }
    // Where the engine's version comes from (CExcelGraph::GetExcelVersion unless replaced).
    void SetVersionSource(std::function<bool(std::string&)> source) {
        m_versionSource = std::move(source);
    }

    QPushButton* m_btnGenerate;
    QLabel* m_stcText;

private:
    bool CanGenerate(std::string* text) const;

    CReportSheet& m_sheet;
    std::unique_ptr<CPrintPreviewer> m_ownPreviewer;
    CPrintPreviewer* m_previewer;
    std::function<bool(std::string&)> m_versionSource;
};

}  // namespace zv
