/*
 * Reads and writes a tank's companion files. A read tries the derived path and falls back on the
 * name the job stores. A write goes through a mirror file that is closed on success and abandoned
 * on any CException, with the failure passed to the reporter.
 */
#include "companion_io.h"

#include "job/companion_name.h"
#include "job/mirror_file.h"
#include "job/text_lines.h"

namespace zv {
namespace {

// Runs one companion writer: a failure is reported, the file abandoned, false returned.
template <class Operation>
bool RunReporting(CMirrorFile& file, CErrorReporter& reporter, Operation&& operation) {
    try {
        operation();
        file.Close();
        return true;
    } catch (const CException& error) {
        file.Abort();
        reporter.ReportException(error);
        return false;
    }
}

}  // namespace

std::optional<std::string> ReadCompanion(const std::string& path, const std::string& storedName) {
    try {
        return ReadJobFile(path, ELinks::refuse);
    } catch (const CFileException& first) {
        // A missing derived file means no companion, with no fallback; only a file that exists but
        // fails to read sends the read to the stored name.
        if (first.m_cause == CFileException::fileNotFound) {
            return std::nullopt;
        }
        const std::string stored = StoredCompanionPath(path, storedName);
        if (stored.empty()) {
            throw;
        }
        try {
            return ReadJobFile(stored, ELinks::refuse);
        } catch (const CFileException& second) {
            if (second.m_cause == CFileException::fileNotFound) {
                return std::nullopt;
            }
            // The stored file's error is raised again under the derived path, so the reported
            // message names the file the job expects.
            throw CFileException(second.m_cause, second.m_lOsError, path);
        }
    }
}

std::vector<std::string> CompanionLines(const std::optional<std::string>& text, std::size_t count) {
    return FirstTextLines(text ? std::string_view(*text) : std::string_view(), count);
}

bool WriteCompanionLines(const std::string& path, const std::vector<std::string>& lines,
                         CErrorReporter& reporter) {
    CMirrorFile file;
    return RunReporting(file, reporter, [&] {
        file.Open(path, CMirrorFile::Mode::write);
        WriteTextLines(file, lines);
        file.Flush();
        reporter.ReportReplacing(path);
    });
}

}  // namespace zv
