// A small text file the technician edits through a dialog (the settings file, the board file):
// read whole without blocking on it, and replaced in one step so that a reader never sees half.
#pragma once

#include <QString>
#include <cstddef>
#include <string>

namespace zv {

// The file's text, or empty with exists false when there is no file yet. what names the file in
// a refusal ("the settings file"): not a regular file, larger than maxBytes, unreadable.
bool ReadEditedFile(const QString& path, const std::string& what, std::size_t maxBytes,
                    std::string& text, bool& exists, std::string& error);

// Replaces the file's contents with text in one step, making its folder when needed. False with
// a sentence naming the file when it cannot be written; it is then left as it was.
bool ReplaceEditedFile(const QString& path, const std::string& what, const std::string& text,
                       std::string& error);

}  // namespace zv
