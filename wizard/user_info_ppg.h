// The User Info page: the user file, the job assignment, the customer and the contractor, and
// the buttons that open or start a job and that save and close.
#pragma once

#include <string>

#include "verizo_ppg.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zv {

class CUserInfoPpg : public CVerizoPpg {
    Q_OBJECT

public:
    // The user-file box holds at most this many characters.
    static constexpr int kMaxUserFile = 260;

    explicit CUserInfoPpg(QWidget* parent = nullptr);

    void ResetPage() override;
    QString ManualSection() const override {
        return QStringLiteral("Opening, creating and saving a job");
    }

    std::string m_strUserFile;
    std::string m_strCustName;
    std::string m_strCustAddress;
    std::string m_strCustCity;
    std::string m_strCustState;
    std::string m_strCustZip;
    std::string m_strContName;
    std::string m_strContAddress;
    std::string m_strContCity;
    std::string m_strContState;
    std::string m_strContZip;
    std::string m_strOperator;
    std::string m_strCertification;
    std::string m_strExpiration;
    std::string m_strJobAssignment;
    std::string m_strContPhone;
    std::string m_strCustPhone;

    // "Open...": the open dialog, then the open-or-create flow of the sheet.
    void OnOpen();

signals:
    // A path chosen in the open dialog (a new file only after the user agreed to create it).
    void OpenJobRequested(const std::string& path);
    void SaveAndCloseRequested();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QLineEdit* AddEdit(const char* id);

    QLineEdit* m_pUserFile;
    QLineEdit* m_pJobAssignment;
    QLineEdit* m_pCustName;
    QLineEdit* m_pCustAddress;
    QLineEdit* m_pCustCity;
    QComboBox* m_pCustState;
    QLineEdit* m_pCustZip;
    QLineEdit* m_pCustPhone;
    QLineEdit* m_pContName;
    QLineEdit* m_pContAddress;
    QLineEdit* m_pContCity;
    QComboBox* m_pContState;
    QLineEdit* m_pContZip;
    QLineEdit* m_pContPhone;
    QLineEdit* m_pOperator;
    QLineEdit* m_pCertification;
    QLineEdit* m_pExpiration;
};

// The settings of the open and save dialogs of a job.
struct CFileDialogOptions;
CFileDialogOptions UserFileDialogOptions(const std::string& initialName);

}  // namespace zv
