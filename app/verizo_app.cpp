#include "verizo_app.h"

#include <QApplication>

#include "about_dlg.h"
#include "base/framework_exceptions.h"
#include "app_icon.h"
#include "settings_dlg.h"
#include "settings_store.h"
#include "splash_dlg.h"
#include "wizard/prompter.h"
#include "wizard/verizo_psh.h"

namespace zv {

CVerizoApp::CVerizoApp(QApplication& application, COptions options)
    : m_application(application), m_options(std::move(options)) {}

CVerizoApp::~CVerizoApp() = default;

int CVerizoApp::InitInstance() {
    CWidgetPrompter screenPrompter(nullptr);
    CPrompter& prompter =
        m_options.m_pPrompter != nullptr ? *m_options.m_pPrompter : screenPrompter;
    try {
        QApplication::setWindowIcon(MakeAppIcon());
        m_pSettings = std::make_unique<CSettingsStore>(
            SettingsApplicationName(QCoreApplication::applicationFilePath()));
        if (m_options.m_initLibrary) {
            m_options.m_initLibrary();
        }
        {
            CSplashDlg splash(nullptr, m_options.m_nSplashMs);
            splash.exec();
        }
        CVerizoPsh sheet(*m_pSettings);
        const std::string module = QCoreApplication::applicationFilePath().toStdString();
        sheet.SetAboutHandler([&sheet, module] {
            CAboutDlg about(module, &sheet);
            about.exec();
        });
        sheet.SetSettingsHandler([&sheet, this] {
            CSettingsDlg settings(*m_pSettings, sheet.Prompter(), &sheet);
            settings.SetSavedHandler([&sheet] { sheet.ReloadSettings(); });
            settings.exec();
        });
        sheet.show();
        m_application.exec();
    } catch (const CException& error) {
        prompter.MessageBox(error.ErrorText(), CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
        return 1;
    }
    return 0;
}

}  // namespace zv
