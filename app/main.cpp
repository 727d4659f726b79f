#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "acquisition/input_list.h"
#include "acquisition/sig_exception.h"
#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "app_locale.h"
#include "archive/archive_commands.h"
#include "command_line.h"
#include "evaluation/simulated_cases.h"
#include "evaluation_charts.h"
#include "headless_capture.h"
#include "headless_export.h"
#include "headless_replay.h"
#include "publish/due_list.h"
#include "publish/publish_commands.h"
#include "publish/record_printer.h"
#include "report/headless_report.h"
#include "settings_store.h"
#include "tester_id.h"
#include "tester_inputs.h"
#include "verizo_app.h"
#include "wizard/window_state.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A display to draw on, or a Qt platform chosen by the user (offscreen, for example).
bool HasDisplay() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

// A headless run on the defaults in place of settings that exist would be judged by other
// thresholds than the user set: it stops instead, saying why.
bool SettingsReadable(const zv::CSettingsStore& settings) {
    if (settings.LoadError().empty()) {
        return true;
    }
    std::cerr << "Zevodu: " << settings.LoadError() << "\n";
    return false;
}

// The runs this tester takes name it; settings that cannot keep its id are said, and the runs
// go on without it.
void KeepTesterId(zv::CSettingsStore& settings) {
    std::string problem;
    zv::EnsureTesterId(settings, problem);
    if (!problem.empty()) {
        std::cerr << "Zevodu: " << problem << "\n";
    }
}

