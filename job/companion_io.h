// Reading and writing one companion file of a tank: where it is read from, how its lines are
// padded, and how a failure is reported.
#pragma once

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/framework_exceptions.h"
#include "job/error_reporter.h"

namespace zv {

// Reads a companion file: the derived path first; the stored name only when the derived file
// exists but cannot be read. Companions are regular files of the job's folder: a link, which
// could lead anywhere, is refused like a FIFO or a device. nullopt means "no file".
std::optional<std::string> ReadCompanion(const std::string& path, const std::string& storedName);

// The lines of a companion file a reader uses; with no file, that many empty lines.
std::vector<std::string> CompanionLines(const std::optional<std::string>& text, std::size_t count);

// Runs one companion reader: a failure is reported and false returned; running out of memory
// on a file too rich for it is a failure of that file like any other.
template <class Operation>
bool ReadReporting(const std::string& path, CErrorReporter& reporter, Operation&& operation) {
    try {
        operation();
        return true;
    } catch (const CException& error) {
        reporter.ReportException(error);
    } catch (const std::bad_alloc&) {
        reporter.ReportException(CFileException(CFileException::noMemory, 0, path));
    }
    return false;
}

// Writes the lines as the whole companion file; a failure is reported, the file abandoned, false
// returned.
bool WriteCompanionLines(const std::string& path, const std::vector<std::string>& lines,
                         CErrorReporter& reporter);

}  // namespace zv
