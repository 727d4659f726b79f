// The Graphs page: one button, "Generate Graph", and one line saying which report engine will
// be used or why no report can be made.
#pragma once

#include <string>

#include "wizard/verizo_ppg.h"

class QLabel;
class QPushButton;

namespace zv {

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

    QPushButton* m_btnGenerate;
    QLabel* m_stcText;
    QLabel* m_stcTank;

private:
    CGraphsHost& m_sheet;
};

}  // namespace zv
