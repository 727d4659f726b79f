// This installation's own id, which every run it takes names: kept in its settings as
// [Archive] Tester, made and written there the first time a tester needs it.
#pragma once

#include <string>

namespace zv {

class CSettingsStore;

// The tester id the settings keep, made and written into them when they keep none. Testers
// started at once on a new installation agree on one id. Empty, with why in problem, when the
// settings cannot keep one (a file that cannot be read or written, a value that is no UUID,
// which is never written over): runs then name no tester.
std::string EnsureTesterId(CSettingsStore& settings, std::string& problem);

}  // namespace zv
