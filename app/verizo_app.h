// The application object: fixes where the settings live, starts the board library, shows the
// splash box and then runs the test sheet as the main window until it closes.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QApplication;

namespace zv {

class CPrompter;
class CSettingsStore;

class CVerizoApp {
public:
    struct COptions {
        // Starts the board library; a refusal is thrown as a CException.
        std::function<void()> m_initLibrary;
        int m_nSplashMs = 2500;
        // Who shows start-up failures (none: a message box on screen).
        CPrompter* m_pPrompter = nullptr;
        // The file of the recent jobs and the window's position (empty: nothing is remembered).
        std::string m_strWindowState;
    };

    CVerizoApp(QApplication& application, COptions options);
    ~CVerizoApp();

    // Runs the whole life of the window; the process's exit code: 0 after the sheet closed,
    // 1 when start-up failed (the failure was shown).
    int InitInstance();

private:
    QApplication& m_application;
    COptions m_options;
    std::unique_ptr<CSettingsStore> m_pSettings;
};

}  // namespace zv
