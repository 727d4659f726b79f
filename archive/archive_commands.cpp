/*
 * Parses the archive modes of the command line and runs them on an archive, printing searches,
 * histories and sync results as tab-separated lines or CSV. ParseArchiveCommand reads the first
 * argument as the mode and the rest as its folders or option pairs; RunArchiveCommand opens the
 * archive through the function it is given and dispatches on the mode. SearchFields gives one
 * record's fourteen values in the order SearchColumnNames names them, and Joined renders any field
 * list either way, so search lines, CSV rows and refused-run lines share one column layout. The
 * exit codes are 0, kExitArchivePartly for a partial import or refused runs, and 2 after any
 * CArchiveError.
 */
#include "archive_commands.h"

#include <cctype>
#include <cmath>

#include "base/c_locale.h"
#include "base/string_table.h"

namespace zv {
namespace {

// A date written YYYY-MM-DD that is a day of the calendar: no February 30, no February 29 of a
// common year.
bool IsDate(const std::string& text) {
    // Length and dash positions are checked first, so the digit loop and the substr calls below
    // only touch indices 0 to 9.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            return false;
        }
    }
    // std::stoi cannot throw here: all eight positions were checked to be digits.
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    // The month bounds keep days[month - 1] inside the table; the upper day bound comes from the
    // table.
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // Gregorian rule: a year divisible by 100 is common unless it is also divisible by 400, so
    // February gets 28 days there.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= days[month - 1];
}

// The words a run's status may be, as --verdict accepts them (in any case): a test's verdicts,
// then a reference's statuses. The judgement unit's words, from the string table.
std::vector<std::string> StatusWords() {
    // The list serves both to accept --verdict values and to name them in its error message, in
    // this order. UNKNOWN is a literal, the others come from the string table.
    return {LoadString(kIdsResultGood),
            LoadString(kIdsResultFail),
            LoadString(kIdsResultInputFailed),
            LoadString(kIdsResultIncomplete),
            "UNKNOWN",
            LoadString(kIdsStatusOk),
            LoadString(kIdsStatusLow),
            LoadString(kIdsStatusHigh),
            LoadString(kIdsStatusNoisey)};
}

std::string Upper(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char keeps a byte above 127 from reaching toupper as a negative
        // value, which is undefined.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsStatusWord(const std::string& word) {
    // Both sides are upper-cased, so "good", "Good" and "GOOD" all match a GOOD word.
    for (const std::string& known : StatusWords()) {
        if (Upper(known) == Upper(word)) {
            return true;
        }
    }
    return false;
}

std::string StatusWordList() {
    std::string list;
    for (const std::string& word : StatusWords()) {
        // Words are joined by ", " for the --verdict error message.
        list += (list.empty() ? "" : ", ") + word;
    }
    return list;
}

// A text on one line of the plain output.
std::string OneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        // Tabs and line breaks become blanks so a field cannot split the tab-separated columns or
        // the one-record-per-line output; other characters stay.
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

std::string SupersededField(const CArchiveRecord& record) {
    // Empty for a current run, so its column is blank.
    return record.m_bSuperseded ? "superseded" : "";
}

std::vector<std::string> SearchFields(const CArchiveRecord& record) {
    // The order must match SearchColumnNames and the indices IsJobText tests. A tank of 0 (a run
    // of no job) prints blank, and RatioField leaves NaN ratios blank.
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
    // Customer, site, description and user file; these get the formula guard in CsvField.
    // Reordering SearchFields needs these indices changed with it.
    return column == 1 || column == 2 || column == 4 || column == 10;
}

std::string Joined(const std::vector<std::string>& fields, bool csv) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += csv ? "," : "\t";
        }
        // CSV fields are escaped by CsvField and joined by commas with CR LF; text fields go
        // through OneLine and are joined by tabs with LF.
        line += csv ? CsvField(fields[i], IsJobText(i)) : OneLine(fields[i]);
    }
    return line + (csv ? "\r\n" : "\n");
}

}  // namespace

