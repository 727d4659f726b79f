// Job texts as the job files hold them: whatever bytes were typed, UTF-8 from this program,
// Windows-1252 from the tester's earlier versions, and now and then a stray control character or
// NUL. Every output that needs well-formed Unicode (the report, the archive) reads them here.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// What stands for a character that cannot be kept.
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD
inline constexpr char32_t kReplacementCode = 0xFFFD;

// The characters of raw: read as UTF-8 when it is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), else as Windows-1252, where the five bytes the code page
// leaves undefined become U+FFFD.
std::u32string DecodeJobText(std::string_view raw);

// code appended to out as UTF-8.
void AppendUtf8(char32_t code, std::string& out);

// raw decoded as DecodeJobText does, as UTF-8 that any database takes: a NUL (which one server
// refuses and another cuts at) becomes U+FFFD too. replaced, when given, tells whether any
// character had to be replaced, so that the caller can say so.
std::string JobTextUtf8(std::string_view raw, bool* replaced = nullptr);

}  // namespace zv
