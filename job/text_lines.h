// The line reader and writer all job files share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class CMirrorFile;

// Reads the whole file (none gives an empty text) and splits it into lines: CR, LF and the
// pair CR LF each end a line, and bytes after the last end form one more line. Then pads
// with empty lines up to minimum. Throws CFileException when reading fails.
void ReadTextLines(CMirrorFile* file, std::vector<std::string>& lines, std::size_t minimum);

// Splits text the same way, without padding.
std::vector<std::string> SplitTextLines(const std::string& text);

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

// Writes every line followed by CR LF. Throws CFileException when writing fails.
void WriteTextLines(CMirrorFile& file, const std::vector<std::string>& lines);

}  // namespace zv
