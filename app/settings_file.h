// Edits to the per-user settings file made the way a person would make them in a text editor:
// only the changed values are rewritten, every other line (keys the tester does not know,
// comments, blank lines, their order) stays as it stands.
#pragma once

#include <string>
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

}  // namespace zv
