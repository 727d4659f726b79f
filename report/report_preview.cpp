/*
 * Shows a report in a dialog that stacks one widget per page in a scroll area. The dialog plans
 * the pages once on a PDF writer of the PDF's resolution that writes into a throwaway buffer, so
 * the preview breaks pages where WriteSheetPdf does. Every CPreviewPageView draws its page from
 * that one plan into a cached image sized to its zoom and screen, and redraws only when that size
 * changes. The zoom buttons resize all views together within fixed bounds. Print runs the system
 * print dialog, asks the file guard about a PDF target, and then draws the whole report on the
 * printer.
 */
#include "report/report_preview.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/string_table.h"
#include "report/cell_layout.h"
#include "report/report_output.h"
#include "report/report_page_renderer.h"

namespace zv {
namespace {

// The PDF's resolution: fonts measured at it break the pages where the PDF breaks them.
constexpr int kPlanResolution = 600;
// From 1.0 the zoom moves by factors of 1.25 and is held between 0.25 and 4; a button is disabled
// once its bound is reached.
constexpr double kLeastZoom = 0.25;
constexpr double kMostZoom = 4.0;
constexpr double kZoomStep = 1.25;
// Pixels between pages and around the column of pages.
constexpr int kPageGap = 12;

}  // namespace

// The view keeps a reference to plan, which must outlive it.
CPreviewPageView::CPreviewPageView(const CReportPlan& plan, int page, QWidget* parent)
    : QWidget(parent),
      m_plan(plan),
      m_nPage(page),
      m_paper(plan.PageLayout(page).fullRect(QPageLayout::Point).size()) {
    // The cached image covers the whole view, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetZoom(1.0);
}

void CPreviewPageView::SetZoom(double zoom) {
    // Letter paper, 612 points wide, at zoom 1 on a 96 dpi screen is 612 × 96 / 72 = 816 pixels
    // wide.
    const double pixelsPerPoint = zoom * logicalDpiX() / kPointsPerInch;
    setFixedSize(QSize(static_cast<int>(std::lround(m_paper.width() * pixelsPerPoint)),
                       static_cast<int>(std::lround(m_paper.height() * pixelsPerPoint))));
    // Dropping the cache makes the next Picture redraw at the new size.
    m_cache = QImage();
    update();
}

QImage CPreviewPageView::Picture() {
    const qreal ratio = devicePixelRatioF();
    // Physical pixels, so the page stays sharp on screens whose device pixel ratio is above 1.
    const QSize pixels = size() * ratio;
    if (!m_cache.isNull() && m_cache.size() == pixels) {
        return m_cache;
    }
    // The page drawn as on paper at a whole number of dots per inch, the renderer's unit.
    const int dpi = std::max(1, static_cast<int>(std::lround(pixels.width() * kPointsPerInch /
                                                             m_paper.width())));
    m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // QImage takes dots per metre, from which it reports the logical dpi the renderer scales by:
    // 96 / 0.0254 ≈ 3780.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    m_cache.setDotsPerMeterX(dotsPerMeter);
    m_cache.setDotsPerMeterY(dotsPerMeter);
    // Pages are drawn on white paper, and the view is opaque, so the image is filled first.
    m_cache.fill(Qt::white);
    {
        // The painter ends with this block, before the image's pixel ratio is set and the image
        // returned.
        QPainter painter(&m_cache);
        CPageFonts fonts(&m_cache);
        m_plan.DrawPage(painter, m_nPage, fonts);
    }
    // Set only after drawing, so the page was drawn in physical pixels but drawImage shows it at
    // the view's logical size.
    m_cache.setDevicePixelRatio(ratio);
    return m_cache;
}

void CPreviewPageView::paintEvent(QPaintEvent* /*event*/) {
    const QImage picture = Picture();
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture);
}

