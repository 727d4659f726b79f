/*
 * Builds the archive search dialog, the history chart and the tank history dialog. In the search
 * dialog, each change to the search box goes through Refresh to the Searcher, and the answer comes
 * back in ShowFindings; at most one search is outstanding, and a text typed meanwhile is searched
 * again once the answer arrives. Each row's first cell carries hidden data: a sort key and the
 * user file that OpenRow hands to the job opener. The history dialog fills its table from the
 * records and passes the same records to CHistoryChart, which keeps only test runs with a
 * parseable start time and finite ratios and draws both bands on shared axes.
 */
#include "archive_dlg.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "archive/archive_commands.h"
#include "base/string_table.h"

namespace zv {
namespace {

// A custom role holds the sort key, so a cell can show one text and sort by another.
constexpr int kSortRole = Qt::UserRole + 1;
// The user file is kept on the row's first cell, where OpenRow reads it back.
constexpr int kUserFileRole = Qt::UserRole + 2;

// Columns of numbers sort by their value; an empty cell (a ratio not computed) sorts first.
class CSortItem : public QTableWidgetItem {
public:
    // For a number column, the text is parsed once: "1.25" sorts as 1.25, while "" or any
    // unparseable text gets minus infinity and so sorts first.
    CSortItem(const std::string& text, bool number)
        : QTableWidgetItem(QString::fromStdString(text)) {
        if (number) {
            bool ok = false;
            const double value = QString::fromStdString(text).toDouble(&ok);
            setData(kSortRole, ok ? value : -std::numeric_limits<double>::infinity());
        }
    }
    // If both cells carry a sort key, a string key (the start column's stored time) is compared as
    // text and any other key as a double. Otherwise it falls back to Qt's text comparison.
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(kSortRole);
        const QVariant theirs = other.data(kSortRole);
        if (mine.isValid() && theirs.isValid()) {
            if (mine.typeId() == QMetaType::QString) {
                return mine.toString() < theirs.toString();
            }
            return mine.toDouble() < theirs.toDouble();
        }
        return QTableWidgetItem::operator<(other);
    }
};

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

// The table is read-only, selects whole rows one at a time, has no row numbers, and stretches its
// last column to the width.
QTableWidget* MakeTable(const std::vector<std::string>& columns, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    QStringList headings;
    for (const std::string& column : columns) {
        headings << QString::fromStdString(column);
    }
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// A superseded run's row reads greyed, besides the word in its last column.
void FillRow(QTableWidget* table, int row, const std::vector<std::string>& values,
             const std::vector<int>& numbers, bool superseded) {
    // Columns listed in numbers get a numeric sort key; the others sort by their text.
    for (int column = 0; column < static_cast<int>(values.size()); ++column) {
        const bool number = std::find(numbers.begin(), numbers.end(), column) != numbers.end();
        auto* item = new CSortItem(values[static_cast<std::size_t>(column)], number);
        if (superseded) {
            // The disabled text brush of the table's own palette greys the row, so it follows the
            // current style.
            item->setForeground(table->palette().brush(QPalette::Disabled, QPalette::Text));
        }
        table->setItem(row, column, item);
    }
}

// The search columns that hold numbers: tank, samples and the two mean ratios.
const std::vector<int> kSearchNumbers = {3, 7, 8, 9};
constexpr int kUserFileColumn = 10;

}  // namespace

CArchiveDlg::CArchiveDlg(Searcher search, std::function<bool(const std::string&)> openJob,
                         const std::string& fault, QWidget* parent)
    : QDialog(parent), m_search(std::move(search)), m_openJob(std::move(openJob)) {
    setWindowTitle(Text(kIdsArchiveTitle));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(Text(kIdsArchiveSearchLabel), this);
    m_pSearch = new QLineEdit(this);
    m_pSearch->setClearButtonEnabled(true);
    label->setBuddy(m_pSearch);
    searchRow->addWidget(label);
    searchRow->addWidget(m_pSearch, 1);
    layout->addLayout(searchRow);
    m_pTable = MakeTable(SearchColumnNames(), this);
    m_pTable->setSortingEnabled(true);
    layout->addWidget(m_pTable, 1);
    m_pSummary = new QLabel(this);
    m_pSummary->setWordWrap(true);
    layout->addWidget(m_pSummary);
    m_pFault = new QLabel(this);
    m_pFault->setObjectName(QStringLiteral("archiveFault"));
    m_pFault->setWordWrap(true);
    layout->addWidget(m_pFault);
    // An empty fault hides its label, so nothing is shown when no runs were lost.
    ShowFault(fault);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the search box searches; it must not close the dialog.
    for (QPushButton* button : buttons->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Every keystroke calls Refresh; the m_bSearching and m_bSearchAgain flags fold a burst of
    // keystrokes into at most one further search.
    connect(m_pSearch, &QLineEdit::textChanged, this, &CArchiveDlg::Refresh);
    connect(m_pTable, &QTableWidget::activated, this,
            [this](const QModelIndex& index) { OpenRow(index.row()); });
    resize(900, 480);
    // The first search runs with the empty text as soon as the dialog is built.
    Refresh();
}

void CArchiveDlg::Refresh() {
    // While a search is outstanding, it only notes that another one is wanted; ShowFindings starts
    // it.
    if (m_bSearching) {
        m_bSearchAgain = true;
        return;
    }
    m_bSearching = true;
    m_bSearchAgain = false;
    m_pSummary->setText(Text(kIdsArchiveSearching));
    // Without a searcher, the answer comes at once: an empty table and the unavailable text in the
    // summary, which also clears m_bSearching.
    if (!m_search) {
        ShowFindings({{}, LoadString(kIdsArchiveUnavailable)});
        return;
    }
    // The text is trimmed, so a leading or trailing space starts no new kind of search. A searcher
    // that answers synchronously reaches ShowFindings inside this call, which works because the
    // flags were set first.
    m_search(m_pSearch->text().trimmed().toStdString(), this,
             [this](CArchiveFindings found) { ShowFindings(found); });
}

void CArchiveDlg::ShowFindings(const CArchiveFindings& found) {
    // The busy flag is cleared before the check below, so the Refresh it calls can start a new
    // search.
    m_bSearching = false;
    if (m_bSearchAgain) {
        // The box holds another text now: what was found for the old one is no answer.
        Refresh();
        return;
    }
    // With sorting on, each setItem could re-sort the table and move rows while they are being
    // filled, so later cells would land in the wrong rows; sorting is restored once the fill is
    // done.
    m_pTable->setSortingEnabled(false);
    // Setting the row count to zero first deletes the old items, so no old cell survives into the
    // new rows.
    m_pTable->setRowCount(0);
    m_pTable->setRowCount(static_cast<int>(found.m_records.size()));
    int row = 0;
    for (const CArchiveRecord& record : found.m_records) {
        FillRow(m_pTable, row, SearchColumnValues(record), kSearchNumbers, record.m_bSuperseded);
        // Dated as the record dates a test, sorted by the archive's own time.
        QTableWidgetItem* started = m_pTable->item(row, 0);
        started->setText(QString::fromStdString(RecordTimeShown(record.m_strStarted)));
        // This string key overrides the numeric handling, so CSortItem compares start times as
        // text.
        started->setData(kSortRole, QString::fromStdString(record.m_strStarted));
        started->setData(kUserFileRole, QString::fromStdString(record.m_job.m_strUserFile));
        ++row;
    }
    // Turning sorting back on re-sorts by whatever column and order the header already shows.
    m_pTable->setSortingEnabled(true);
    m_pTable->resizeColumnsToContents();
    // A search error replaces the count in the summary line rather than being added to it.
    m_pSummary->setText(found.m_strError.empty()
                            ? QString::fromStdString(FormatString(
                                  kIdsArchiveFound, static_cast<long long>(found.m_records.size())))
                            : QString::fromStdString(found.m_strError));
}

void CArchiveDlg::ShowFault(const std::string& text) {
    m_pFault->setText(QString::fromStdString(text));
    m_pFault->setVisible(!text.empty());
}

bool CArchiveDlg::OpenRow(int row) {
    // row is the table row as currently sorted; a row without a first cell opens nothing.
    const QTableWidgetItem* item = m_pTable->item(row, 0);
    if (item == nullptr) {
        return false;
    }
    const std::string userFile = item->data(kUserFileRole).toString().toStdString();
    // A run with no user file cannot be opened, so the summary says why and the dialog stays open.
    if (userFile.empty()) {
        m_pSummary->setText(Text(kIdsArchiveNoUserFile));
        return false;
    }
    if (!m_openJob || !m_openJob(userFile)) {
        return false;
    }
    // The dialog closes only when the opener reports that the job was opened.
    accept();
    return true;
}

CHistoryChart::CHistoryChart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 180);
}

