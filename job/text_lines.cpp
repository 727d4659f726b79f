#include "text_lines.h"

#include "job/mirror_file.h"

namespace zv {

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    ForEachTextLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void ReadTextLines(CMirrorFile* file, std::vector<std::string>& lines, std::size_t minimum) {
    lines.clear();
    if (file != nullptr) {
        lines = SplitTextLines(file->ReadAll());
    }
    if (lines.size() < minimum) {
        lines.resize(minimum);
    }
}

void WriteTextLines(CMirrorFile& file, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        file.Write(line);
        file.Write("\r\n");
    }
}

}  // namespace zv