// Runs a mode that draws without a window (off screen when there is no display) with the
// settings the window would read; 2 when they cannot be read.
template <typename Body>
int RunDrawingMode(int& argc, char* argv[], Body body) {
    if (!HasDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    zv::RestoreCLocale();
    const zv::CSettingsStore settings(
        zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
    if (!SettingsReadable(settings)) {
        return 2;
    }
    return body(settings);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    zv::CCommandLine line = zv::ParseCommandLine(arguments);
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
        case zv::CCommandLine::Mode::Replay:
        case zv::CCommandLine::Mode::Export: {
            QCoreApplication app(argc, argv);
            zv::RestoreCLocale();
            const zv::CSettingsStore settings(
                zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
            if (!SettingsReadable(settings)) {
                return 2;
            }
            line.m_replay.m_testerInputs = zv::TesterInputFiles(settings);
            line.m_export.m_testerInputs = line.m_replay.m_testerInputs;
            return line.m_mode == zv::CCommandLine::Mode::Replay
                       ? zv::RunHeadlessReplay(settings, line.m_replay, std::cout, std::cerr)
                       : zv::RunHeadlessExport(settings, line.m_export, std::cout, std::cerr);
        }
        case zv::CCommandLine::Mode::Capture: {
            QCoreApplication app(argc, argv);
            zv::RestoreCLocale();
            zv::CSettingsStore settings(
                zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
            if (!SettingsReadable(settings)) {
                return 2;
            }
            line.m_capture.m_testerInputs = zv::TesterInputFiles(settings);
            zv::CRealRunTime time;
            const zv::CArchiveConfig archive = zv::CArchiveConfig::Read(settings);
            // The tester id is made, when the settings keep none, once a run is judged: a
            // capture refused before it runs leaves the settings as they were.
            return zv::RunHeadlessCapture(settings, line.m_capture, time, std::cout, std::cerr,
                                          [&archive, &settings] {
                                              KeepTesterId(settings);
                                              return zv::OpenArchive(archive);
                                          });
        }
        case zv::CCommandLine::Mode::Archive: {
            QCoreApplication app(argc, argv);
            zv::RestoreCLocale();
            const zv::CSettingsStore settings(
                zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
            if (!SettingsReadable(settings)) {
                return 2;
            }
            const zv::CArchiveConfig archive = zv::CArchiveConfig::Read(settings);
            // Jobs taken in are judged as the window would judge them: by their own thresholds,
            // else by those in force.
            return zv::RunArchiveCommand(
                line.m_archive, [&archive] { return zv::OpenArchive(archive); },
                zv::CEngineSettings::Read(settings), {"", "", ZEVODU_VERSION}, std::cout,
                std::cerr);
        }
        case zv::CCommandLine::Mode::Publish:
            // The records are printed without a window.
            return RunDrawingMode(argc, argv, [&line](const zv::CSettingsStore& settings) {
                const zv::CArchiveConfig archive = zv::CArchiveConfig::Read(settings);
                zv::CReportRecordPrinter printer(zv::CEngineSettings::Read(settings),
                                                 zv::ProgramVersion());
                zv::CPublishSetting setting;
                setting.m_profile = &settings;
                setting.m_nToday = zv::LocalToday();
                setting.m_strVersion = zv::ProgramVersion();
                setting.m_printer = &printer;
                // The site is never written over what the tester reads.
                setting.m_inputs = zv::BoardInputFiles();
                for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
                    setting.m_inputs.push_back(
                        {archive.m_strFile + suffix, "the test archive " + archive.m_strFile});
                }
                setting.m_inputs.push_back(
                    {settings.FileName().toStdString(), "the settings file"});
                return zv::RunPublishCommand(
                    line.m_publish, [&archive] { return zv::OpenArchive(archive); }, setting,
                    std::cout, std::cerr);
            });
        case zv::CCommandLine::Mode::Evaluate:
            // The charts are drawn without a window.
            return RunDrawingMode(argc, argv, [&line](const zv::CSettingsStore& settings) {
                line.m_evaluate.m_testerInputs = zv::TesterInputFiles(settings);
                line.m_evaluate.m_charts = zv::DrawEvaluationCharts;
                return zv::RunEvaluation(settings, line.m_evaluate, std::cout, std::cerr);
            });
        case zv::CCommandLine::Mode::MakeTestSet: {
            QCoreApplication app(argc, argv);
            zv::RestoreCLocale();
            const zv::CSettingsStore settings(
                zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
            if (!SettingsReadable(settings)) {
                return 2;
            }
            // Each recording holds a whole run of the settings the set is made under.
            const zv::CEngineSettings engine = zv::CEngineSettings::Read(settings);
            if (const auto problems = engine.Problems(); !problems.empty()) {
                std::cerr << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
                return 2;
            }
            const std::string problem =
                zv::WriteTestSet({line.m_strTestSet, line.m_nTestSetCases, line.m_nTestSetSeed,
                                  line.m_testSetRates, zv::ReadingsForRun(engine)});
            if (!problem.empty()) {
                std::cerr << "Zevodu: " << problem << "\n";
                return 2;
            }
            std::cout << "manifest\t" << line.m_strTestSet << "/manifest.csv\n";
            return 0;
        }
        case zv::CCommandLine::Mode::ListInputs:
            return zv::ListInputs(std::cout, std::cerr);
        case zv::CCommandLine::Mode::Report:
            // The report is drawn without a window.
            return RunDrawingMode(argc, argv, [&line](const zv::CSettingsStore& settings) {
                line.m_report.m_testerInputs = zv::TesterInputFiles(settings);
                return zv::RunHeadlessReport(line.m_report, settings, std::cout, std::cerr);
            });
        case zv::CCommandLine::Mode::Window:
            break;
    }
    if (!HasDisplay()) {
        std::cerr << "Zevodu: there is no display to open the window on. Start it from a "
                     "desktop session, or under a virtual display (xvfb-run build/app/Zevodu), "
                     "or use the headless modes (--help).\n";
        return 2;
    }
    QApplication app(argc, argv);
    zv::RestoreCLocale();
    {
        // Settings that cannot be read are said by the window itself.
        zv::CSettingsStore settings(
            zv::SettingsApplicationName(QCoreApplication::applicationFilePath()));
        if (settings.LoadError().empty()) {
            KeepTesterId(settings);
        }
    }
    zv::CVerizoApp::COptions options;
    options.m_initLibrary = [] { zv::SigInitLibrary(); };
    options.m_strWindowState = zv::DefaultWindowStatePath(
        zv::SettingsApplicationName(QCoreApplication::applicationFilePath()).toStdString());
    return zv::CVerizoApp(app, options).InitInstance();
}
