// Moving page members to and from their controls, with validation on the way in. Each page has
// one DoDataExchange routine that calls these for every bound control.
#pragma once

#include <exception>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zv {

class CPrompter;
class CVerizoPpg;

// Thrown by CDataExchange::Fail after the message has been shown; ends the transfer.
class CDataExchangeFailure : public std::exception {
public:
    const char* what() const noexcept override { return "data exchange failed"; }
};

class CDataExchange {
public:
    CDataExchange(CVerizoPpg& page, CPrompter& prompter, bool saveAndValidate);

    // Shows the validation message, puts the focus on the control (its text selected when it is
    // an edit) and throws CDataExchangeFailure.
    [[noreturn]] void Fail(QWidget* control, const std::string& message);

    CVerizoPpg& m_page;
    CPrompter& m_prompter;
    const bool m_bSaveAndValidate;  // true: controls to members
};

// Plain text.
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value);
// A number: written as "%.15g", read like "%lf" (leading blanks skipped, trailing text ignored),
// both in the C locale. Text without a number fails with "Enter a number.".
void DDX_Text(CDataExchange& dx, QLineEdit* edit, double& value);
// A pressure in psi: written as "%.15g" in the C locale, read as ParsePressure reads it (either
// decimal mark, an optional "psi"). An empty box fails with "Enter a number.", any other text that
// is no pressure with a refusal quoting it.
void DDX_Pressure(CDataExchange& dx, QLineEdit* edit, double& value);
// On the way in, a text longer than maxChars fails with "Enter no more than %1 characters.".
void DDV_MaxChars(CDataExchange& dx, QLineEdit* edit, const std::string& value, int maxChars);
// An editable combo box: in, its current text; out, the first entry in list order that begins
// with the value without regard to case, or the value itself when none does.
void DDX_CBString(CDataExchange& dx, QComboBox* combo, std::string& value);

// The number in the text as a "%lf" scan in the C locale reads it, or false when there is none.
bool ScanDouble(const std::string& text, double& value);
// The value as "%.15g" in the C locale.
std::string FormatDouble(double value);

}  // namespace zv
