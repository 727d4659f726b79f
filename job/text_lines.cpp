/*
 * Reads job files whole and splits them into lines, and writes lines back. ReadJobFile turns each
 * read failure into a CFileException naming the path. SplitTextLines, FirstTextLines and
 * ReadTextLines all split through ForEachTextLine, so each treats line ends alike; WriteTextLines
 * ends every line with CR LF.
 */
#include "text_lines.h"

#include "base/framework_exceptions.h"
#include "job/mirror_file.h"

namespace zv {

// noMemory leaves the switch and reaches the throw after it, as does any value the switch does not
// list.
std::string ReadJobFile(const std::string& path, ELinks links) {
    CFileReadResult result = ReadRegularFile(path, kMaxJobFileBytes, links);
    switch (result.m_error) {
        case EFileReadError::none:
            return std::move(result.m_strText);
        case EFileReadError::open:
        case EFileReadError::read:
            throw CFileException(result.m_nErrno, path);
        case EFileReadError::notRegular:
            throw CFileException(CFileException::notRegularFile, 0, path);
        case EFileReadError::tooLarge:
            throw CFileException(CFileException::tooLarge, 0, path);
        case EFileReadError::noMemory:
            break;
    }
    throw CFileException(CFileException::noMemory, 0, path);
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    ForEachTextLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// The whole text is still scanned after count lines, but no more are kept; resize pads, so 3 lines
// with count 40 give 37 empty ones.
std::vector<std::string> FirstTextLines(std::string_view text, std::size_t count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    ForEachTextLine(text, [&](std::string_view line) {
        if (lines.size() < count) {
            lines.emplace_back(line);
        }
    });
    lines.resize(count);
    return lines;
}

// lines is cleared first, so when ReadAll throws the caller is left with no lines, not its old
// ones; a null file gives minimum empty lines.
void ReadTextLines(CMirrorFile* file, std::vector<std::string>& lines, std::size_t minimum) {
    lines.clear();
    if (file != nullptr) {
        lines = SplitTextLines(file->ReadAll());
    }
    if (lines.size() < minimum) {
        lines.resize(minimum);
    }
}

std::string SingleLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// Lines written through SingleLine hold no CR or LF, so they split back into exactly these lines.
void WriteTextLines(CMirrorFile& file, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        file.Write(line);
        file.Write("\r\n");
    }
}

}  // namespace zv
