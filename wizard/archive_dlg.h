// The window's views of the test archive: File > Archive... (a search box over a sortable table
// of runs, a row opening its job) and a tank's history (its runs and a chart of their mean
// ratios over time).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_service.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace zv {

class CArchiveDlg : public QDialog {
    Q_OBJECT

public:
    // Asks the archive for the runs a search text finds; found gets them on the window's thread
    // later, unless receiver is gone by then.
    using Searcher = std::function<void(const std::string& text, QObject* receiver,
                                        std::function<void(CArchiveFindings)> found)>;

    // openJob opens a user file through the window's own path (true when the job was opened);
    // fault: why runs could not be kept lately, empty when nothing was lost.
    CArchiveDlg(Searcher search, std::function<bool(const std::string&)> openJob,
                const std::string& fault, QWidget* parent = nullptr);

    QLineEdit* SearchBox() const { return m_pSearch; }
    QTableWidget* Table() const { return m_pTable; }
    QLabel* Summary() const { return m_pSummary; }
    // Why runs could not be kept in the archive lately; hidden when nothing was lost.
    QLabel* Fault() const { return m_pFault; }
    void ShowFault(const std::string& text);
    // Asks the archive again for the search box's text; the table keeps what it shows until the
    // answer is there.
    void Refresh();
    // Opens the job of the table's row; false when it names no job or was not opened.
    bool OpenRow(int row);

private:
    void ShowFindings(const CArchiveFindings& found);

    Searcher m_search;
    std::function<bool(const std::string&)> m_openJob;
    QLineEdit* m_pSearch = nullptr;
    QTableWidget* m_pTable = nullptr;
    QLabel* m_pSummary = nullptr;
    QLabel* m_pFault = nullptr;
    // One search at a time: typing on while a server is slow asks once more at its end, for the
    // text then in the box, rather than once for every key.
    bool m_bSearching = false;
    bool m_bSearchAgain = false;
};

// The two mean ratios of a tank's tests over time, drawn plainly.
class CHistoryChart : public QWidget {
    Q_OBJECT

public:
    explicit CHistoryChart(QWidget* parent = nullptr);
    // Only tests with a ratio that could be computed are drawn.
    void SetRecords(const std::vector<CArchiveRecord>& records);
    // The points drawn: seconds since the epoch (local time as stored) and the ratio.
    struct CPoint {
        double m_dTime = 0.0;
        double m_dRatio = 0.0;
    };
    const std::vector<CPoint>& Points12k() const { return m_points12k; }
    const std::vector<CPoint>& Points25k() const { return m_points25k; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CPoint> m_points12k;
    std::vector<CPoint> m_points25k;
};

class CHistoryDlg : public QDialog {
    Q_OBJECT

public:
    // tank: 0 to 3, as the job numbers it from 1; site: the job's site line, whose runs these
    // are.
    CHistoryDlg(const std::vector<CArchiveRecord>& records, int tank, const std::string& site,
                const std::string& note, QWidget* parent = nullptr);

    QLabel* Site() const { return m_pSite; }
    QTableWidget* Table() const { return m_pTable; }
    CHistoryChart* Chart() const { return m_pChart; }
    QLabel* Note() const { return m_pNote; }
    // Shows the runs the archive found, or says in note why there are none.
    void SetFindings(const std::vector<CArchiveRecord>& records, const std::string& note);

private:
    QLabel* m_pSite = nullptr;
    QTableWidget* m_pTable = nullptr;
    CHistoryChart* m_pChart = nullptr;
    QLabel* m_pNote = nullptr;
};

}  // namespace zv
