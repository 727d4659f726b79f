#include "graphs_ppg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "wizard/prompter.h"

namespace zv {

CGraphsPpg::CGraphsPpg(CGraphsHost& sheet, QWidget* parent)
    : CVerizoPpg("Graphs", parent),
      m_btnGenerate(new QPushButton("Generate Graph", this)),
      m_btnExport(new QPushButton("Export CSV...", this)),
      m_stcText(new QLabel("Static", this)),
      m_stcTank(new QLabel(this)),
      m_stcExported(new QLabel(this)),
      m_sheet(sheet) {
    m_btnGenerate->setObjectName(QString::number(kGenerateButtonId));
    m_stcText->setObjectName(QString::number(kTextId));
    auto* row = new QHBoxLayout;
    row->addWidget(m_btnGenerate);
    row->addSpacing(24);
    row->addWidget(m_stcText, 1);
    m_stcTank->setObjectName(QStringLiteral("TankTitle"));
    m_stcTank->setTextFormat(Qt::PlainText);
    m_stcText->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_stcTank);
    column->addLayout(row);
    // The export stands apart from the report line, whose sentence is about the report only.
    m_btnExport->setObjectName(QStringLiteral("ExportCsv"));
    auto* exportRow = new QHBoxLayout;
    m_stcExported->setObjectName(QStringLiteral("ExportedTo"));
    m_stcExported->setTextFormat(Qt::PlainText);
    exportRow->addWidget(m_btnExport);
    exportRow->addSpacing(24);
    exportRow->addWidget(m_stcExported, 1);
    column->addLayout(exportRow);
    column->addStretch(1);
    connect(m_btnGenerate, &QPushButton::clicked, this, &CGraphsPpg::OnGenerateGraph);
    connect(m_btnExport, &QPushButton::clicked, this, &CGraphsPpg::OnExportCsv);
}

CGraphsPpg::~CGraphsPpg() = default;

void CGraphsPpg::OnSetActive() {
    // The page has no values to move into its controls; the base only marks it shown.
    CVerizoPpg::OnSetActive();
    Refresh();
}

void CGraphsPpg::Refresh() {
    // A description may be thousands of characters long; the line keeps to the page.
    constexpr int kMostTitleChars = 120;
    QString title = QString::fromStdString(m_sheet.GraphTankTitle());
    if (title.size() > kMostTitleChars) {
        title = title.left(kMostTitleChars - 3) + QStringLiteral("...");
    }
    m_stcTank->setText(title);
    std::string text;
    const bool ok = m_sheet.CanGenerateGraph(&text);
    m_btnGenerate->setEnabled(ok);
    m_btnExport->setEnabled(m_sheet.CanExportSamples());
    m_stcText->setText(QString::fromStdString(text));
    // The line speaks of the tank it was written for.
    m_stcExported->clear();
}

void CGraphsPpg::OnGenerateGraph() {
    // The selected tank may have changed since the page was activated.
    if (m_sheet.CanGenerateGraph(nullptr)) {
        m_sheet.GenerateGraph();
    }
}

void CGraphsPpg::OnExportCsv() {
    // The selected tank may have changed since the button was enabled.
    if (!m_sheet.CanExportSamples()) {
        return;
    }
    CFileDialogOptions options;
    options.m_filters = {{"CSV Files (*.csv)", "*.csv"}, {"All Files (*.*)", "*.*"}};
    options.m_strDefaultExtension = "csv";
    options.m_strInitialName = m_sheet.SamplesCsvPath();
    const std::optional<std::string> path = m_sheet.Prompter().GetSaveFileName(options);
    if (!path) {
        return;
    }
    m_stcExported->clear();
    if (const std::string failure = m_sheet.ExportSamples(*path); !failure.empty()) {
        m_sheet.Prompter().MessageBox(failure, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
        return;
    }
    // A saved table is said where it went, so that a silent page never leaves the user guessing.
    m_stcExported->setText(QStringLiteral("Written to %1").arg(QString::fromStdString(*path)));
}

}  // namespace zv
