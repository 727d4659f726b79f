// Edits to the per-user settings file made the way a person would make them in a text editor:
// only the changed values are rewritten, every other line (keys the tester does not know,
// comments, blank lines, their order) stays as it stands.
#pragma once

#include <string>
#include <vector>

namespace zv {

struct CSettingChange {
    std::string m_strSection;
    std::string m_strKey;
    std::string m_strValue;  // the value as the settings store shall read it back
};

// The INI text with every change applied: each "Key=..." line of the key's section is rewritten
// in place; a key the section lacks is added after the section's last entry; a section the text
// lacks is added at its end.
std::string ApplySettingChanges(const std::string& text,
                                const std::vector<CSettingChange>& changes);

// The value as it must stand after "Key=" so that the settings store reads back exactly this
// text: plain where that is safe, otherwise quoted with backslash escapes.
std::string EncodeSettingValue(const std::string& value);

}  // namespace zv
