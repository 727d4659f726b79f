// The About box: the version and copyright text read from the executable's version information.
#pragma once

#include <QDialog>
#include <string>

class QLabel;

namespace zv {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // modulePath: the executable whose version information is shown.
    explicit CAboutDlg(const std::string& modulePath, QWidget* parent = nullptr);

    QString VersionLine() const;
    QString CopyrightLine() const;

private:
    QLabel* m_pVersion;
    QLabel* m_pCopyright;
};

}  // namespace zv