std::string CsvField(const std::string& field, bool text) {
    // The apostrophe is added before quoting, so it ends up inside the quotes. Non-text columns
    // such as a ratio of -0.50 are not prefixed, so they stay numbers.
    const std::string value =
        text && !field.empty() && std::string("=+-@").find(field[0]) != std::string::npos
            ? "'" + field
            : field;
    // Quoting only when needed: a"b,c becomes "a""b,c", with each quote doubled, while abc stays
    // as it is.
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
        // Any argument counts, not only the first, so a mode placed after other options still
        // reaches ParseArchiveCommand and gets its "must come first" message.
        if (argument.rfind("--archive-", 0) == 0) {
            return true;
        }
    }
    return false;
}

CArchiveCommand ParseArchiveCommand(const std::vector<std::string>& arguments, std::string& error) {
    CArchiveCommand command;
    // Every fault sets error and returns the partly filled command; the caller must check error
    // before using it.
    error.clear();
    if (arguments.empty()) {
        error = "an archive mode is needed";
        return command;
    }
    const std::string& mode = arguments.front();
    if (mode == "--archive-import") {
        command.m_mode = CArchiveCommand::Mode::Import;
        // Every argument after the mode is taken as a folder.
        command.m_folders.assign(arguments.begin() + 1, arguments.end());
        if (command.m_folders.empty()) {
            error = "--archive-import needs one folder or more";
        }
        for (const std::string& folder : command.m_folders) {
            // An empty argument or one that looks like an option is refused; when several are, the
            // last one is named.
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
        // An unknown --archive- word is named as such; any other argument in first place means the
        // mode came later.
        error = mode.rfind("--archive-", 0) == 0
                    ? "unknown option " + mode
                    : "the archive mode must come first, before " + mode;
        return command;
    }
    const bool history = command.m_mode == CArchiveCommand::Mode::History;
    CArchiveQuery& query = command.m_query;
    // Options come in pairs: i is advanced once more below to step over the value. A later repeat
    // of an option overrides the earlier one.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // A missing or empty value is refused, so --site "" is an error rather than a filter that
        // matches all.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = option + " needs a value";
            return command;
        }
        const std::string& value = arguments[++i];
        if (option == "--site") {
            query.m_strSite = value;
        } else if (option == "--tank") {
            // Exactly one digit from 1 to 4: "04", "10" and "5" are all refused.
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
            // A misspelt word would find nothing, which reads as "no such runs".
            if (!IsStatusWord(value)) {
                error = "--verdict takes one of " + StatusWordList() +
                        " (in any letter case), not \"" + value + "\"";
                return command;
            }
            // Kept as typed; the search matches it in any letter case.
            query.m_strVerdict = value;
        } else if (option == "--since" || option == "--until") {
            // IsDate refuses a day the calendar lacks, such as 30 February, rather than passing it
            // to the search.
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
            // Text is the default when --format is not given, since m_bCsv starts false.
            command.m_bCsv = value == "csv";
        } else {
            error = "unknown option " + option;
            return command;
        }
    }
    // Checked after the loop, so --site and --tank may come in either order.
    if (history && (query.m_strSite.empty() || !query.m_tank)) {
        error = "--archive-history needs --site and --tank";
    }
    return command;
}

std::string ArchiveUsageText() {
    // The WORD list in these lines is written by hand, while the parser takes its words from
    // StatusWords: changing one needs the other.
    return "  --archive-import DIR...\n"
           "                          take every job (.usr) under the folders into the test\n"
           "                          archive, then exit (status 4 when a file could not\n"
           "                          be read; the others are taken)\n"
           "  --archive-search [--customer TEXT] [--site TEXT] [--tank N] [--verdict WORD]\n"
           "                   [--since YYYY-MM-DD] [--until YYYY-MM-DD] [--format text|csv]\n"
           "                          print the archived runs that match, one line each;\n"
           "                          WORD is a verdict (GOOD, FAIL, INPUT-FAILED, INCOMPLETE,\n"
           "                          UNKNOWN) or a reference's status (OK, LOW, HIGH, NOISEY)\n"
           "  --archive-history --site TEXT --tank N\n"
           "                          print the runs of one tank at the whole site TEXT (as\n"
           "                          --archive-search prints it), oldest first\n"
           "  --archive-sync          send the runs that wait for the archive server, and list\n"
           "                          those it refused (status 4 when it refused any)\n";
}

