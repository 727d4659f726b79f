// Edits to the per-user settings file made the way a person would make them in a text editor:
// only the changed values are rewritten, every other line (keys the tester does not know,
// comments, blank lines, their order) stays as it stands.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ini_edit.h"

namespace zv {

using CSettingChange = CIniChange;

// The INI text with every change applied (see ApplyIniChanges), values written so that the
// settings store reads them back as they are.
std::string ApplySettingChanges(const std::string& text,
                                const std::vector<CSettingChange>& changes);

// The value as it must stand after "Key=" so that the settings store reads back exactly this
// text: plain where that is safe, otherwise quoted with backslash escapes.
std::string EncodeSettingValue(const std::string& value);

// What the settings store reads from "Key=value" after the "=": quoted parts keep their blanks,
// backslash escapes stand for their characters, an unquoted comma separates items (given back
// joined by ", "), an unquoted ';' begins a comment, a leading "@@" stands for "@". None for a
// value marked as no value ("@Invalid()").
std::optional<std::string> DecodeSettingValue(const std::string& written);

// Every value of a settings file's text by section and key, names percent-decoded; a key set
// twice keeps its last value.
std::map<std::pair<std::string, std::string>, std::string> ReadSettingValues(
    const std::string& text);

}  // namespace zv
