/*
 * Holds the helpers every board kind shares. It reads a [BoardN] section so that the last line of
 * a key wins and a refused value names its file and line. It parses integer and switch values,
 * bounds how long a scan may wait, decides whether a device's rate counts as the scan's, checks a
 * scan's arguments in one fixed order, and finds a kind by name. Keys is built on Find, so every
 * kind that reads through Keys sees each key once.
 */
#include "board_kind.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/text_helpers.h"
#include "board_library.h"
#include "sim_board_config.h"

namespace zv {

// Walks from the back so that a repeated key resolves to its last line; case is ignored on both
// sides.
const CBoardSection::CEntry* CBoardSection::Find(const std::string& key) const {
    const std::string wanted = Lower(key);
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (Lower(entry->m_strKey) == wanted) {
            return &*entry;
        }
    }
    return nullptr;
}

std::vector<CBoardSection::CEntry> CBoardSection::Keys() const {
    std::vector<CEntry> keys;
    for (const CEntry& entry : m_entries) {
        if (Find(entry.m_strKey) == &entry && Lower(entry.m_strKey) != "kind") {
            keys.push_back(entry);
        }
    }
    return keys;
}

std::string CBoardSection::Problem(const CEntry& entry, const std::string& why) const {
    if (m_strFile.empty()) {
        return why;  // typed into a form: there is no line to name
    }
    return m_strFile + " line " + std::to_string(entry.m_nLine) + ": " + why;
}

std::string CBoardSection::BadValue(const CEntry& entry, const std::string& expected) const {
    return Problem(entry, "\"" + entry.m_strKey + "\" must be " + expected + ", not \"" +
                              entry.m_strValue + "\"");
}

std::string CBoardSection::UnknownKey(const CEntry& entry) const {
    return Problem(
        entry, "unknown key \"" + entry.m_strKey + "\" in [Board" + std::to_string(m_nBoard) + "]");
}

std::string CBoardSection::ResolvePath(const std::string& value) const {
    // Empty values, absolute paths and sections with no folder (a form's board) are returned as
    // written.
    if (value.empty() || value[0] == '/' || m_strFolder.empty()) {
        return value;
    }
    return m_strFolder + "/" + value;
}

std::optional<long long> ParseBoardInteger(const std::string& text) {
    std::string digits = text;
    bool negative = false;
    // The sign is taken off before the hex prefix is looked for, so "-0x10" gives -16.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    int base = 10;
    // Needs a digit after the prefix. "0x" alone stays in base 10, and strtoll then stops at the
    // 'x', which the end check refuses.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    // A leading digit is required because strtoll would otherwise skip spaces or accept a second
    // sign, as in "+-5".
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, base);
    // errno catches overflow (ERANGE), and the end check catches trailing text such as "12abc".
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<bool> ParseBoardSwitch(const std::string& text) {
    const std::string word = Lower(text);
    if (word == "on" || word == "yes" || word == "true" || word == "1") {
        return true;
    }
    if (word == "off" || word == "no" || word == "false" || word == "0") {
        return false;
    }
    return std::nullopt;
}

std::chrono::milliseconds ScanTimeout(long count, long rate) {
    // For example, 1000 readings at 500 per second give 4 s, so the timeout is 5000 ms. A rate of
    // 0 or less gives the bare second, a negative count counts as none, and the cap of one day
    // keeps llround in range.
    const double seconds =
        rate > 0 ? 2.0 * static_cast<double>(std::max(count, 0L)) / static_cast<double>(rate) : 0.0;
    return std::chrono::milliseconds(1000 + std::llround(std::min(seconds, 86400.0) * 1000.0));
}

bool RateKept(double deviceRate, double scanRate) {
    // With a scan at 1000 per second the margin is 1, so a device at 1000.5 keeps the rate and one
    // at 1002 does not.
    return scanRate > 0.0 && std::abs(deviceRate - scanRate) <= kRateTolerance * scanRate;
}

int CBoardKind::GetConfig(int item, int* value) {
    if (item == kItemBoardType) {
        *value = kBoardTypeAnalog;
        return kNoErrors;
    }
    return kErrBadConfigItem;
}

int CheckScanArguments(const CScanLimits& limits, int lowChannel, int highChannel, long count,
                       const long* rate, int gain, const void* buffer) {
    // The order of these checks decides which error is reported. With 8 channels, for example,
    // only 0 to 7 pass.
    if (lowChannel < 0 || highChannel < lowChannel || highChannel >= limits.m_nChannels) {
        return kErrBadChannel;
    }
    if (limits.m_bCheckGain && (gain < 0 || gain > kMaxGainCode)) {
        return kErrBadGain;
    }
    if (count < 1) {
        return kErrBadCount;
    }
    // Both pointers are checked before *rate is read.
    if (rate == nullptr || buffer == nullptr) {
        return kErrNullPointer;
    }
    if (*rate < 1 || *rate > limits.m_nMaxRate) {
        return kErrBadRate;
    }
    return kNoErrors;
}

const CBoardKindEntry* FindBoardKind(const std::string& name) {
    const std::string wanted = Lower(name);
    for (const CBoardKindEntry& kind : BoardKinds()) {
        // The lowered name is compared with m_pszName as stored, so a table name with capitals
        // would never match.
        if (wanted == kind.m_pszName) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace zv
