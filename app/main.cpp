#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app_locale.h"
#include "command_line.h"
#include "headless_replay.h"
#include "report/headless_report.h"
#include "settings_store.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const zv::CCommandLine line = zv::ParseCommandLine(arguments);
    switch (line.m_mode) {
        case zv::CCommandLine::Mode::Help:
            std::cout << zv::UsageText();
            return 0;
        case zv::CCommandLine::Mode::Version:
            std::cout << "Zevodu " << ZEVODU_VERSION << "\n";
            return 0;
        case zv::CCommandLine::Mode::Error:
            std::cerr << "Zevodu: " << line.m_strError << "\n" << zv::UsageText();
            return 2;
        case zv::CCommandLine::Mode::Replay: {
            QCoreApplication app(argc, argv);
            zv::RestoreCLocale();
            const zv::CSettingsStore settings(
                zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
            return zv::RunHeadlessReplay(settings, line.m_replay, std::cout, std::cerr);
        }
        case zv::CCommandLine::Mode::Report: {
            // The report is drawn without a window: with no display, draw off screen.
            if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
                std::getenv("QT_QPA_PLATFORM") == nullptr) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            QGuiApplication app(argc, argv);
            zv::RestoreCLocale();
            return zv::RunHeadlessReport(line.m_report, std::cout, std::cerr);
        }
        case zv::CCommandLine::Mode::Window:
            break;
    }
    std::cerr << "Zevodu: the tester's window is not built yet; use --help for what runs.\n";
    return 2;
}