QSize CHistoryChart::sizeHint() const {
    return {560, 240};
}

void CHistoryChart::SetRecords(const std::vector<CArchiveRecord>& records) {
    m_points12k.clear();
    m_points25k.clear();
    for (const CArchiveRecord& record : records) {
        // Only test runs are drawn; every other kind is skipped.
        if (record.m_kind != ERunKind::Test) {
            continue;
        }
        const QDateTime when =
            QDateTime::fromString(QString::fromStdString(record.m_strStarted), Qt::ISODate);
        // A start time that does not parse as an ISO date gives the run no place on the time axis,
        // so it is dropped.
        if (!when.isValid()) {
            continue;
        }
        const double time = static_cast<double>(when.toSecsSinceEpoch());
        // Each band is checked on its own, so a run whose 25 kHz ratio was not computed still adds
        // a 12.5 kHz point.
        if (std::isfinite(record.m_dMeanRatio12k)) {
            m_points12k.push_back({time, record.m_dMeanRatio12k});
        }
        if (std::isfinite(record.m_dMeanRatio25k)) {
            m_points25k.push_back({time, record.m_dMeanRatio25k});
        }
    }
    // update only schedules a repaint; the drawing happens in paintEvent.
    update();
}

void CHistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    // The left margin fits a value such as "00.00" plus a gap, and the bottom margin fits the date
    // line.
    const int left = metrics.horizontalAdvance(QStringLiteral("00.00")) + 12;
    const int bottom = metrics.height() + 10;
    const QRectF plot(left, 8 + metrics.height(), width() - left - 12,
                      height() - bottom - 16 - metrics.height());
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    // With no points, only the empty frame is drawn.
    if (m_points12k.empty() && m_points25k.empty()) {
        return;
    }
    // The bounds are taken over both series together, so the two share one time axis and one ratio
    // axis.
    double t0 = std::numeric_limits<double>::max();
    double t1 = std::numeric_limits<double>::lowest();
    double r0 = std::numeric_limits<double>::max();
    double r1 = std::numeric_limits<double>::lowest();
    for (const auto* points : {&m_points12k, &m_points25k}) {
        for (const CPoint& point : *points) {
            t0 = std::min(t0, point.m_dTime);
            t1 = std::max(t1, point.m_dTime);
            r0 = std::min(r0, point.m_dRatio);
            r1 = std::max(r1, point.m_dRatio);
        }
    }
    // One test, or tests of equal ratio, still get a scale to stand on.
    if (t1 <= t0) {
        // A single time would make t1 - t0 zero and divide by it in at; one day is added on each
        // side, so a lone test at time T sits midway between T - 86400 and T + 86400.
        t0 -= 86400.0;
        t1 += 86400.0;
    }
    // The padding is 10% of the ratio span. For flat ratios it is 10% of the value, at least 0.1:
    // r0 = r1 = 2.0 gives an axis from 1.8 to 2.2, and 0 gives -0.1 to 0.1.
    const double pad = r1 > r0 ? (r1 - r0) * 0.1 : std::max(std::fabs(r0) * 0.1, 0.1);
    r0 -= pad;
    r1 += pad;
    // Time maps linearly left to right, and ratio bottom to top, from the padded r0 up to r1.
    const auto at = [&](const CPoint& point) {
        return QPointF(plot.left() + (point.m_dTime - t0) / (t1 - t0) * plot.width(),
                       plot.bottom() - (point.m_dRatio - r0) / (r1 - r0) * plot.height());
    };
    // fromSecsSinceEpoch converts back in local time, matching how SetRecords read the stored
    // time.
    const auto day = [](double time) {
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time)).toString("MM/dd/yyyy");
    };
    painter.drawText(QPointF(plot.left(), plot.bottom() + metrics.ascent() + 4), day(t0));
    const QString last = day(t1);
    painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(last),
                             plot.bottom() + metrics.ascent() + 4),
                     last);
    // The padded ratio bounds label the top and bottom of the y axis with two decimals.
    painter.drawText(QPointF(2, plot.top() + metrics.ascent()), QString::number(r1, 'f', 2));
    painter.drawText(QPointF(2, plot.bottom()), QString::number(r0, 'f', 2));

    struct CSeries {
        const std::vector<CPoint>* m_points;
        QColor m_color;
        QString m_name;
    };
    const CSeries series[] = {{&m_points12k, QColor(0, 0, 160), QStringLiteral("12.5 kHz")},
                              {&m_points25k, QColor(176, 0, 0), QStringLiteral("25 kHz")}};
    int legendX = static_cast<int>(plot.left());
    for (const CSeries& one : series) {
        painter.setPen(QPen(one.m_color, 2));
        QPainterPath path;
        // Points are joined in the order SetRecords received them, then each gets a 3-pixel dot in
        // the series colour.
        for (std::size_t i = 0; i < one.m_points->size(); ++i) {
            const QPointF point = at((*one.m_points)[i]);
            if (i == 0) {
                path.moveTo(point);
            } else {
                path.lineTo(point);
            }
        }
        painter.drawPath(path);
        painter.setBrush(one.m_color);
        for (const CPoint& point : *one.m_points) {
            painter.drawEllipse(at(point), 3, 3);
        }
        painter.setBrush(Qt::NoBrush);
        // The legend runs left to right across the top: a short line in the series colour, then
        // its name, then the next entry 28 pixels plus the name's width further on.
        painter.drawLine(legendX, 8 + metrics.height() / 2, legendX + 16, 8 + metrics.height() / 2);
        painter.drawText(legendX + 20, 4 + metrics.ascent(), one.m_name);
        legendX += 28 + metrics.horizontalAdvance(one.m_name);
    }
}

