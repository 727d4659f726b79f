// Texts made comparable without regard to letter case, for the archive's searches. The job
// texts may be ASCII, UTF-8 or 8-bit; only what is valid UTF-8 is folded beyond ASCII.
#pragma once

#include <string>

namespace zv {

// Lower case for ASCII, and for the Latin-1 and Latin Extended-A letters, Greek and Cyrillic
// written as UTF-8; any other byte stays.
std::string FoldCase(const std::string& text);

}  // namespace zv
