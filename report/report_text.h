// Job texts as every output of the report shows them. The job files hold whatever bytes were
// typed: UTF-8 from this program, Windows-1252 from the tester's earlier versions, and now and
// then a stray control character. The spreadsheet is XML, which rejects such bytes outright.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// The longest text a report shows, in characters: three of them joined on one line stay
// within what a spreadsheet cell may hold (32,767).
inline constexpr std::size_t kMaxReportTextChars = 10000;

// What stands for a character that cannot be shown.
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

// raw as UTF-8: read as UTF-8 when it is valid UTF-8, else as Windows-1252; characters XML 1.0
// does not allow (control characters other than tab, line feed and carriage return, U+FFFE,
// U+FFFF) and bytes Windows-1252 leaves undefined become kReplacementChar; a text longer than
// kMaxReportTextChars is cut to that length, its last three characters "...".
std::string ReportText(std::string_view raw);

}  // namespace zv
