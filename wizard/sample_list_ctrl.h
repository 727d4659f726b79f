// The list of a capture page's samples: one row per sample with its number and its 12.5 kHz and
// 25 kHz values, each value followed by its mark (LEAK, HIGH, LOW) in red where it has one, as
// the printed record marks it; under a header whose titles are drawn as push buttons, the
// 12.5 kHz title blue and the 25 kHz title green. It only displays.
#pragma once

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <string>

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

    // The marks of a sample's two values; an empty text marks nothing.
    using Marks = std::array<std::string, 2>;
    using Marker = std::function<Marks(const CSample&)>;

    // The three columns: the sample's number, then the two value columns with the given
    // titles, right-aligned, sharing the client width less the number and one vertical scroll
    // bar.
    void InsertColumns(const QString& title12k, const QString& title25k);

    // Inserts a row at the position with the two values ("%.4lf") and their marks, numbers the
    // rows from it on, and returns its index.
    int AddSample(int position, const double values[2], const Marks& marks = {});
    // Replaces every row by the series, oldest first, each value marked by marker (none: no
    // marks).
    void SetSamples(const CSampleList& samples, const Marker& marker = {});
    void DeleteAllItems() { clear(); }
    int GetItemCount() const { return topLevelItemCount(); }
    void EnsureVisible(int row);
    // The text of a cell; empty outside the rows.
    QString GetItemText(int row, int column) const;

    CSampleHdr& Header() { return *m_pHeader; }

protected:
    void resizeEvent(QResizeEvent* event) override;

    // The colour of a marked value.
    static QColor MarkColor() { return QColor(192, 0, 0); }

private:
    void FitColumns();
    void NumberFrom(int row);

    CSampleHdr* m_pHeader;
};

}  // namespace zv
