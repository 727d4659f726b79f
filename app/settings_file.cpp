#include "settings_file.h"

#include <cstddef>
#include <cstdio>
#include <optional>

#include "base/text_helpers.h"

namespace zv {
namespace {

bool IsPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '+' || c == '/' || c == ':';
}

struct CLine {
    std::string m_strText;  // without its line break
    bool m_bCr = false;     // the line ended in CR LF
};

std::vector<CLine> SplitLines(const std::string& text) {
    std::vector<CLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        CLine line{text.substr(start, end - start)};
        if (!line.m_strText.empty() && line.m_strText.back() == '\r') {
            line.m_strText.pop_back();
            line.m_bCr = true;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The section a "[Name]" line opens, or none.
std::optional<std::string> SectionOf(const std::string& line) {
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return std::nullopt;
    }
    const auto close = trimmed.find(']');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return trimmed.substr(1, close - 1);
}

bool IsComment(const std::string& line) {
    const std::string trimmed = Trim(line);
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The key a "Key=value" line sets, or none.
std::optional<std::string> KeyOf(const std::string& line) {
    if (IsComment(line) || SectionOf(line)) {
        return std::nullopt;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(0, equals));
}

// A value line ending in a backslash goes on in the next line.
bool Continues(const std::string& line) {
    std::size_t slashes = 0;
    for (auto it = line.rbegin(); it != line.rend() && *it == '\\'; ++it) {
        ++slashes;
    }
    return slashes % 2 == 1;
}

}  // namespace

std::string EncodeSettingValue(const std::string& value) {
    std::string text = value;
    if (!text.empty() && text.front() == '@') {
        // The store reads a leading @ as a type mark; @@ stands for the character itself.
        text.insert(text.begin(), '@');
    }
    bool plain = true;
    for (char c : text) {
        plain = plain && (IsPlain(c) || c == '@');
    }
    if (plain) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%x", static_cast<unsigned>(c));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

std::string ApplySettingChanges(const std::string& text,
                                const std::vector<CSettingChange>& changes) {
    std::vector<CLine> lines = SplitLines(text);
    const bool crlf = !lines.empty() && lines.front().m_bCr;
    for (const CSettingChange& change : changes) {
        const std::string entry = change.m_strKey + "=" + EncodeSettingValue(change.m_strValue);
        std::optional<std::string> section;
        bool found = false;
        std::optional<std::size_t> sectionEnd;  // where a missing key of the section goes
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (auto opened = SectionOf(lines[i].m_strText)) {
                section = opened;
                if (*section == change.m_strSection) {
                    sectionEnd = i + 1;
                }
                continue;
            }
            if (section != change.m_strSection) {
                continue;
            }
            if (!Trim(lines[i].m_strText).empty()) {
                sectionEnd = i + 1;
            }
            if (KeyOf(lines[i].m_strText) == change.m_strKey) {
                // The old value's continuation lines go with it.
                std::size_t last = i;
                while (Continues(lines[last].m_strText) && last + 1 < lines.size()) {
                    ++last;
                }
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            lines.begin() + static_cast<std::ptrdiff_t>(last + 1));
                lines[i].m_strText = entry;
                found = true;
                sectionEnd = i + 1;
            }
        }
        if (found) {
            continue;
        }
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd),
                         CLine{entry, crlf});
            continue;
        }
        if (!lines.empty() && !Trim(lines.back().m_strText).empty()) {
            lines.push_back(CLine{"", crlf});
        }
        lines.push_back(CLine{"[" + change.m_strSection + "]", crlf});
        lines.push_back(CLine{entry, crlf});
    }
    std::string result;
    for (const CLine& line : lines) {
        result += line.m_strText;
        result += line.m_bCr ? "\r\n" : "\n";
    }
    return result;
}

}  // namespace zv
