#include "about_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "version_info.h"

namespace zv {

CAboutDlg::CAboutDlg(const std::string& modulePath, QWidget* parent)
    : QDialog(parent), m_pVersion(new QLabel(this)), m_pCopyright(new QLabel(this)) {
    setWindowTitle(tr("About Zevodu"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // The icon spans both text rows and keeps to their top.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);

    m_pVersion->setObjectName(QStringLiteral("1020"));
    m_pVersion->setText(tr("Zevodu Tank Test Version ") +
                        QString::fromStdString(GetVersionText(modulePath)));
    m_pCopyright->setObjectName(QStringLiteral("1021"));
    m_pCopyright->setText(QString::fromStdString(GetCopyrightText(modulePath)));
    grid->addWidget(m_pVersion, 0, 1);
    grid->addWidget(m_pCopyright, 1, 1);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    // Only the text column stretches, so added width goes to the two lines.
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(16);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

QString CAboutDlg::VersionLine() const {
    return m_pVersion->text();
}

QString CAboutDlg::CopyrightLine() const {
    return m_pCopyright->text();
}

}  // namespace zv
