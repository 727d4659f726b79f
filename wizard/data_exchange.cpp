/*
 * Moves values between a page's controls and the caller's variables, in the direction
 * CDataExchange's m_bSaveAndValidate selects: false fills the controls, true reads and checks
 * them. On refusal, Fail shows a warning that names the field, brings the page to the front,
 * focuses the control and throws CDataExchangeFailure. The throw ends the rest of that exchange
 * pass, so the caller must catch it. Filling an edit writes its text only when it differs.
 */
#include "data_exchange.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <optional>

#include "base/c_locale.h"
#include "base/string_table.h"
#include "job/pressure_text.h"
#include "page_host.h"
#include "prompter.h"
#include "verizo_ppg.h"

namespace zv {
namespace {

// The number-scan reads no more than this many characters of an edit.
constexpr int kMaxNumberText = 400;

void SetTextIfDifferent(QLineEdit* edit, const QString& text) {
    // Replacing only a different text keeps the change notifications to real changes.
    if (edit->text() != text) {
        edit->setText(text);
    }
}

// The name the control goes by on its page: its accessible name, else the text of the label
// that names it, without its mnemonic and colon. Empty when nothing names it.
QString PlainLabel(QString text) {
    // Doubled ampersands are parked as a placeholder so that only mnemonic markers are removed.
    // Example: "Pressure &&&Limit:" becomes "Pressure &Limit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text.trimmed();
}

QString FieldName(QWidget* control) {
    if (control == nullptr) {
        return QString();
    }
    if (!control->accessibleName().isEmpty()) {
        return control->accessibleName();
    }
    // The first label in the control's window whose buddy is the control supplies the name.
    const auto labels = control->window()->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->buddy() == control) {
            return PlainLabel(label->text());
        }
    }
    return QString();
}

}  // namespace

CDataExchange::CDataExchange(CVerizoPpg& page, CPrompter& prompter, bool saveAndValidate)
    : m_page(page), m_prompter(prompter), m_bSaveAndValidate(saveAndValidate) {}

void CDataExchange::Fail(QWidget* control, const std::string& message) {
    // The page may hold several boxes of the same kind: the message names the one refused.
    const QString field = FieldName(control);
    const std::string text =
        field.isEmpty() ? message
                        : FormatString(kIdsRefusedField, field.toStdString()) + " " + message;
    m_prompter.MessageBox(text, CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
    if (CPageHost* sheet = m_page.GetSheet()) {
        sheet->ShowPage(m_page);
    }
    if (control != nullptr) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // Selecting the whole text lets the user type a replacement at once.
            edit->selectAll();
        }
    }
    // Fail never returns normally, so code after a call to it runs only when no refusal occurred.
    throw CDataExchangeFailure();
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value) {
    if (dx.m_bSaveAndValidate) {
        // A pasted line break cannot be kept by a one-line field of the job files.
        value = edit->text().toStdString();
        // Each carriage return and each line feed becomes its own space, so "a\r\nb" becomes "a
        // b".
        std::replace_if(
            value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    } else {
        SetTextIfDifferent(edit, QString::fromStdString(value));
    }
}

bool ScanDouble(const std::string& text, double& value) {
    const std::string head = text.substr(0, kMaxNumberText);
    char* end = nullptr;
    const double parsed = StrToDC(head.c_str(), &end);
    // Only a text with no number at its start is refused; characters after the part StrToDC
    // consumed are not checked.
    if (end == head.c_str()) {
        return false;
    }
    value = parsed;
    return true;
}

std::string FormatDouble(double value) {
    // Fifteen significant digits, so a value such as 0.1 shows as "0.1".
    return FormatC("%.*g", 15, value);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, double& value) {
    if (dx.m_bSaveAndValidate) {
        double parsed = 0.0;
        if (!ScanDouble(edit->text().toStdString(), parsed)) {
            // On a refusal the throw leaves value unchanged.
            dx.Fail(edit, LoadString(kIdsEnterNumber));
        }
        value = parsed;
    } else {
        SetTextIfDifferent(edit, QString::fromStdString(FormatDouble(value)));
    }
}

void DDX_Pressure(CDataExchange& dx, QLineEdit* edit, double& value) {
    if (!dx.m_bSaveAndValidate) {
        SetTextIfDifferent(edit, QString::fromStdString(FormatDouble(value)));
        return;
    }
    const std::string text = edit->text().toStdString();
    const std::optional<double> pressure = ParsePressure(text);
    if (!pressure) {
        // An empty field asks for a number; any other text that ParsePressure refuses is quoted
        // back in the message. The throw keeps the second Fail from running after the first.
        if (edit->text().trimmed().isEmpty()) {
            dx.Fail(edit, LoadString(kIdsEnterNumber));
        }
        dx.Fail(edit, FormatString(kIdsNotAPressure, QuotedPressureText(text)));
    }
    value = *pressure;
}

void DDV_MaxChars(CDataExchange& dx, QLineEdit* edit, const std::string& value, int maxChars) {
    // The limit counts the bytes of the UTF-8 string, so a character outside ASCII counts more
    // than once.
    if (dx.m_bSaveAndValidate && static_cast<int>(value.size()) > maxChars) {
        dx.Fail(edit, FormatString(kIdsMaxChars, maxChars));
    }
}

void DDX_CBString(CDataExchange& dx, QComboBox* combo, std::string& value) {
    if (dx.m_bSaveAndValidate) {
        value = combo->currentText().toStdString();
        return;
    }
    const QString wanted = QString::fromStdString(value);
    for (int i = 0; i < combo->count(); ++i) {
        // The first item whose text begins with the value, ignoring case, is selected; the
        // selection is changed only when it differs.
        if (combo->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            if (combo->currentIndex() != i || combo->currentText() != combo->itemText(i)) {
                combo->setCurrentIndex(i);
                combo->setEditText(combo->itemText(i));
            }
            return;
        }
    }
    // With no matching item, the value is written into the edit field as it stands.
    combo->setEditText(wanted);
}

}  // namespace zv
