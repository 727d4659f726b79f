// The list of a capture page's samples: one row per sample with its 12.5 kHz and 25 kHz values,
// under a header whose titles are drawn as push buttons, the 12.5 kHz title blue and the 25 kHz
// title green. It only displays.
#pragma once

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QTreeWidget>

#include "analysis/sample.h"

namespace zv {

class CSampleHdr : public QHeaderView {
    Q_OBJECT

public:
    explicit CSampleHdr(QWidget* parent = nullptr);

    // The title colour of a column: blue for 1, green for 2, the window-text colour otherwise.
    static QColor TitleColor(int column, const QPalette& palette);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class CSampleListCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CSampleListCtrl(QWidget* parent = nullptr);

    // The three columns: an invisible empty one, then the two value columns with the given
    // titles, right-aligned, sharing the client width less one vertical scroll bar.
    void InsertColumns(const QString& title12k, const QString& title25k);

    // Inserts a row at the position with the two values ("%.4lf") and returns its index.
    int AddSample(int position, const double values[2]);
    // Replaces every row by the series, oldest first.
    void SetSamples(const CSampleList& samples);
    void DeleteAllItems() { clear(); }
    int GetItemCount() const { return topLevelItemCount(); }
    void EnsureVisible(int row);
    // The text of a cell; empty outside the rows.
    QString GetItemText(int row, int column) const;

    CSampleHdr& Header() { return *m_pHeader; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();

    CSampleHdr* m_pHeader;
};

}  // namespace zv
