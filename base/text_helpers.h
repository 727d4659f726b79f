// Small text helpers shared by the INI-style readers (board file, settings file).
#pragma once

#include <string>

namespace zv {

// The text without leading and trailing blanks, tabs and carriage returns (a CR LF file read
// line by line leaves its CR on each line).
inline std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace zv
