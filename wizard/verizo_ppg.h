// The base of every page of the test sheet: the page's modified mark, the shared change handler
// that turns any edit into a modified job, the reset the sheet runs before another job is taken
// in, and the data transfer between the page's members and its controls.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;

namespace zv {

class CDataExchange;
class CPageHost;
class CPrompter;

class CVerizoPpg : public QWidget {
    Q_OBJECT

public:
    explicit CVerizoPpg(const QString& caption, QWidget* parent = nullptr);
    ~CVerizoPpg() override;

    // The tab caption.
    QString Caption() const { return m_strCaption; }
    // The heading of the manual's section on this page, where F1 opens it; empty: the top.
    virtual QString ManualSection() const { return {}; }

    // Clears the modified mark; pages that hold job texts empty them too. Controls keep their
    // texts until the next transfer to them.
    virtual void ResetPage();

    // The shared change handler: marks the page, and through it the job, modified. A transfer
    // from the members into the controls is no change.
    void OnFieldChanged();
    void SetModified(bool changed = true);
    bool IsModified() const { return m_bModified; }

    // The sheet holding the page, or none before it is added to one.
    CPageHost* GetSheet() const { return m_pSheet; }
    void AttachToSheet(CPageHost* sheet) { m_pSheet = sheet; }

    // The page counts as created once the sheet has shown it; only then do its controls hold
    // its members and take part in transfers and change reports.
    bool HasWindow() const { return m_bHasWindow; }

    // Transfers between members and controls: true reads and validates the controls, false
    // writes the members into them. False when validation failed (its message was shown).
    bool UpdateData(bool saveAndValidate);

    // The sheet calls these when the page becomes the current one and when it is left; leaving
    // is refused when the page's values do not validate.
    virtual void OnSetActive();
    virtual bool OnKillActive();

protected:
    virtual void DoDataExchange(CDataExchange& dx);
    // Bind a control to OnFieldChanged: every text change of an edit, typed or transferred;
    // only typing in the edit field of a combo box.
    void BindChange(QLineEdit* edit);
    void BindChange(QComboBox* combo);
    // The sheet's prompter; a page shown without a sheet asks the user through its own.
    CPrompter& Prompter();

private:
    QString m_strCaption;
    CPageHost* m_pSheet = nullptr;
    std::unique_ptr<CPrompter> m_pFallbackPrompter;
    bool m_bModified = false;
    bool m_bHasWindow = false;
    bool m_bWritingControls = false;
};

}  // namespace zv
