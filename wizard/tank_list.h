// The sheet's list of the job's four tanks: one row each with its verdict (or, until the test
// gives one, its reference's status), number and description. Its selection asks the sheet before a
// row loses or gains it, and stands still while a capture run holds it.
#pragma once

#include <QTreeWidget>

#include "job/user_file.h"

namespace zv {

class CTankInfo;

// What the list asks before its selection moves; the sheet answers.
class CTankSelectionVeto {
public:
    virtual ~CTankSelectionVeto() = default;
    // True while a capture run stores into the selected tank.
    virtual bool IsSelectionLocked() const = 0;
    // A row losing the selection stores the pages into its tank, a row gaining it loads its
    // tank; false refuses the change.
    virtual bool OnTankLosingSelection(int row) = 0;
    virtual bool OnTankGainingSelection(int row) = 0;
};

class CTankList : public QTreeWidget {
    Q_OBJECT

public:
    // The tank list's control number.
    static constexpr int kTankListId = 100;

    // veto must outlive the list.
    CTankList(CTankSelectionVeto& veto, QWidget* parent);

    // Columns, heading and the selection that asks the veto; the rows come with Fill.
    void Setup();
    // One row per tank, in order; removing the old rows stores nothing.
    void Fill(const CTankArray& tanks);
    // True while Fill removes the old rows.
    bool IsRebuilding() const { return m_bRebuilding; }
    // Room for the heading and the four rows.
    void FitRows();
    // Shares the width out: a fifth to the status and the number, the rest to the description.
    void SizeColumns();

    int SelectedRow() const;
    // The tank the row names, -1 for no row.
    int RowTank(int row) const;
    void SetRowCells(int row, const CTankInfo& tank);
    // The row's Status cell from the tank's verdict, else its reference's status.
    void SetRowStatus(int row, const CTankInfo& tank);
    // Empties every Status and Description cell (a job is being replaced).
    void ClearCells();

private:
    CTankSelectionVeto& m_veto;
    bool m_bRebuilding = false;
};

}  // namespace zv