CReportPreviewDlg::CReportPreviewDlg(const CWorkbook& workbook,
                                     std::vector<const CWorksheet*> sheets, std::string suggested,
                                     QWidget* parent)
    : QDialog(parent),
      m_btnPrint(new QPushButton(QString::fromStdString(LoadString(kIdsPreviewPrint)), this)),
      m_btnZoomIn(new QPushButton(QString::fromStdString(LoadString(kIdsPreviewZoomIn)), this)),
      m_btnZoomOut(new QPushButton(QString::fromStdString(LoadString(kIdsPreviewZoomOut)), this)),
      m_btnClose(new QPushButton(QString::fromStdString(LoadString(kIdsPreviewClose)), this)),
      m_workbook(workbook),
      m_sheets(std::move(sheets)),
      m_strSuggested(std::move(suggested)) {
    setWindowTitle(QString::fromStdString(LoadString(kIdsPreviewTitle)));
    {
        // The writer only supplies a PDF's metrics and fonts for planning; it and its buffer are
        // gone once the block ends.
        QBuffer nowhere;
        nowhere.open(QIODevice::WriteOnly);
        QPdfWriter measure(&nowhere);
        measure.setResolution(kPlanResolution);
        m_pPlan = std::make_unique<CReportPlan>(m_workbook, m_sheets, &measure);
    }

    auto* buttons = new QHBoxLayout;
    // Print and zoom sit on the left, Close alone on the right past the stretch.
    for (QPushButton* button : {m_btnPrint, m_btnZoomIn, m_btnZoomOut}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    // Print is the default button, so Enter prints.
    m_btnPrint->setDefault(true);

    auto* pages = new QWidget;
    pages->setObjectName(QStringLiteral("PreviewPages"));
    // Gray shows between and around the white pages.
    pages->setAutoFillBackground(true);
    QPalette shade = pages->palette();
    shade.setColor(QPalette::Window, Qt::gray);
    pages->setPalette(shade);
    auto* column = new QVBoxLayout(pages);
    column->setSpacing(kPageGap);
    column->setContentsMargins(kPageGap, kPageGap, kPageGap, kPageGap);
    // One view per planned page, each centred in the column.
    for (int page = 0; page < m_pPlan->PageCount(); ++page) {
        m_views.push_back(new CPreviewPageView(*m_pPlan, page, pages));
        column->addWidget(m_views.back(), 0, Qt::AlignHCenter);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(pages);
    // Resizable lets the column widen with the viewport, keeping narrow pages centred.
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(scroll, 1);
    resize(1000, 800);

    connect(m_btnPrint, &QPushButton::clicked, this, &CReportPreviewDlg::OnPrint);
    // Each step multiplies the current zoom; SetZoom clamps the result to the bounds.
    connect(m_btnZoomIn, &QPushButton::clicked, this, [this] { SetZoom(m_dZoom * kZoomStep); });
    connect(m_btnZoomOut, &QPushButton::clicked, this, [this] { SetZoom(m_dZoom / kZoomStep); });
    // Closing rejects the dialog, ending the exec in CQtPrintPreviewer::PrintPreview.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

CReportPreviewDlg::~CReportPreviewDlg() = default;

void CReportPreviewDlg::SetZoom(double zoom) {
    m_dZoom = std::clamp(zoom, kLeastZoom, kMostZoom);
    for (CPreviewPageView* view : m_views) {
        view->SetZoom(m_dZoom);
    }
    m_btnZoomIn->setEnabled(m_dZoom < kMostZoom);
    m_btnZoomOut->setEnabled(m_dZoom > kLeastZoom);
}

// A printer is only a file target when its format is PDF and it names a file; otherwise no guard
// is asked.
std::string CReportPreviewDlg::PrintFileRefusal(const QPrinter& printer) const {
    // A PDF printed to a file is an output like any other; a real printer writes no file.
    if (!m_guard || printer.outputFormat() != QPrinter::PdfFormat ||
        printer.outputFileName().isEmpty()) {
        return {};
    }
    return m_guard(printer.outputFileName().toStdString());
}

void CReportPreviewDlg::OnPrint() {
    QPrinter printer(QPrinter::HighResolution);
    // The dialog opens on the first sheet's paper; RenderReport changes the paper page by page.
    SetUpReportPrinter(printer, *m_sheets.front(), m_strSuggested);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The target file is known only after the dialog is accepted, so it is checked here, before
    // anything is drawn.
    if (const std::string refusal = PrintFileRefusal(printer); !refusal.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(refusal));
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        QMessageBox::warning(this, windowTitle(),
                             QString::fromStdString(LoadString(kIdsPreviewPrintFailed)));
        return;
    }
    // RenderReport plans the report again, on the printer itself.
    RenderReport(painter, printer, m_workbook, m_sheets);
    painter.end();
}

}  // namespace zv