std::string RatioField(double ratio) {
    // NaN and infinities give an empty field. Otherwise 0.987 prints as 0.99, and a value of
    // magnitude 1e15 or more switches to %.6g, so 3e20 prints as 3e+20 rather than a long string
    // of digits.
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
    // The site is printed because History matches it by its SiteKey, so the kept text may differ
    // from --site in letter case or blanks.
    return Joined({record.m_strStarted, RunKindWord(record.m_kind), record.m_strStatus,
                   RatioField(record.m_dMeanRatio12k), RatioField(record.m_dMeanRatio25k),
                   SiteLine(record.m_job), SupersededField(record)},
                  false);
}

int RunArchiveCommand(const CArchiveCommand& command,
                      const std::function<std::unique_ptr<CArchive>()>& open,
                      const CEngineSettings& inForce, const CArchiveSource& source,
                      std::ostream& out, std::ostream& err) {
    try {
        // The archive is opened inside the try, so a file that cannot be opened also ends as exit
        // code 2. Only CArchiveError is caught; other exceptions pass to the caller.
        std::unique_ptr<CArchive> archive = open();
        switch (command.m_mode) {
            case CArchiveCommand::Mode::Import: {
                const CImportResult result =
                    ImportFolders(*archive, command.m_folders, inForce, source);
                for (const std::string& failure : result.m_failures) {
                    err << "Zevodu: could not read " << failure << "\n";
                }
                for (const std::string& note : result.m_notes) {
                    err << "Zevodu: " << note << "\n";
                }
                out << "took " << result.m_nJobs << (result.m_nJobs == 1 ? " job" : " jobs")
                    << " and " << result.m_nTanks << (result.m_nTanks == 1 ? " tank" : " tanks")
                    << " (" << result.m_nRecords << (result.m_nRecords == 1 ? " run" : " runs")
                    << ")\n";
                // A server that could not be reached is not a failure: the runs are kept in the
                // queue, and only a note goes to err.
                if (const std::string problem = archive->ServerProblem(); !problem.empty()) {
                    const long long waiting = archive->QueuedCount();
                    err << "Zevodu: " << problem << "; " << waiting
                        << (waiting == 1 ? " run waits" : " runs wait") << " to be sent\n";
                }
                return result.m_failures.empty() ? 0 : kExitArchivePartly;
            }
            case CArchiveCommand::Mode::Search: {
                if (command.m_bCsv) {
                    // The header is written even when no record matches.
                    out << SearchCsvHeader();
                }
                for (const CArchiveRecord& record : archive->Search(command.m_query)) {
                    out << (command.m_bCsv ? SearchCsvRow(record) : SearchLine(record));
                }
                return 0;
            }
            case CArchiveCommand::Mode::History: {
                const std::vector<CArchiveRecord> runs =
                    archive->History(command.m_query.m_strSite, *command.m_query.m_tank);
                for (const CArchiveRecord& record : runs) {
                    out << HistoryLine(record);
                }
                // An empty history still exits 0; err says why nothing printed, since the site
                // must match whole.
                if (runs.empty()) {
                    err << "Zevodu: the archive holds no runs of tank " << *command.m_query.m_tank
                        << " at the site \"" << OneLine(command.m_query.m_strSite)
                        << "\"; the site is matched whole, as --archive-search prints it\n";
                }
                return 0;
            }
            case CArchiveCommand::Mode::Sync: {
                // RefusedRuns and QueuedCount are read after Sync, so they show what is left. The
                // waiting count includes the refused runs.
                const std::size_t sent = archive->Sync();
                const std::vector<CRefusedRun> refused = archive->RefusedRuns();
                out << "sent " << sent << (sent == 1 ? " run" : " runs") << "; "
                    << archive->QueuedCount() << " waiting";
                if (!refused.empty()) {
                    out << ", " << refused.size() << " of them refused by the server";
                }
                out << "\n";
                // Each as a search prints it, then the server's reason.
                for (const CRefusedRun& run : refused) {
                    std::vector<std::string> fields = SearchFields(run.m_record);
                    // A refused line is "refused", then the fourteen search columns, then the
                    // server's reason, separated by tabs.
                    fields.push_back(run.m_strReason);
                    out << "refused\t" << Joined(fields, false);
                }
                return refused.empty() ? 0 : kExitArchivePartly;
            }
        }
    } catch (const CArchiveError& error) {
        err << "Zevodu: " << error.what() << "\n";
    }
    // Every case of the switch returns, so this is reached only after a CArchiveError.
    return 2;
}

}  // namespace zv
