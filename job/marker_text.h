// The small text tests the "ul" file's reader makes of its lines: markers in any letter case,
// blank lines, tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The two texts are equal in ASCII letters of any case.
bool EqualNoCase(std::string_view a, std::string_view b);

// Nothing but white space.
bool IsBlankLine(std::string_view line);

// A line matches a marker when both agree, in any letter case, over the shorter length, so
// the written marker with its colon or trailing space matches and so does a shortened one.
// Blank lines are left out: they would otherwise match every marker.
bool MatchesMarker(std::string_view line, std::string_view marker);

// Tokens separated by space, tab or newline.
std::vector<std::string> Tokens(std::string_view line);

}  // namespace zv
