/*
 * Describes every setting the Settings dialog edits and checks a full set of edited values before
 * any is written. SettingFields() is the one table the rest depends on: ReadSettingValues and
 * CheckSettingValues both take values by position in it, and CValuesProfile finds values by the
 * table's section and key. CheckSettingValues first tests each value against its field's kind with
 * ParseInt or IsNumber. It then passes the values to the engine settings check through
 * CValuesProfile, so the capture pages' own rules also decide. DecimalPointNumber is applied to
 * typed text before that check sees it.
 */
#include "settings_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "analysis/engine_settings.h"
#include "base/c_locale.h"
#include "base/profile_reader.h"

namespace zv {
namespace {

using Kind = CSettingField::Kind;

// Trims only spaces, then requires strtoll to use every remaining character and the result to fit
// in an int. For example, " 42 " gives 42, "4x" stops at 'x' and is refused, and "3000000000" is
// refused as larger than the int maximum.
std::optional<int> ParseInt(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::string digits = text.substr(first, last - first + 1);
    char* end = nullptr;
    // strtoll reports overflow only by setting errno, so a stale ERANGE from an earlier call would
    // refuse a valid number.
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (end == digits.c_str() || *end != '\0' || errno == ERANGE ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Leading and trailing spaces are allowed around the number StrToDC reads. The text must hold
// nothing else, and at least one character must be consumed.
bool IsNumber(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const double value = StrToDC(text.c_str() + first, &end);
    while (*end == ' ') {
        ++end;
    }
    // The isfinite test refuses a parsed infinity or NaN, so such a value can never be stored as a
    // threshold.
    return end != text.c_str() + first && *end == '\0' && std::isfinite(value);
}

// The values being edited, read the way the capture pages read the store.
class CValuesProfile : public CProfileReader {
public:
    // Holds a reference to the caller's vector, so that vector must outlive this object;
    // CheckSettingValues keeps both on its own stack.
    explicit CValuesProfile(const std::vector<std::string>& values) : m_values(values) {}
    // A value that is not a whole number reads as the default here, but CheckSettingValues has
    // already refused such Int values before the engine check reads them.
    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) const override {
        const std::string* text = Find(section, key);
        const std::optional<int> value = text != nullptr ? ParseInt(*text) : std::nullopt;
        return value.value_or(defaultValue);
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override {
        const std::string* text = Find(section, key);
        return text != nullptr ? *text : defaultValue;
    }

private:
    // Values are matched to fields by position, and the search stops at the shorter of the two
    // vectors, so a missing value falls back to the caller's default.
    const std::string* Find(const std::string& section, const std::string& key) const {
        const auto& fields = SettingFields();
        for (std::size_t i = 0; i < fields.size() && i < m_values.size(); ++i) {
            if (section == fields[i].m_pszSection && key == fields[i].m_pszKey) {
                return &m_values[i];
            }
        }
        return nullptr;
    }
    const std::vector<std::string>& m_values;
};

// Maps a section and key that the engine check names back to a row of the table; not found when
// the engine names a setting the table lacks.
std::optional<std::size_t> FieldIndex(const std::string& section, const std::string& key) {
    const auto& fields = SettingFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (section == fields[i].m_pszSection && key == fields[i].m_pszKey) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

// Changes a comma only when the text has exactly one comma and no point, and keeps the change only
// if the result is a number. "1,8" becomes "1.8". "1,000.5" and "1,2,3" stay as typed, and "a,b"
// stays "a,b" because "a.b" is not a number.
std::string DecimalPointNumber(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
        text.find('.') != std::string::npos) {
        return text;
    }
    std::string point = text;
    point[comma] = '.';
    return IsNumber(point) ? point : text;
}

// A static local, built once on first call; each name must equal the m_pszGroup of the fields
// listed under it.
const std::vector<std::string>& SettingGroups() {
    static const std::vector<std::string> groups = {
        "Run", "Bands", "Thresholds", "Input", "Live trace", "Contractor", "Recordings"};
    return groups;
}

// The row order is a contract: the dialog's m_fields, CSettingProblem::m_nField and every values
// vector index by it. Insert rows only together with the code that indexes them. The same key can
// appear under different sections, as "Zero" does under Test-Dev and Test-Log.
const std::vector<CSettingField>& SettingFields() {
    static const std::vector<CSettingField> fields = {
        {"Run", "Test", "Points", Kind::Int, "20", "samples per run"},
        {"Run", "Test", "Delay", Kind::Int, "6000", "ms between samples"},
        {"Run", "Test", "Count", Kind::Int, "1024", "readings per block"},
        {"Run", "Test", "Samples", Kind::Int, "10", "blocks per sample"},
        {"Run", "Test-Ref", "Points", Kind::Int, "11", "last samples kept as the reference"},
        {"Bands", "Test-12KHz", "Index", Kind::Int, "192", "first bin"},
        {"Bands", "Test-12KHz", "Width", Kind::Int, "40", "bins"},
        {"Bands", "Test-25KHz", "Index", Kind::Int, "384", "first bin"},
        {"Bands", "Test-25KHz", "Width", Kind::Int, "40", "bins"},
        {"Thresholds", "Test-Threshold", "Low", Kind::Number, "5", "band value"},
        {"Thresholds", "Test-Threshold", "High", Kind::Number, "400", "band value"},
        {"Thresholds", "Test-Threshold", "Var", Kind::Number, "3", "ratio"},
        {"Thresholds", "Test-Threshold", "Max", Kind::Int, "5", "values tolerated"},
        {"Thresholds", "Test-Threshold", "Leak", Kind::Number, "1.5", "x reference level"},
        {"Thresholds", "Test-DC", "Threshold", Kind::Number, "10200", "bin 0 value"},
        {"Thresholds", "Test-DC", "Value", Kind::Number, "15000", "band energy"},
        {"Input", "Input", "Board", Kind::Int, "0", "board number"},
        {"Input", "Input", "Channel", Kind::Int, "0", "channel"},
        {"Input", "Input", "Rate", Kind::Int, "62500", "readings per second"},
        {"Input", "Input", "Gain", Kind::Int, "3", "range code"},
        {"Input", "Test-Dev", "Zero", Kind::Int, "2048", "raw reading"},
        {"Input", "Test-Dev", "Scale", Kind::Int, "4095", "raw counts"},
        {"Input", "Test-Log", "Zero", Kind::Number, "0", "scaled unit"},
        {"Input", "Test-Log", "Scale", Kind::Number, "20", "scaled unit"},
        {"Live trace", "Input-Graph", "Low", Kind::Int, "1792", "raw reading"},
        {"Live trace", "Input-Graph", "High", Kind::Int, "2303", "raw reading"},
        {"Live trace", "Input-Graph", "Origin", Kind::Int, "2048", "raw reading"},
        {"Live trace", "Input-Graph", "Width", Kind::Int, "256", "readings"},
        {"Live trace", "Input-Graph", "Refresh", Kind::Int, "40", "ms"},
        {"Live trace", "Input-Graph", "FPS", Kind::Switch, "0", ""},
        {"Contractor", "Contractor", "Name", Kind::Text, "", ""},
        {"Contractor", "Contractor", "Address", Kind::Text, "", ""},
        {"Contractor", "Contractor", "City", Kind::Text, "", ""},
        {"Contractor", "Contractor", "State", Kind::Text, "", ""},
        {"Contractor", "Contractor", "Zip", Kind::Text, "", ""},
        {"Contractor", "Contractor", "Telephone", Kind::Text, "", ""},
        {"Contractor", "Contractor", "Operator", Kind::Text, "", ""},
        {"Contractor", "Contractor", "Certificate", Kind::Text, "", ""},
        {"Contractor", "Contractor", "Expiration", Kind::Text, "", ""},
        // Named by what they do on the pages; the note under the tabs says the recordings are
        // replayed there.
        {"Recordings", "Settings", "ShowSaveSamples", Kind::Switch, "0", "",
         "Offer \"Save Samples\""},
        {"Recordings", "Settings", "ShowSaveTrace", Kind::Switch, "0", "", "Offer \"Save Trace\""},
        {"Recordings", "Settings", "Debug-Reference", Kind::Path, "", "",
         "Reference page recording"},
        {"Recordings", "Settings", "Debug-Test", Kind::Path, "", "", "Test page recording"},
    };
    return fields;
}

// The result has one entry per table row, in table order, so it can be handed straight to
// CheckSettingValues.
std::vector<std::string> ReadSettingValues(const CProfileReader& profile) {
    std::vector<std::string> values;
    for (const CSettingField& field : SettingFields()) {
        values.push_back(
            profile.GetProfileString(field.m_pszSection, field.m_pszKey, field.m_pszDefault));
    }
    return values;
}

std::optional<CSettingProblem> CheckSettingValues(const std::vector<std::string>& values) {
    const auto& fields = SettingFields();
    // A values vector shorter than the table is checked only as far as it reaches.
    for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i) {
        const CSettingField& field = fields[i];
        const std::string& text = values[i];
        const std::string name = FormatC("\"%s\" \"%s\"", field.m_pszSection, field.m_pszKey);
        switch (field.m_kind) {
            // A Switch is stored as a whole number, so "on" is refused while "2" is accepted.
            case Kind::Int:
            case Kind::Switch:
                if (!ParseInt(text)) {
                    return CSettingProblem{
                        i, FormatC("The setting %s holds \"%s\", which is not a whole number.",
                                   name.c_str(), text.c_str())};
                }
                break;
            case Kind::Number:
                if (!IsNumber(text)) {
                    return CSettingProblem{
                        i, FormatC("The setting %s holds \"%s\", which is not a number (write "
                                   "it with a decimal point, for example %s).",
                                   name.c_str(), text.c_str(), field.m_pszDefault)};
                }
                break;
            // Text and Path accept any content except a line break, because the file keeps one
            // value per line.
            case Kind::Text:
            case Kind::Path:
                if (text.find_first_of("\r\n") != std::string::npos) {
                    return CSettingProblem{
                        i, FormatC("The setting %s must stay on one line.", name.c_str())};
                }
                break;
        }
    }
    // The kind checks have all passed at this point, so the engine check reads the edited values
    // exactly as the capture pages would read them from the store.
    const CValuesProfile profile(values);
    for (const CEngineSettingProblem& problem : CEngineSettings::Read(profile).Check()) {
        const auto index = FieldIndex(problem.m_strSection, problem.m_strKey);
        // Only the engine's first problem is reported, since the loop returns on its first pass. A
        // problem whose setting is not in the table is placed on field 0.
        return CSettingProblem{index.value_or(0), problem.m_strText};
    }
    return std::nullopt;
}

// Tests the field's section, not its group. Input Board counts, but Test-Dev Zero, shown in the
// Input group, does not.
bool TakesEffectAtStart(const CSettingField& field) {
    const std::string section = field.m_pszSection;
    const std::string key = field.m_pszKey;
    return section == "Input" || key == "Debug-Reference" || key == "Debug-Test";
}

}  // namespace zv
