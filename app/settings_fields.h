// Every setting the tester reads, as the Settings dialog shows it: its group, section, key,
// kind, default and unit, and the check that refuses a set of values before any is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zv {

class CProfileReader;

struct CSettingField {
    enum class Kind {
        Int,     // a whole number
        Number,  // a decimal number kept as text ("1.5")
        Switch,  // 0 off, anything else on
        Text,    // free text on one line
        Path,    // a file name, or empty
    };
    const char* m_pszGroup;
    const char* m_pszSection;
    const char* m_pszKey;
    Kind m_kind;
    const char* m_pszDefault;
    const char* m_pszUnit;  // empty when the value has none
    // What the dialog calls it where the setting's own name would say nothing to a technician;
    // none: "Section Key".
    const char* m_pszLabel = nullptr;
};

// Reads a typed number's decimal comma as the point the settings keep: "1,8" is stored as
// "1.8". Any other text stands as typed, for the check to judge.
std::string DecimalPointNumber(const std::string& text);

// The groups in the order the dialog shows them.
const std::vector<std::string>& SettingGroups();
// Every setting, group by group.
const std::vector<CSettingField>& SettingFields();

// The value of every field as the profile holds it: its stored text, or its default.
std::vector<std::string> ReadSettingValues(const CProfileReader& profile);

struct CSettingProblem {
    std::size_t m_nField;   // index into SettingFields()
    std::string m_strText;  // one sentence naming the setting
};

// The first value (one per field, in table order) that cannot be stored: not of its field's
// kind, or one that the engine settings check refuses. None when every value can be written.
std::optional<CSettingProblem> CheckSettingValues(const std::vector<std::string>& values);

// Settings read only when the tester starts (the board and the replayed recordings).
bool TakesEffectAtStart(const CSettingField& field);

}  // namespace zv
