// A small text file the technician edits through a dialog (the settings file, the board file):
// read whole without blocking on it, and replaced the way the job files are (CMirrorFile), so that
// a reader never sees half and a killed save leaves the old file whole.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "base/output_file.h"

namespace zv {

class CErrorReporter;

// The file's text, or empty with exists false when there is no file yet. what names the file in
// a refusal ("the settings file"): not a regular file, larger than maxBytes, unreadable.
bool ReadEditedFile(const QString& path, const std::string& what, std::size_t maxBytes,
                    std::string& text, bool& exists, std::string& error);

// Replaces the file's contents with text in one step, making its folder when needed: the new
// content goes to a temporary file beside it (the stale ones of killed saves are removed first),
// is flushed to disk and renamed over it. Refused when the path leads to one of inputs or to
// anything but a regular file. False with a sentence naming the file when it cannot be written;
// it is then left as it was. watcher, when given, hears of the replacement just before it.
bool ReplaceEditedFile(const QString& path, const std::string& what, const std::string& text,
                       std::string& error, const std::vector<CProtectedFile>& inputs = {},
                       CErrorReporter* watcher = nullptr);

}  // namespace zv
