#include "archive_commands.h"

#include <cctype>
#include <cmath>

#include "base/c_locale.h"

namespace zv {
namespace {

// A date written YYYY-MM-DD with a month and day that exist in some year.
bool IsDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            return false;
        }
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A text on one line of the plain output.
std::string OneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}


std::string SupersededField(const CArchiveRecord& record) {
    return record.m_bSuperseded ? "superseded" : "";
}

std::vector<std::string> SearchFields(const CArchiveRecord& record) {
    return {record.m_strStarted,
            record.m_job.m_strCustName,
            SiteLine(record.m_job),
            record.m_nTank > 0 ? std::to_string(record.m_nTank) : std::string(),
            record.m_strDescription,
            RunKindWord(record.m_kind),
            record.m_strStatus,
            std::to_string(record.m_samples.size()),
            RatioField(record.m_dMeanRatio12k),
            RatioField(record.m_dMeanRatio25k),
            record.m_job.m_strUserFile,
            record.m_strRunId,
            record.m_strTester,
            SupersededField(record)};
}

// The columns of a search that hold the job's own texts rather than the archive's words.
bool IsJobText(std::size_t column) {
    return column == 1 || column == 2 || column == 4 || column == 10;
}

std::string Joined(const std::vector<std::string>& fields, bool csv) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += csv ? "," : "\t";
        }
        line += csv ? CsvField(fields[i], IsJobText(i)) : OneLine(fields[i]);
    }
    return line + (csv ? "\r\n" : "\n");
}

}  // namespace

std::string CsvField(const std::string& field, bool text) {
    const std::string value =
        text && !field.empty() && std::string("=+-@").find(field[0]) != std::string::npos
            ? "'" + field
            : field;
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

bool IsArchiveCommand(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.rfind("--archive-", 0) == 0) {
            return true;
        }
    }
    return false;
}

CArchiveCommand ParseArchiveCommand(const std::vector<std::string>& arguments, std::string& error) {
    CArchiveCommand command;
    error.clear();
    if (arguments.empty()) {
        error = "an archive mode is needed";
        return command;
    }
    const std::string& mode = arguments.front();
    if (mode == "--archive-import") {
        command.m_mode = CArchiveCommand::Mode::Import;
        command.m_folders.assign(arguments.begin() + 1, arguments.end());
        if (command.m_folders.empty()) {
            error = "--archive-import needs one folder or more";
        }
        for (const std::string& folder : command.m_folders) {
            if (folder.empty() || folder.rfind("--", 0) == 0) {
                error = "--archive-import takes folders only, not \"" + folder + "\"";
            }
        }
        return command;
    }
    if (mode == "--archive-sync") {
        command.m_mode = CArchiveCommand::Mode::Sync;
        if (arguments.size() != 1) {
            error = "--archive-sync goes alone";
        }
        return command;
    }
    if (mode == "--archive-search") {
        command.m_mode = CArchiveCommand::Mode::Search;
    } else if (mode == "--archive-history") {
        command.m_mode = CArchiveCommand::Mode::History;
    } else {
        error = mode.rfind("--archive-", 0) == 0
                    ? "unknown option " + mode
                    : "the archive mode must come first, before " + mode;
        return command;
    }
    const bool history = command.m_mode == CArchiveCommand::Mode::History;
    CArchiveQuery& query = command.m_query;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = option + " needs a value";
            return command;
        }
        const std::string& value = arguments[++i];
        if (option == "--site") {
            query.m_strSite = value;
        } else if (option == "--tank") {
            if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
                error = "--tank takes a tank number, 1 to 4, not \"" + value + "\"";
                return command;
            }
            query.m_tank = value[0] - '0';
        } else if (history) {
            error = "--archive-history takes --site and --tank only, not " + option;
            return command;
        } else if (option == "--customer") {
            query.m_strCustomer = value;
        } else if (option == "--verdict") {
            query.m_strVerdict = value;
        } else if (option == "--since" || option == "--until") {
            if (!IsDate(value)) {
                error = option + " takes a date written YYYY-MM-DD, not \"" + value + "\"";
                return command;
            }
            (option == "--since" ? query.m_strSince : query.m_strUntil) = value;
        } else if (option == "--format") {
            if (value != "csv" && value != "text") {
                error = "--format takes csv or text, not \"" + value + "\"";
                return command;
            }
            command.m_bCsv = value == "csv";
        } else {
            error = "unknown option " + option;
            return command;
        }
    }
    if (history && (query.m_strSite.empty() || !query.m_tank)) {
        error = "--archive-history needs --site and --tank";
    }
    return command;
}

