// The line reader and writer all job files share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounded_file.h"

namespace zv {

// The largest job file (user file or companion) that is read: a "ul" file of 16 MB holds over
// half a million samples, far more than any test takes. Anything larger is refused unread.
inline constexpr std::size_t kMaxJobFileBytes = 16 * 1024 * 1024;

// The whole of a job file handed to the program: opened without blocking, a regular file of at
// most kMaxJobFileBytes, a link followed or (ELinks::refuse) refused. Throws CFileException naming
// path: the system's reason, or that it is no regular file, too large, or does not fit in memory.
std::string ReadJobFile(const std::string& path, ELinks links);

class CMirrorFile;

// Reads the whole file (none gives an empty text) and splits it into lines: CR, LF and the
// pair CR LF each end a line, and bytes after the last end form one more line. Then pads
// with empty lines up to minimum. Throws CFileException when reading fails.
void ReadTextLines(CMirrorFile* file, std::vector<std::string>& lines, std::size_t minimum);

// Splits text the same way, without padding.
std::vector<std::string> SplitTextLines(const std::string& text);
// The first count lines of text, padded with empty lines to count: a reader that uses a fixed
// number of lines keeps no more, however many the file holds.
std::vector<std::string> FirstTextLines(std::string_view text, std::size_t count);

// Calls onLine with each line of text (without its end), in order.
template <class OnLine>
void ForEachTextLine(std::string_view text, OnLine&& onLine) {
    std::size_t start = 0;
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        const char c = text[at];
        if (c != '\r' && c != '\n') {
            ++at;
            continue;
        }
        onLine(text.substr(start, at - start));
        at += (c == '\r' && at + 1 < size && text[at + 1] == '\n') ? 2 : 1;
        start = at;
    }
    if (start < size) {
        onLine(text.substr(start));
    }
}

// A single-line field as it is stored: a line break would end the line and shift every later
// one, so CR and LF become spaces.
std::string SingleLine(std::string text);

// Writes every line followed by CR LF. Throws CFileException when writing fails.
void WriteTextLines(CMirrorFile& file, const std::vector<std::string>& lines);

}  // namespace zv
