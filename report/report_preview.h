// The operator's print preview of a report: every page on its own paper, as the PDF gets it (the
// plot lying, the record standing), from which the report is printed. Qt's own preview shows
// every page on the paper of the first.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/workbook.h"

class QPrinter;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zv {

class CReportPlan;

// One page of the preview, drawn at the view's size and zoom.
class CPreviewPageView : public QWidget {
    Q_OBJECT
public:
    CPreviewPageView(const CReportPlan& plan, int page, QWidget* parent = nullptr);

    // The page's paper in points.
    QSizeF Paper() const { return m_paper; }
    // Shown at zoom times its size on paper.
    void SetZoom(double zoom);
    // The page as the view shows it, at the view's size.
    QImage Picture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CReportPlan& m_plan;
    int m_nPage;
    QSizeF m_paper;
    QImage m_cache;
};

class CReportPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // suggested (when not empty) is the file the print dialog offers for printing to a file.
    CReportPreviewDlg(const CWorkbook& workbook, std::vector<const CWorksheet*> sheets,
                      std::string suggested, QWidget* parent = nullptr);
    ~CReportPreviewDlg() override;

    int PageCount() const { return static_cast<int>(m_views.size()); }
    CPreviewPageView* PageView(int page) const { return m_views.at(static_cast<std::size_t>(page)); }
    double Zoom() const { return m_dZoom; }
    void SetZoom(double zoom);

    // "Print...": the system's print dialog, then every page on its own paper.
    void OnPrint();
    // Why a file chosen to print to must not be written (empty: it may): the print is refused
    // with that message and nothing is written.
    void SetFileGuard(std::function<std::string(const std::string&)> guard) {
        m_guard = std::move(guard);
    }
    // The guard's refusal of the file printer would write; empty for a real printer.
    std::string PrintFileRefusal(const QPrinter& printer) const;

    QPushButton* m_btnPrint;
    QPushButton* m_btnZoomIn;
    QPushButton* m_btnZoomOut;
    QPushButton* m_btnClose;

private:
    const CWorkbook& m_workbook;
    std::vector<const CWorksheet*> m_sheets;
    std::string m_strSuggested;
    std::function<std::string(const std::string&)> m_guard;
    // Planned on a device of the PDF's resolution, so the preview breaks the pages as the PDF.
    std::unique_ptr<CReportPlan> m_pPlan;
    std::vector<CPreviewPageView*> m_views;
    double m_dZoom = 1.0;
};

}  // namespace zv
