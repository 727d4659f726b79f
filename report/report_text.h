// Job texts as every output of the report shows them. The job files hold whatever bytes were
// typed: UTF-8 from this program, Windows-1252 from the tester's earlier versions, and now and
// then a stray control character. The spreadsheet is XML, which rejects such bytes outright.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/job_text.h"

namespace zv {

// The longest text a report shows, in characters: three of them joined on one line stay
// within what a spreadsheet cell may hold (32,767).
inline constexpr std::size_t kMaxReportTextChars = 10000;

// raw as UTF-8, decoded as DecodeJobText decodes it; characters XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF) become
// kReplacementChar; a text longer than kMaxReportTextChars is cut to that length, its last three
// characters "...".
std::string ReportText(std::string_view raw);

}  // namespace zv
