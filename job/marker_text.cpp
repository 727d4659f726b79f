/*
 * These are ASCII-only text tests with no locale: case folding, white space, prefix matching of
 * markers, and token splitting.
 */
#include "marker_text.h"

#include <algorithm>

namespace zv {
namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSpace(char c) {
    // The same six characters that C-locale isspace accepts.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsBlankLine(std::string_view line) {
    for (const char c : line) {
        if (!IsSpace(c)) {
            return false;
        }
    }
    return true;
}

bool MatchesMarker(std::string_view line, std::string_view marker) {
    // Example: "Job:" against "JOB: " compares four characters and matches. An empty line gives
    // length 0 and never matches.
    const std::size_t length = std::min(line.size(), marker.size());
    return length > 0 && EqualNoCase(line.substr(0, length), marker.substr(0, length));
}

std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        // Only space, tab and newline separate tokens, so a '\r' stays inside the last token.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\n') {
            ++at;
        }
        if (at > start) {
            tokens.emplace_back(line.substr(start, at - start));
        }
    }
    return tokens;
}

}  // namespace zv
