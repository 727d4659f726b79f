/*
 * A three-column sample list: the row number, then the two band values, under a header whose
 * titles are drawn in their own colours over a raised bevel. AddSample formats each value to four
 * decimals, appends any mark, and renumbers the rows from the insertion point down; SetSamples
 * rebuilds the whole list through it. FitColumns splits the width left after the number column and
 * a scroll bar evenly between the two value columns, and runs on every resize.
 */
#include "sample_list_ctrl.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "base/c_locale.h"

namespace zv {

CSampleHdr::CSampleHdr(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setStretchLastSection(false);
}

// Column 1 is blue and column 2 green; the number column uses the palette's window-text colour.
QColor CSampleHdr::TitleColor(int column, const QPalette& palette) {
    switch (column) {
        case 1:
            return QColor(0, 0, 255);
        case 2:
            return QColor(0, 128, 0);
        default:
            return palette.color(QPalette::WindowText);
    }
}

void CSampleHdr::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) {
        return;
    }
    // save and restore keep this section's pen from carrying over to the next section drawn.
    painter->save();
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = rect;
    button.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, painter, this);
    painter->setPen(TitleColor(logicalIndex, palette()));
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, title);
    painter->restore();
}

CSampleListCtrl::CSampleListCtrl(QWidget* parent)
    : QTreeWidget(parent), m_pHeader(new CSampleHdr(this)) {
    setHeader(m_pHeader);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A value too wide for its column keeps its mark at the end in sight.
    setTextElideMode(Qt::ElideMiddle);
}

void CSampleListCtrl::InsertColumns(const QString& title12k, const QString& title25k) {
    // The column count is set first, since FitColumns does nothing with fewer than three columns.
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("#"), title12k, title25k});
    FitColumns();
}

void CSampleListCtrl::FitColumns() {
    if (columnCount() < 3) {
        return;
    }
    // Sized for the scroll bar, so the values fill the list exactly once it scrolls; the number
    // takes room for two digits.
    const int client = width() - 2 * frameWidth();
    const int number = fontMetrics().horizontalAdvance(QStringLiteral("000")) +
                       2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this);
    // Example: a client width of 300, a number column of 30 and a 16-pixel scroll bar leave 254,
    // split 127 and 127; 255 would split 127 and 128. A narrow list clamps to 0.
    const int room = std::max(
        0, client - number -
               style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
    setColumnWidth(0, number);
    setColumnWidth(1, room / 2);
    setColumnWidth(2, room - room / 2);
}

void CSampleListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

int CSampleListCtrl::AddSample(int position, const double values[2], const Marks& marks) {
    // Example: position -5 inserts at the top, and any position past the end appends.
    position = std::clamp(position, 0, GetItemCount());
    auto* item = new QTreeWidgetItem;
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    for (int column = 1; column <= 2; ++column) {
        const std::string& mark = marks[static_cast<std::size_t>(column - 1)];
        // Example: 1.23456 gives "1.2346"; with mark "x" the text becomes "1.2346 x" and the
        // column takes MarkColor.
        std::string text = FormatC("%.4lf", values[column - 1]);
        if (!mark.empty()) {
            text += " " + mark;
            item->setForeground(column, MarkColor());
        }
        item->setText(column, QString::fromStdString(text));
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    insertTopLevelItem(position, item);
    // Inserting at row 0 of three rows renumbers all four, 1 to 4; appending renumbers only the
    // new row.
    NumberFrom(position);
    return position;
}

void CSampleListCtrl::NumberFrom(int row) {
    for (int i = row; i < GetItemCount(); ++i) {
        topLevelItem(i)->setText(0, QString::number(i + 1));
    }
}

void CSampleListCtrl::SetSamples(const CSampleList& samples, const Marker& marker) {
    // An empty marker gives every row empty marks.
    DeleteAllItems();
    for (const CSample& sample : samples) {
        const double values[2] = {sample.m_dBand12k, sample.m_dBand25k};
        AddSample(GetItemCount(), values, marker ? marker(sample) : Marks{});
    }
}

void CSampleListCtrl::EnsureVisible(int row) {
    // A row outside the list has no item, so nothing scrolls.
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        scrollToItem(item);
    }
}

QString CSampleListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // An out-of-range row gives an empty string.
    return item ? item->text(column) : QString();
}

}  // namespace zv
