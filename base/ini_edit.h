// Edits to an INI file made the way a person would make them in a text editor: only the changed
// values are rewritten, every other line (keys the program does not know, comments, blank lines,
// their order) stays as it stands. The settings file and the board file share it; their
// dialects differ in how names compare and how a value is written.
#pragma once

#include <string>
#include <vector>

namespace zv {

struct CIniChange {
    std::string m_strSection;
    std::string m_strKey;
    std::string m_strValue;  // the value as the file's reader shall read it back
};

struct CIniDialect {
    bool m_bIgnoreCase = false;     // section and key names match whatever their case
    bool m_bContinuation = false;   // a line ending in an odd number of backslashes goes on
    const char* m_pszAssign = "=";  // what stands between a key and its value when written
    // The value as written; null: as it stands.
    std::string (*m_pfnEncode)(const std::string& value) = nullptr;
};

// The INI text with every change applied: each "Key=..." line of the key's section is rewritten
// in place; a key the section lacks is added after the section's last entry; a section the text
// lacks is added at its end.
std::string ApplyIniChanges(const std::string& text, const std::vector<CIniChange>& changes,
                            const CIniDialect& dialect);

struct CIniEntry {
    std::string m_strSection;
    std::string m_strKey;
    std::string m_strValue;  // as written after "=", continuation lines joined with '\n'
};

// Every "Key=value" line of the text in file order, with the section it stands in; the reading
// side of the edits above, so that what they find and what a reader finds are the same lines.
std::vector<CIniEntry> ReadIniEntries(const std::string& text, const CIniDialect& dialect);

struct CIniRemoval {
    std::string m_strSection;
    std::string m_strKey;  // empty: the whole section
};

// The INI text without what is named: a key's lines in its section (with their continuation
// lines), or a section from its "[Name]" line to the next section's. Comment lines just above the
// next section's line (no blank line between) speak of that section and stay. A section or key
// named more than once goes wherever it stands; every other line stays as it was.
std::string RemoveIniEntries(const std::string& text, const std::vector<CIniRemoval>& removals,
                             const CIniDialect& dialect);

}  // namespace zv
