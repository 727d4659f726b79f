/*
 * Shows one row per tank in a three-column tree and swaps in a selection model that asks a
 * CTankSelectionVeto before the selected row changes. Setup must run before Fill, which rebuilds
 * the rows and raises m_bRebuilding only while clear() removes the old ones. Changes go through
 * CTankSelectionModel::select: while the veto is locked nothing moves, and a move asks the old row
 * to let go before the new row takes it. The row setters refresh the Status and Description cells
 * from a CTankInfo and leave the number cell alone.
 */
#include "tank_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "analysis/verizo_engine.h"
#include "base/string_table.h"
#include "job/tank_info.h"

namespace zv {
namespace {

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

// The test's verdict; until there is one, the reference's status, so that a LOW or NOISEY
// reference shows before anyone goes on to pressurise the tank.
QString StatusCell(const CTankInfo& tank) {
    // An empty verdict with a reference status outside kStatusOk..kStatusNoisey still returns the
    // empty verdict, so the cell stays blank.
    const std::string verdict = tank.GetResultWord(true);
    if (!verdict.empty() || tank.m_nReferenceStatus < kStatusOk ||
        tank.m_nReferenceStatus > kStatusNoisey) {
        return QString::fromStdString(verdict);
    }
    // The string id is kIdsStatusOk offset by the status value, so the status strings must follow
    // kIdsStatusOk in the order of the status values.
    return QString::fromStdString(
        FormatString(kIdsTankReferenceStatus, LoadString(kIdsStatusOk + tank.m_nReferenceStatus)));
}

// The tank list's selection, which asks the sheet before a row loses or gains it; a refused
// change leaves the selection (and the current row) as it was.
class CTankSelectionModel : public QItemSelectionModel {
public:
    // The veto is held by reference and must outlive the model.
    CTankSelectionModel(QAbstractItemModel* model, CTankSelectionVeto& veto)
        : QItemSelectionModel(model), m_veto(veto) {}

    using QItemSelectionModel::select;

    // While Apply or KeepCurrentOn runs, calls that reach this override go straight to the base,
    // so a change the model makes itself is never put to the veto again.
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (m_bApplying) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        // A capture run stores into the selected tank: no change until it ends.
        if (m_veto.IsSelectionLocked()) {
            return;
        }
        // Example: row 0 selected and a click on row 2 gives oldRow 0 and newRow 2; row 0 is asked
        // to let go, then row 2 to take the selection.
        const int oldRow = SelectedRow();
        int newRow = -1;
        if ((command & Select) && !selection.isEmpty() && !selection.indexes().isEmpty()) {
            newRow = selection.indexes().front().row();
        }
        const bool clears = (command & (Clear | Deselect | Toggle)) != 0;
        // Reselecting the same row, or a command with no new row that clears nothing, changes no
        // tank and passes through unasked.
        if (newRow == oldRow || (newRow < 0 && !clears)) {
            Apply(selection, command);
            return;
        }
        if (oldRow >= 0) {
            if (!m_veto.OnTankLosingSelection(oldRow)) {
                // The current index goes back to the old row so the focus does not drift to the
                // refused row.
                KeepCurrentOn(oldRow);
                return;
            }
            // The old row is cleared before the new row is asked; if the new row then refuses, the
            // list is left with no selection.
            Apply(QItemSelection(), Clear | Rows);
        }
        if (newRow >= 0) {
            if (!m_veto.OnTankGainingSelection(newRow)) {
                return;
            }
            // Rows widens the selection to the whole row, matching SelectRows.
            Apply(selection, command | Rows);
        }
    }

    // Clicks and arrow keys arrive here with Select set. They are routed through select so the
    // veto is asked, and the current index moves only if the selection really reached the row.
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        if (m_veto.IsSelectionLocked()) {
            return;
        }
        if ((command & Select) && index.isValid() && index.row() != SelectedRow()) {
            select(index, command | Rows);
            if (SelectedRow() != index.row()) {
                return;
            }
            QItemSelectionModel::setCurrentIndex(index, NoUpdate);
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    // With single selection there is at most one selected row; -1 means none.
    int SelectedRow() const {
        const auto rows = selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }

private:
    void Apply(const QItemSelection& selection, SelectionFlags command) {
        m_bApplying = true;
        QItemSelectionModel::select(selection, command);
        m_bApplying = false;
    }

    void KeepCurrentOn(int row) {
        m_bApplying = true;
        QItemSelectionModel::setCurrentIndex(model()->index(row, 0), NoUpdate);
        m_bApplying = false;
    }

    CTankSelectionVeto& m_veto;
    bool m_bApplying = false;
};

}  // namespace

CTankList::CTankList(CTankSelectionVeto& veto, QWidget* parent)
    : QTreeWidget(parent), m_veto(veto) {
    setObjectName(QString::number(kTankListId));
}

void CTankList::Setup() {
    setColumnCount(3);
    setHeaderLabels({Text(kIdsColumnStatus), Text(kIdsColumnTank), Text(kIdsColumnDescription)});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    // setSelectionModel does not delete the model it replaces, so the standard one is deleted here
    // by hand, after the swap.
    QItemSelectionModel* standard = selectionModel();
    setSelectionModel(new CTankSelectionModel(model(), m_veto));
    delete standard;
}

// Example: a header of 24, rows of 20, a frame of 1 and kTankCount of 4 give 24 + 80 + 2 + 4 =
// 110. The row height is at least 1 even before any row exists.
void CTankList::FitRows() {
    const int rowHeight = std::max(sizeHintForRow(0), 1);
    setFixedHeight(header()->sizeHint().height() + kTankCount * rowHeight + 2 * frameWidth() + 4);
}

// Example: a viewport 502 wide gives 100, 100 and 302; the division remainder goes to the
// description.
void CTankList::SizeColumns() {
    const int width = viewport()->width();
    const int column = width / 5;
    setColumnWidth(0, column);
    setColumnWidth(1, column);
    setColumnWidth(2, width - 2 * column);
}

// IsRebuilding is true only while clear() runs, for handlers that react to the selection or the
// current row vanishing.
void CTankList::Fill(const CTankArray& tanks) {
    // Removing the rows is no change of tank: nothing is stored.
    m_bRebuilding = true;
    clear();
    m_bRebuilding = false;
    for (int i = 0; i < kTankCount; ++i) {
        auto* item = new QTreeWidgetItem;
        const CTankInfo& tank = tanks[i];
        item->setText(0, StatusCell(tank));
        // Tanks show 1-based numbers: index 0 is shown as tank 1.
        item->setText(1, QString::fromStdString(FormatString(kIdsTankNumber, i + 1)));
        item->setText(2, QString::fromStdString(tank.m_strDescription));
        // Column 0's UserRole holds the tank index that RowTank reads back.
        item->setData(0, Qt::UserRole, i);
        addTopLevelItem(item);
    }
}

int CTankList::SelectedRow() const {
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// topLevelItem gives null for an out-of-range row, hence -1.
int CTankList::RowTank(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item == nullptr ? -1 : item->data(0, Qt::UserRole).toInt();
}

void CTankList::SetRowCells(int row, const CTankInfo& tank) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) {
        return;
    }
    item->setText(0, StatusCell(tank));
    item->setText(2, QString::fromStdString(tank.m_strDescription));
}

void CTankList::SetRowStatus(int row, const CTankInfo& tank) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setText(0, StatusCell(tank));
    }
}

// The number cells and the stored tank indices stay, so rows keep naming their tanks.
void CTankList::ClearCells() {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        topLevelItem(i)->setText(0, QString());
        topLevelItem(i)->setText(2, QString());
    }
}

}  // namespace zv