std::string ArchiveUsageText() {
    return "  --archive-import DIR...\n"
           "                          take every job (.usr) under the folders into the test\n"
           "                          archive, then exit\n"
           "  --archive-search [--customer TEXT] [--site TEXT] [--tank N] [--verdict WORD]\n"
           "                   [--since YYYY-MM-DD] [--until YYYY-MM-DD] [--format text|csv]\n"
           "                          print the archived runs that match, one line each\n"
           "  --archive-history --site TEXT --tank N\n"
           "                          print the runs of one tank, oldest first\n"
           "  --archive-sync          send the runs that wait for the archive server\n";
}

std::string RatioField(double ratio) {
    if (!std::isfinite(ratio)) {
        return {};
    }
    return std::fabs(ratio) < 1e15 ? FormatC("%.2f", ratio) : FormatC("%.6g", ratio);
}

std::string SearchLine(const CArchiveRecord& record) {
    return Joined(SearchFields(record), false);
}

std::vector<std::string> SearchColumnNames() {
    return {"Date and time",
            "Customer",
            "Site",
            "Tank",
            "Description",
            "Kind",
            "Status",
            "Samples",
            "Mean ratio 12.5 kHz",
            "Mean ratio 25 kHz",
            "User file",
            "Run id",
            "Tester",
            "Superseded"};
}

std::vector<std::string> SearchColumnValues(const CArchiveRecord& record) {
    return SearchFields(record);
}

std::string SearchCsvHeader() {
    return Joined(SearchColumnNames(), true);
}

std::string SearchCsvRow(const CArchiveRecord& record) {
    return Joined(SearchFields(record), true);
}

std::string HistoryLine(const CArchiveRecord& record) {
    return Joined({record.m_strStarted, RunKindWord(record.m_kind), record.m_strStatus,
                   RatioField(record.m_dMeanRatio12k), RatioField(record.m_dMeanRatio25k),
                   SupersededField(record)},
                  false);
}

int RunArchiveCommand(const CArchiveCommand& command,
                      const std::function<std::unique_ptr<CArchive>()>& open,
                      const CEngineSettings& inForce, const CArchiveSource& source,
                      std::ostream& out, std::ostream& err) {
    try {
        std::unique_ptr<CArchive> archive = open();
        switch (command.m_mode) {
            case CArchiveCommand::Mode::Import: {
                const CImportResult result =
                    ImportFolders(*archive, command.m_folders, inForce, source);
                for (const std::string& failure : result.m_failures) {
                    err << "Zevodu: could not read " << failure << "\n";
                }
                out << "took " << result.m_nJobs << (result.m_nJobs == 1 ? " job" : " jobs")
                    << " and " << result.m_nTanks << (result.m_nTanks == 1 ? " tank" : " tanks")
                    << " (" << result.m_nRecords << (result.m_nRecords == 1 ? " run" : " runs")
                    << ")\n";
                if (const std::string problem = archive->ServerProblem(); !problem.empty()) {
                    err << "Zevodu: " << problem << "; " << archive->QueuedCount()
                        << " runs wait to be sent\n";
                }
                return 0;
            }
            case CArchiveCommand::Mode::Search: {
                if (command.m_bCsv) {
                    out << SearchCsvHeader();
                }
                for (const CArchiveRecord& record : archive->Search(command.m_query)) {
                    out << (command.m_bCsv ? SearchCsvRow(record) : SearchLine(record));
                }
                return 0;
            }
            case CArchiveCommand::Mode::History:
                for (const CArchiveRecord& record :
                     archive->History(command.m_query.m_strSite, *command.m_query.m_tank)) {
                    out << HistoryLine(record);
                }
                return 0;
            case CArchiveCommand::Mode::Sync: {
                const std::size_t sent = archive->Sync();
                out << "sent " << sent << (sent == 1 ? " run" : " runs") << "; "
                    << archive->QueuedCount() << " waiting\n";
                return 0;
            }
        }
    } catch (const CArchiveError& error) {
        err << "Zevodu: " << error.what() << "\n";
    }
    return 2;
}

}  // namespace zv
