/*
 * Parses and runs the two archive command-line modes. IsPublishCommand says whether the arguments
 * ask for either mode. ParsePublishCommand turns them into a CPublishCommand or an error text.
 * RunPublishCommand reads the test interval, opens the archive, and then either prints the due
 * list or publishes the site; archive and publish errors become exit code 2. The due mode builds
 * its runs through PublishRunFromRecord and BuildPublishModel.
 */
#include "publish_commands.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "publish/due_list.h"
#include "publish/site_model.h"

namespace zv {
namespace {

// Non-empty and at most six digits, so stol cannot throw or overflow. Signs are refused: "0"
// passes, while "-1" and "+5" fail.
bool IsWholeNumber(const std::string& text) {
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

// Looks at every argument, not only the first. A mode placed after other options is still sent
// here, and ParsePublishCommand then refuses it with its own message.
bool IsPublishCommand(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "--archive-publish" || argument == "--archive-due";
    });
}

CPublishCommand ParsePublishCommand(const std::vector<std::string>& arguments,
                                    std::string& error) {
    CPublishCommand command;
    error.clear();
    // The mode must be the first argument; everything after it is read as that mode's options.
    const std::string mode = arguments.empty() ? std::string() : arguments.front();
    if (mode == "--archive-publish") {
        command.m_mode = CPublishCommand::Mode::Publish;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (argument == "--no-records") {
                command.m_bRecords = false;
            } else if (argument.rfind("--", 0) == 0 || argument.empty()) {
                error = "--archive-publish takes a folder and --no-records only, not \"" +
                        argument + "\"";
                return command;
            } else if (!command.m_strFolder.empty()) {
                error = "--archive-publish takes one folder";
                return command;
            } else {
                command.m_strFolder = argument;
            }
        }
        if (command.m_strFolder.empty()) {
            error = "--archive-publish needs the folder to publish into";
        }
        return command;
    }
    // A mode that is not first lands here. For example, ["--no-records", "--archive-publish",
    // "dir"] reports that the mode must come before --no-records.
    if (mode != "--archive-due") {
        error = "the archive mode must come first, before " +
                (arguments.empty() ? std::string("its options") : mode);
        return command;
    }
    command.m_mode = CPublishCommand::Mode::Due;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Every --archive-due option takes a value. A missing or empty value is refused before the
        // option name is checked, so an unknown option at the end is reported as needing a value.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = option + " needs a value";
            return command;
        }
        const std::string& value = arguments[++i];
        if (option == "--within") {
            // IsWholeNumber runs first, so stol cannot throw. For example, "30" gives 30, "36501"
            // exceeds the limit, and "1.5" and "-3" are refused.
            if (!IsWholeNumber(value) || std::stol(value) > kMaxTestIntervalDays) {
                error = "--within takes a number of days from 0 to " +
                        std::to_string(kMaxTestIntervalDays) + ", not \"" + value + "\"";
                return command;
            }
            command.m_nWithinDays = static_cast<int>(std::stol(value));
        } else if (option == "--format") {
            if (value != "csv" && value != "text") {
                error = "--format takes csv or text, not \"" + value + "\"";
                return command;
            }
            command.m_bCsv = value == "csv";
        } else {
            error = "--archive-due takes --within and --format only, not " + option;
            return command;
        }
    }
    return command;
}

std::string PublishUsageText() {
    return "  --archive-publish DIR [--no-records]\n"
           "                          write the archive as a static website into DIR (new,\n"
           "                          empty or published before): an index of every site and\n"
           "                          tank, a page per site and per tank, each test's record as\n"
           "                          PDF and the due list (due.html, due.csv); only what\n"
           "                          changed is written again. --no-records prints no new\n"
           "                          record\n"
           "  --archive-due [--within DAYS] [--format text|csv]\n"
           "                          print the tanks due for a test ([Archive] TestInterval,\n"
           "                          a not GOOD verdict, no test), the most overdue first;\n"
           "                          --within adds those due in the next DAYS days\n";
}

int RunPublishCommand(const CPublishCommand& command,
                      const std::function<std::unique_ptr<CArchive>()>& open,
                      const CPublishSetting& setting, std::ostream& out, std::ostream& err) {
    std::string problem;
    // The interval is read before the archive is opened, so a bad TestInterval stops both modes
    // without touching the archive. m_profile must be set.
    const int interval = ReadTestInterval(*setting.m_profile, problem);
    if (!problem.empty()) {
        err << "Zevodu: " << problem << "\n";
        return 2;
    }
    try {
        // open may throw CArchiveError, which the handler below reports.
        std::unique_ptr<CArchive> archive = open();
        if (command.m_mode == CPublishCommand::Mode::Due) {
            // A default-constructed query is used, with no narrowing set here.
            const std::vector<CArchiveRecord> records = archive->Search(CArchiveQuery{});
            std::vector<CPublishRun> runs;
            runs.reserve(records.size());
            for (const CArchiveRecord& record : records) {
                runs.push_back(PublishRunFromRecord(record));
            }
            const CPublishModel model = BuildPublishModel(std::move(runs), interval);
            // The header is written even when no tank is due, so the CSV always has its column
            // names.
            if (command.m_bCsv) {
                out << DueCsvHeader();
            }
            for (const CDueEntry& entry :
                 DueList(DueEntries(model), setting.m_nToday, command.m_nWithinDays)) {
                out << (command.m_bCsv ? DueCsvRow(entry) : DueLine(entry));
            }
            return 0;
        }
        CPublishOptions options;
        options.m_strFolder = command.m_strFolder;
        options.m_nIntervalDays = interval;
        options.m_nToday = setting.m_nToday;
        options.m_strVersion = setting.m_strVersion;
        // --no-records drops the printer; otherwise the setting's printer is used, and that may be
        // none as well.
        options.m_printer = command.m_bRecords ? setting.m_printer : nullptr;
        options.m_inputs = setting.m_inputs;
        // A setting of 0 means one thread per core. hardware_concurrency may report 0, so at least
        // one thread is kept.
        options.m_nPrintThreads = setting.m_nPrintThreads > 0
                                      ? setting.m_nPrintThreads
                                      : std::max(1u, std::thread::hardware_concurrency());
        const CPublishResult result = PublishArchive(*archive, options);
        out << "published " << result.m_nSites << (result.m_nSites == 1 ? " site, " : " sites, ")
            << result.m_nTanks << (result.m_nTanks == 1 ? " tank" : " tanks") << " and "
            << result.m_nRuns << (result.m_nRuns == 1 ? " run" : " runs") << " to "
            << command.m_strFolder << ": " << result.m_nWritten
            << (result.m_nWritten == 1 ? " file" : " files") << " written ("
            << result.m_nRecords << (result.m_nRecords == 1 ? " record" : " records")
            << "), " << result.m_nRemoved << " removed; " << result.m_nDue
            << (result.m_nDue == 1 ? " tank" : " tanks") << " due\n";
        return 0;
    } catch (const CArchiveError& error) {
        err << "Zevodu: " << error.what() << "\n";
    } catch (const CPublishError& error) {
        err << "Zevodu: " << error.what() << "\n";
    }
    return 2;
}

}  // namespace zv
