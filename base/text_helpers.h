// Small text helpers shared by the INI-style readers (board file, settings file).
#pragma once

#include <algorithm>
#include <cctype>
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

// The text in lower case (ASCII), for names that ignore case.
inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace zv
