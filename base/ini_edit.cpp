/*
 * Edits and reads INI-style text line by line, keeping each untouched line byte for byte with its
 * own LF or CR LF ending. SplitLines and Join convert between text and CLine records. SectionOf,
 * KeyOf and IsComment classify single lines. CIniDialect decides case-insensitive names, backslash
 * continuations, the assignment sign and value encoding. Changes and removals are applied one
 * after another, each scanning the whole text.
 */
#include "ini_edit.h"

#include <cstddef>
#include <optional>

#include "text_helpers.h"

namespace zv {
namespace {

struct CLine {
    std::string m_strText;  // without its line break
    bool m_bCr = false;     // the line ended in CR LF
};

// Text ending in a line break yields no empty last line, so Join, which ends every line with a
// break, returns the same bytes; text without a final break gains one. "a\n\nb" gives three lines,
// the middle one empty, and empty text gives none.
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
    // "[ Name ]" is Name to the readers of both files.
    return Trim(trimmed.substr(1, close - 1));
}

bool IsComment(const std::string& line) {
    const std::string trimmed = Trim(line);
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The key a "Key=value" line sets, or none.
std::optional<std::string> KeyOf(const std::string& line) {
    // Comment and section lines are ruled out first, so "; a=b" or "[a=b]" never sets a key.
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
    // Trailing backslashes are counted so that an escaped one does not continue: one backslash
    // continues, two do not, three do.
    std::size_t slashes = 0;
    for (auto it = line.rbegin(); it != line.rend() && *it == '\\'; ++it) {
        ++slashes;
    }
    return slashes % 2 == 1;
}

bool SameName(const std::optional<std::string>& name, const std::string& wanted,
              const CIniDialect& dialect) {
    return name && (dialect.m_bIgnoreCase ? Lower(*name) == Lower(wanted) : *name == wanted);
}

// The first of the comment lines just above a section's line (no blank line between), which speak
// of that section; not above lowest.
std::size_t NoteStart(const std::vector<CLine>& lines, std::size_t lowest, std::size_t header) {
    // Walks up over unbroken comment lines; a blank or key line stops it, and lowest keeps it from
    // reaching the earlier section's header.
    std::size_t start = header;
    while (start > lowest && IsComment(lines[start - 1].m_strText)) {
        --start;
    }
    return start;
}

std::string Join(const std::vector<CLine>& lines) {
    std::string result;
    for (const CLine& line : lines) {
        result += line.m_strText;
        result += line.m_bCr ? "\r\n" : "\n";
    }
    return result;
}

}  // namespace

std::string ApplyIniChanges(const std::string& text, const std::vector<CIniChange>& changes,
                            const CIniDialect& dialect) {
    std::vector<CLine> lines = SplitLines(text);
    // New lines take the first line's ending, and empty text gets LF.
    const bool crlf = !lines.empty() && lines.front().m_bCr;
    auto same = [&dialect](const std::optional<std::string>& name, const std::string& wanted) {
        return SameName(name, wanted, dialect);
    };
    for (const CIniChange& change : changes) {
        // The key is written as the change gives it, so with m_bIgnoreCase a line "Port=1" changed
        // by key "port" becomes "port=" plus the new value.
        const std::string entry =
            change.m_strKey + dialect.m_pszAssign +
            (dialect.m_pfnEncode != nullptr ? dialect.m_pfnEncode(change.m_strValue)
                                            : change.m_strValue);
        std::optional<std::string> section;
        bool found = false;
        std::optional<std::size_t> sectionEnd;  // where a missing key of the section goes
        std::size_t header = 0;                 // the line of the section's last "[Name]"
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (auto opened = SectionOf(lines[i].m_strText)) {
                // sectionEnd == i means the matching section's last nonblank line sits right
                // before this header, and that line may be the next section's note. For "[A]",
                // "x=1", "", "; about B", "[B]", NoteStart moves the insertion point from 4 to 3,
                // and the blank line moves it on to 2, just after "x=1".
                if (same(section, change.m_strSection) && sectionEnd == i) {
                    // Not between the next section and its note, nor after blank lines.
                    std::size_t end = NoteStart(lines, header + 1, i);
                    while (end > header + 1 && Trim(lines[end - 1].m_strText).empty()) {
                        --end;
                    }
                    sectionEnd = end;
                }
                // A repeated header of the same section restarts the insertion point, so a missing
                // key goes after that section's last block, while a key found in several blocks is
                // replaced in each.
                section = opened;
                if (same(section, change.m_strSection)) {
                    sectionEnd = i + 1;
                    header = i;
                }
                continue;
            }
            if (!same(section, change.m_strSection)) {
                continue;
            }
            if (!Trim(lines[i].m_strText).empty()) {
                sectionEnd = i + 1;
            }
            if (same(KeyOf(lines[i].m_strText), change.m_strKey)) {
                // The old value's continuation lines go with it.
                std::size_t last = i;
                while (dialect.m_bContinuation && Continues(lines[last].m_strText) &&
                       last + 1 < lines.size()) {
                    ++last;
                }
                // After the erase the scan goes on with the line that followed the old value; a
                // last line ending in a backslash simply ends the run.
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
        // A missing section goes at the end, after one blank line unless the text is empty or
        // already ends in a blank line.
        if (!lines.empty() && !Trim(lines.back().m_strText).empty()) {
            lines.push_back(CLine{"", crlf});
        }
        lines.push_back(CLine{"[" + change.m_strSection + "]", crlf});
        lines.push_back(CLine{entry, crlf});
    }
    return Join(lines);
}

// Keys before any section get an empty section name. The value is everything after the first '=',
// untrimmed and not decoded. Continuation lines are joined with '\n' and keep their backslashes,
// and a repeated key is listed each time.
std::vector<CIniEntry> ReadIniEntries(const std::string& text, const CIniDialect& dialect) {
    const std::vector<CLine> lines = SplitLines(text);
    std::vector<CIniEntry> entries;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i].m_strText;
        if (auto opened = SectionOf(line)) {
            section = *opened;
            continue;
        }
        const std::optional<std::string> key = KeyOf(line);
        if (!key) {
            continue;
        }
        CIniEntry entry{section, *key, line.substr(line.find('=') + 1)};
        while (dialect.m_bContinuation && Continues(lines[i].m_strText) && i + 1 < lines.size()) {
            entry.m_strValue += '\n' + lines[++i].m_strText;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string RemoveIniEntries(const std::string& text, const std::vector<CIniRemoval>& removals,
                             const CIniDialect& dialect) {
    const std::vector<CLine> lines = SplitLines(text);
    std::vector<bool> drop(lines.size(), false);
    for (const CIniRemoval& removal : removals) {
        std::optional<std::string> section;
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t removing = kNone;  // first line of a section being taken out
        auto endSection = [&](std::size_t next) {
            if (removing == kNone) {
                return;
            }
            const std::size_t end =
                next < lines.size() ? NoteStart(lines, removing + 1, next) : next;
            for (std::size_t i = removing; i < end; ++i) {
                drop[i] = true;
            }
            removing = kNone;
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (auto opened = SectionOf(lines[i].m_strText)) {
                endSection(i);
                section = opened;
                if (removal.m_strKey.empty() && SameName(section, removal.m_strSection, dialect)) {
                    removing = i;
                }
                continue;
            }
            // With a key, only its lines and their continuations are dropped; the header stays
            // even when the section ends up empty.
            if (removal.m_strKey.empty() || !SameName(section, removal.m_strSection, dialect) ||
                !SameName(KeyOf(lines[i].m_strText), removal.m_strKey, dialect)) {
                continue;
            }
            drop[i] = true;
            while (dialect.m_bContinuation && Continues(lines[i].m_strText) &&
                   i + 1 < lines.size()) {
                drop[++i] = true;
            }
        }
        endSection(lines.size());
    }
    std::vector<CLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!drop[i]) {
            kept.push_back(lines[i]);
        }
    }
    return Join(kept);
}

}  // namespace zv
