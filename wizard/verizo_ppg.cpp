/*
 * Implements the page base: BindChange routes edits to OnFieldChanged, which sets the modified
 * mark and passes it to the sheet through OnPageChanged once the page has been shown inside one.
 * UpdateData runs the page's DoDataExchange with the sheet's prompter, or the page's own when it
 * has no sheet, and turns a validation failure into false.
 */
#include "verizo_ppg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <memory>

#include "data_exchange.h"
#include "page_host.h"
#include "prompter.h"

namespace zv {

CVerizoPpg::CVerizoPpg(const QString& caption, QWidget* parent)
    : QWidget(parent), m_strCaption(caption) {}

CVerizoPpg::~CVerizoPpg() = default;

void CVerizoPpg::ResetPage() {
    SetModified(false);
}

void CVerizoPpg::OnFieldChanged() {
    // Members written into the controls change no job, whatever text the controls held.
    if (m_bWritingControls) {
        return;
    }
    SetModified(true);
}

void CVerizoPpg::SetModified(bool changed) {
    m_bModified = changed;
    // Only a set mark reaches the job; clearing the page's mark leaves the job's alone.
    if (changed && m_bHasWindow && m_pSheet != nullptr) {
        m_pSheet->OnPageChanged(*this);
    }
}

CPrompter& CVerizoPpg::Prompter() {
    if (m_pSheet != nullptr) {
        return m_pSheet->Prompter();
    }
    if (!m_pFallbackPrompter) {
        m_pFallbackPrompter = std::make_unique<CWidgetPrompter>(this);
    }
    return *m_pFallbackPrompter;
}

bool CVerizoPpg::UpdateData(bool saveAndValidate) {
    CDataExchange dx(*this, Prompter(), saveAndValidate);
    // The flag is set only while members are written into controls, so the text signals this
    // causes are ignored; the rollback restores it on every return, the failure's included.
    const QScopedValueRollback<bool> writing(m_bWritingControls, !saveAndValidate);
    try {
        DoDataExchange(dx);
    } catch (const CDataExchangeFailure&) {
        return false;
    }
    return true;
}

void CVerizoPpg::OnSetActive() {
    // Set before the first transfer, so from here on this page's changes reach the sheet.
    m_bHasWindow = true;
    UpdateData(false);
}

bool CVerizoPpg::OnKillActive() {
    return UpdateData(true);
}

void CVerizoPpg::DoDataExchange(CDataExchange&) {}

void CVerizoPpg::BindChange(QLineEdit* edit) {
    connect(edit, &QLineEdit::textChanged, this, [this] { OnFieldChanged(); });
}

void CVerizoPpg::BindChange(QComboBox* combo) {
    if (QLineEdit* edit = combo->lineEdit()) {
        connect(edit, &QLineEdit::textEdited, this, [this] { OnFieldChanged(); });
    }
}

}  // namespace zv
