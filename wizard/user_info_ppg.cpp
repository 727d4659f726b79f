/*
 * Builds the User Info page: a read-only user-file box with an Open button, the job assignment,
 * and Customer and Contractor groups side by side, each with a state box and a digits-only zip.
 * The fields are chained in tab order and bound for changes. Open runs OnOpen, which loops over
 * the open dialog until the user cancels, hits the length limit, or picks a path that exists or
 * may be created, and then emits OpenJobRequested. Save and Close is passed on as the
 * SaveAndCloseRequested signal. UserFileDialogOptions supplies the filters for the job's dialogs.
 */
#include "user_info_ppg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <filesystem>

#include "base/string_table.h"
#include "data_exchange.h"
#include "page_host.h"
#include "prompter.h"
#include "state_combo.h"

namespace zv {
namespace {

// The pattern allows an empty text but refuses any non-digit, typed or pasted; the validator is
// parented to the edit and dies with it.
void MakeDigitsOnly(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

// "State: [box]  Zip: [edit]" on one row.
QWidget* StateZipRow(QWidget* parent, QComboBox* state, QLineEdit* zip) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(state);
    auto* zipLabel = new QLabel(QObject::tr("Zip:"), row);
    zipLabel->setBuddy(zip);
    layout->addWidget(zipLabel);
    layout->addWidget(zip, 1);
    return row;
}

}  // namespace

// Each filter pairs a label with its pattern; the default extension is given without a dot.
CFileDialogOptions UserFileDialogOptions(const std::string& initialName) {
    CFileDialogOptions options;
    options.m_filters = {{"User Files (*.usr)", "*.usr"}, {"All Files (*.*)", "*"}};
    options.m_strDefaultExtension = "usr";
    options.m_strInitialName = initialName;
    return options;
}

// Runs from the member initializers; the base page exists by then, so this is a valid parent.
QLineEdit* CUserInfoPpg::AddEdit(const char* id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

CUserInfoPpg::CUserInfoPpg(QWidget* parent)
    : CVerizoPpg(tr("User Info"), parent),
      m_pUserFile(AddEdit("1022")),
      m_pJobAssignment(AddEdit("1035")),
      m_pCustName(AddEdit("1024")),
      m_pCustAddress(AddEdit("1025")),
      m_pCustCity(AddEdit("1026")),
      m_pCustState(MakeStateCombo(this)),
      m_pCustZip(AddEdit("1028")),
      m_pCustPhone(AddEdit("1036")),
      m_pContName(AddEdit("1029")),
      m_pContAddress(AddEdit("1030")),
      m_pContCity(AddEdit("1031")),
      m_pContState(MakeStateCombo(this)),
      m_pContZip(AddEdit("1032")),
      m_pContPhone(AddEdit("1037")),
      m_pOperator(AddEdit("1033")),
      m_pCertification(AddEdit("1034")),
      m_pExpiration(AddEdit("1014")) {
    // MakeStateCombo names neither box, so their object names are set here.
    m_pCustState->setObjectName(QStringLiteral("1027"));
    m_pContState->setObjectName(QStringLiteral("1010"));
    // The box is filled only by data exchange; ClickFocus keeps it off the Tab chain but still
    // lets a click select its text.
    m_pUserFile->setReadOnly(true);
    m_pUserFile->setFocusPolicy(Qt::ClickFocus);
    // Only the zips get the digit filter; the phones and the other fields take any text.
    MakeDigitsOnly(m_pCustZip);
    MakeDigitsOnly(m_pContZip);

    auto* page = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* userFileLabel = new QLabel(tr("User File:"), this);
    userFileLabel->setBuddy(m_pUserFile);
    top->addWidget(userFileLabel, 0, 0);
    top->addWidget(m_pUserFile, 0, 1);
    auto* open = new QPushButton(tr("&Open..."), this);
    open->setObjectName(QStringLiteral("1023"));
    top->addWidget(open, 0, 2);
    auto* jobLabel = new QLabel(tr("&Job Assignment:"), this);
    jobLabel->setBuddy(m_pJobAssignment);
    top->addWidget(jobLabel, 1, 0);
    top->addWidget(m_pJobAssignment, 1, 1, 1, 2);
    page->addLayout(top);

    auto* groups = new QHBoxLayout;
    auto* customer = new QGroupBox(tr("Customer"), this);
    auto* customerForm = new QFormLayout(customer);
    customerForm->addRow(tr("&Name:"), m_pCustName);
    customerForm->addRow(tr("&Address:"), m_pCustAddress);
    customerForm->addRow(tr("City:"), m_pCustCity);
    customerForm->addRow(tr("State:"), StateZipRow(customer, m_pCustState, m_pCustZip));
    customerForm->addRow(tr("Telephone:"), m_pCustPhone);
    auto* saveAndClose = new QPushButton(tr("Save and &Close"), customer);
    saveAndClose->setObjectName(QStringLiteral("1585"));
    // A row with only a widget spans both form columns.
    customerForm->addRow(saveAndClose);
    groups->addWidget(customer, 1);

    auto* contractor = new QGroupBox(tr("Contractor"), this);
    auto* contractorForm = new QFormLayout(contractor);
    contractorForm->addRow(tr("Na&me:"), m_pContName);
    contractorForm->addRow(tr("A&ddress:"), m_pContAddress);
    contractorForm->addRow(tr("City:"), m_pContCity);
    contractorForm->addRow(tr("State:"), StateZipRow(contractor, m_pContState, m_pContZip));
    contractorForm->addRow(tr("Telephone:"), m_pContPhone);
    contractorForm->addRow(tr("O&perator:"), m_pOperator);
    // Certification and expiration share one form row and split its width 2:1.
    auto* certificate = new QWidget(contractor);
    auto* certificateRow = new QHBoxLayout(certificate);
    certificateRow->setContentsMargins(0, 0, 0, 0);
    certificateRow->addWidget(m_pCertification, 2);
    certificateRow->addWidget(new QLabel(tr("Exp:"), certificate));
    certificateRow->addWidget(m_pExpiration, 1);
    contractorForm->addRow(tr("Cer&tification:"), certificate);
    groups->addWidget(contractor, 1);
    page->addLayout(groups);
    page->addStretch(1);

    // Tab order follows the form: job, customer, contractor; the user-file box has no stop.
    QWidget* order[] = {
        open,           m_pJobAssignment, m_pCustName,  m_pCustAddress, m_pCustCity,
        m_pCustState,   m_pCustZip,       m_pCustPhone, saveAndClose,   m_pContName,
        m_pContAddress, m_pContCity,      m_pContState, m_pContZip,     m_pContPhone,
        m_pOperator,    m_pCertification, m_pExpiration};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The user-file box is left out of this list, so only the editable fields are bound.
    for (QLineEdit* edit : {m_pCustName, m_pCustAddress, m_pCustCity, m_pCustZip, m_pContName,
                            m_pContAddress, m_pContCity, m_pContZip, m_pOperator, m_pCertification,
                            m_pExpiration, m_pJobAssignment, m_pCustPhone, m_pContPhone}) {
        BindChange(edit);
    }
    BindChange(m_pCustState);
    BindChange(m_pContState);

    connect(open, &QPushButton::clicked, this, &CUserInfoPpg::OnOpen);
    // The button's click is passed on as the page's signal; the page does nothing more with it.
    connect(saveAndClose, &QPushButton::clicked, this, &CUserInfoPpg::SaveAndCloseRequested);
}

void CUserInfoPpg::ResetPage() {
    CVerizoPpg::ResetPage();
    for (std::string* member :
         {&m_strUserFile, &m_strCustName, &m_strCustAddress, &m_strCustCity, &m_strCustState,
          &m_strCustZip, &m_strContName, &m_strContAddress, &m_strContCity, &m_strContState,
          &m_strContZip, &m_strOperator, &m_strCertification, &m_strExpiration, &m_strJobAssignment,
          &m_strContPhone, &m_strCustPhone}) {
        member->clear();
    }
}

void CUserInfoPpg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, m_pUserFile, m_strUserFile);
    // Rejects a user-file text longer than kMaxUserFile (260 characters).
    DDV_MaxChars(dx, m_pUserFile, m_strUserFile, kMaxUserFile);
    DDX_Text(dx, m_pCustName, m_strCustName);
    DDX_Text(dx, m_pCustAddress, m_strCustAddress);
    DDX_Text(dx, m_pCustCity, m_strCustCity);
    DDX_CBString(dx, m_pCustState, m_strCustState);
    DDX_Text(dx, m_pCustZip, m_strCustZip);
    DDX_Text(dx, m_pContName, m_strContName);
    DDX_Text(dx, m_pContAddress, m_strContAddress);
    DDX_Text(dx, m_pContCity, m_strContCity);
    DDX_CBString(dx, m_pContState, m_strContState);
    DDX_Text(dx, m_pContZip, m_strContZip);
    DDX_Text(dx, m_pOperator, m_strOperator);
    DDX_Text(dx, m_pCertification, m_strCertification);
    DDX_Text(dx, m_pExpiration, m_strExpiration);
    DDX_Text(dx, m_pJobAssignment, m_strJobAssignment);
    DDX_Text(dx, m_pContPhone, m_strContPhone);
    DDX_Text(dx, m_pCustPhone, m_strCustPhone);
}