CHistoryDlg::CHistoryDlg(const std::vector<CArchiveRecord>& records, int tank,
                         const std::string& site, const std::string& note, QWidget* parent)
    : QDialog(parent) {
    // The tank is 0-based here and shown 1-based, as the job numbers it: tank 0 reads as 1.
    setWindowTitle(QString::fromStdString(FormatString(kIdsArchiveHistoryTitle, tank + 1)));
    auto* layout = new QVBoxLayout(this);
    m_pSite = new QLabel(QString::fromStdString(FormatString(kIdsArchiveHistorySite, site)), this);
    m_pSite->setWordWrap(true);
    // An empty site hides its label rather than showing a bare caption.
    m_pSite->setVisible(!site.empty());
    layout->addWidget(m_pSite);
    // Each run's site as it was written: the runs of one site may differ in letter case.
    m_pTable = MakeTable({"Date and time", "Kind", "Status", "Mean ratio 12.5 kHz",
                          "Mean ratio 25 kHz", "Site", "Superseded"},
                         this);
    layout->addWidget(m_pTable, 1);
    m_pChart = new CHistoryChart(this);
    layout->addWidget(m_pChart, 1);
    m_pNote = new QLabel(this);
    m_pNote->setWordWrap(true);
    layout->addWidget(m_pNote);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(620, 520);
    SetFindings(records, note);
}

void CHistoryDlg::SetFindings(const std::vector<CArchiveRecord>& records, const std::string& note) {
    m_pTable->setRowCount(0);
    m_pTable->setRowCount(static_cast<int>(records.size()));
    int row = 0;
    for (const CArchiveRecord& record : records) {
        // Only the two ratio columns (3 and 4) sort as numbers, so a ratio that was not computed
        // sorts first.
        FillRow(m_pTable, row++,
                {RecordTimeShown(record.m_strStarted), RunKindWord(record.m_kind),
                 record.m_strStatus, RatioField(record.m_dMeanRatio12k),
                 RatioField(record.m_dMeanRatio25k), SiteLine(record.m_job),
                 record.m_bSuperseded ? "superseded" : ""},
                {3, 4}, record.m_bSuperseded);
    }
    m_pTable->resizeColumnsToContents();
    // The chart gets all the records and does its own filtering, so the table can list runs the
    // chart leaves out.
    m_pChart->SetRecords(records);
    m_pNote->setText(QString::fromStdString(note));
    m_pNote->setVisible(!note.empty());
}

}  // namespace zv
