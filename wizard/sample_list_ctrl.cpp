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
}

void CSampleListCtrl::InsertColumns(const QString& title12k, const QString& title25k) {
    setColumnCount(3);
    setHeaderLabels({QString(), title12k, title25k});
    FitColumns();
}

void CSampleListCtrl::FitColumns() {
    if (columnCount() < 3) {
        return;
    }
    // Sized for the scroll bar, so the values fill the list exactly once it scrolls.
    const int client = width() - 2 * frameWidth();
    const int room = std::max(
        0, client - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
    setColumnWidth(0, 0);
    setColumnWidth(1, room / 2);
    setColumnWidth(2, room - room / 2);
}

void CSampleListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

int CSampleListCtrl::AddSample(int position, const double values[2]) {
    position = std::clamp(position, 0, GetItemCount());
    auto* item = new QTreeWidgetItem;
    for (int column = 1; column <= 2; ++column) {
        item->setText(column, QString::fromStdString(FormatC("%.4lf", values[column - 1])));
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    insertTopLevelItem(position, item);
    return position;
}

void CSampleListCtrl::SetSamples(const CSampleList& samples) {
    DeleteAllItems();
    for (const CSample& sample : samples) {
        const double values[2] = {sample.m_dBand12k, sample.m_dBand25k};
        AddSample(GetItemCount(), values);
    }
}

void CSampleListCtrl::EnsureVisible(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        scrollToItem(item);
    }
}

QString CSampleListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

}  // namespace zv