// With no sheet there is no prompter, so Open does nothing.
void CUserInfoPpg::OnOpen() {
    CPageHost* sheet = GetSheet();
    if (sheet == nullptr) {
        return;
    }
    CPrompter& prompter = sheet->Prompter();
    // The dialog comes back after the user declines to create a new file, as it does in the
    // platform's open dialog.
    std::string initial = m_pUserFile->text().toStdString();
    for (;;) {
        const auto chosen = prompter.GetOpenFileName(UserFileDialogOptions(initial));
        // No value means the dialog was cancelled.
        if (!chosen) {
            return;
        }
        // The length and existence checks below use the path after ApplyDefaultExtension.
        const std::string path = ApplyDefaultExtension(*chosen, "usr");
        // A longer path could never be validated out of the user-file box again.
        if (static_cast<int>(path.size()) > kMaxUserFile) {
            prompter.MessageBox(FormatString(kIdsMaxChars, kMaxUserFile), CPrompter::Icon::Warning,
                                CPrompter::Buttons::Ok);
            return;
        }
        std::error_code error;
        // This overload of exists does not throw; on an error it returns false, so an unreadable
        // path is treated as a new file and the user is asked to create it.
        if (!std::filesystem::exists(path, error)) {
            if (prompter.MessageBox(FormatString(kIdsCreateFile, path), CPrompter::Icon::Question,
                                    CPrompter::Buttons::YesNo) != CPrompter::Answer::Yes) {
                // A declined path becomes the dialog's starting name on the next turn of the loop.
                initial = path;
                continue;
            }
        }
        // Reached for an existing file or for a new one the user agreed to create; the page does
        // not fill the box itself.
        emit OpenJobRequested(path);
        return;
    }
}

}  // namespace zv
