/*
 * Builds the Graphs page as one row holding a button and a text line, with the button's click
 * wired to OnGenerateGraph. Activation and each click both ask CanGenerateGraph, passing the
 * engine version only when the version source yields one. A click then generates through the
 * previewer, which is the page's own print preview unless SetPreviewer replaced it.
 */
#include "graphs_ppg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "report/excel_graph.h"
#include "report/graph_generation.h"
#include "report/report_data.h"
#include "report/report_page_renderer.h"

namespace zv {

CGraphsPpg::CGraphsPpg(CReportSheet& sheet, QWidget* parent)
    : CVerizoPpg("Graphs", parent),
      m_btnGenerate(new QPushButton("Generate Graph", this)),
      m_stcText(new QLabel("Static", this)),
      m_sheet(sheet),
      m_ownPreviewer(std::make_unique<CQtPrintPreviewer>(this)),
      m_previewer(m_ownPreviewer.get()),
      m_versionSource(&CExcelGraph::GetExcelVersion) {
    m_btnGenerate->setObjectName(QString::number(kGenerateButtonId));
    m_stcText->setObjectName(QString::number(kTextId));
    auto* row = new QHBoxLayout;
    row->addWidget(m_btnGenerate);
    row->addSpacing(24);
    row->addWidget(m_stcText, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addStretch(1);
    connect(m_btnGenerate, &QPushButton::clicked, this, &CGraphsPpg::OnGenerateGraph);
}

CGraphsPpg::~CGraphsPpg() = default;

bool CGraphsPpg::CanGenerate(std::string* text) const {
    std::string version;
    // An empty version source counts as no engine, and CanGenerateGraph then gets a null version.
    const bool available = m_versionSource && m_versionSource(version);
    return CanGenerateGraph(m_sheet, available ? &version : nullptr, text);
}

void CGraphsPpg::OnSetActive() {
    // The page has no values to move into its controls; the base only marks it shown.
    CVerizoPpg::OnSetActive();
    std::string text;
    const bool ok = CanGenerate(&text);
    m_btnGenerate->setEnabled(ok);
    m_stcText->setText(QString::fromStdString(text));
}

void CGraphsPpg::OnGenerateGraph() {
    // A previewer set to null makes the click do nothing.
    if (CanGenerate(nullptr) && m_previewer != nullptr) {
        GenerateGraph(m_sheet, *m_previewer);
    }
}

}  // namespace zv
