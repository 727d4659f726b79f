/*
 * Runs start-up and the main loop in a fixed order. Settings load first, and a load error only
 * warns; then the board library starts, the splash is shown, and the saved window state is read.
 * The sheet is then built with the files it must not overwrite and with handlers for About,
 * Settings and Input. InitInstance blocks in the Qt event loop until the sheet closes. A
 * CException thrown anywhere in this sequence is shown through the prompter and gives exit code 1.
 */
#include "verizo_app.h"

#include <QApplication>
#include <iostream>

#include "about_dlg.h"
#include "acquisition/sim_boards.h"
#include "acquisition/timer_source.h"
#include "app_icon.h"
#include "base/framework_exceptions.h"
#include "help_window.h"
#include "input_dlg.h"
#include "settings_dlg.h"
#include "settings_store.h"
#include "splash_dlg.h"
#include "tester_inputs.h"
#include "wizard/prompter.h"
#include "wizard/verizo_psh.h"
#include "wizard/window_state.h"

namespace zv {

CVerizoApp::CVerizoApp(QApplication& application, COptions options)
    : m_application(application), m_options(std::move(options)) {}

CVerizoApp::~CVerizoApp() = default;

int CVerizoApp::InitInstance() {
    // Declared outside the try so that the catch block can still use it when no prompter was given
    // in the options.
    CWidgetPrompter screenPrompter(nullptr);
    CPrompter& prompter =
        m_options.m_pPrompter != nullptr ? *m_options.m_pPrompter : screenPrompter;
    try {
        QApplication::setWindowIcon(MakeAppIcon());
        m_pSettings = std::make_unique<CSettingsStore>(
            SettingsApplicationName(QCoreApplication::applicationFilePath()));
        // Start-up goes on with the defaults; the warning only informs.
        if (!m_pSettings->LoadError().empty()) {
            // The window goes on with the defaults; the file is never written over.
            prompter.MessageBox(m_pSettings->LoadError() +
                                    "\nThe tester uses the default settings and leaves the file "
                                    "as it is.",
                                CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
        }
        if (m_options.m_initLibrary) {
            m_options.m_initLibrary();
        }
        {
            // Scoped so that the splash is destroyed before the sheet exists; exec returns when
            // its timer fires or its button is pressed.
            CSplashDlg splash(nullptr, m_options.m_nSplashMs);
            splash.exec();
        }
        CWindowState windowState(m_options.m_strWindowState);
        windowState.Load();
        // A window-state error is only reported on standard error; start-up continues.
        if (!windowState.Error().empty()) {
            std::cerr << "Zevodu: the recent jobs and the window's position were not read: "
                      << windowState.Error() << "\n";
        }
        CSheetServices services;
        // Computed once, from the settings as they stand at start-up.
        services.m_testerFiles = TesterInputFiles(*m_pSettings);
        CVerizoPsh sheet(*m_pSettings, nullptr, services);
        // The sheet is given the window state only when a state file was named.
        if (!m_options.m_strWindowState.empty()) {
            sheet.SetWindowState(&windowState);
        }
        const std::string module = QCoreApplication::applicationFilePath().toStdString();
        InstallManual(sheet);
        // module is captured by value and sheet by reference; sheet stays alive because these
        // handlers run only inside m_application.exec() below.
        sheet.SetAboutHandler([&sheet, module] {
            CAboutDlg about(module, &sheet);
            about.exec();
        });
        sheet.SetSettingsHandler([&sheet, this] {
            CSettingsDlg settings(*m_pSettings, sheet.Prompter(), &sheet);
            // After a save, the sheet reloads its settings so that it sees the new values.
            settings.SetSavedHandler([&sheet] { sheet.ReloadSettings(); });
            settings.exec();
        });
        sheet.SetInputHandler([&sheet, this] {
            CInputDlg input(*m_pSettings, sheet.Prompter(), BoardConfigPath(), &sheet);
            // The input dialog's work and its completion are run through the default timer source.
            input.SetRunner([](std::function<void()> work, std::function<void()> done) {
                DefaultTimerSource().Acquire(std::move(work), std::move(done));
            });
            input.exec();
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
