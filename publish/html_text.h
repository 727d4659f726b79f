// Texts of the job and the archive on a page of the office's website. Every one of them goes
// through here: it becomes valid UTF-8 as the report shows it, then text, never markup.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// raw as the report shows it (ReportText), with &, <, >, " and ' written as character
// references: safe between tags and inside a quoted attribute.
std::string HtmlText(std::string_view raw);

// raw as the report shows it, as a JavaScript (and JSON) string literal in double quotes. '<',
// '>', '&' and the line separators are written as \u escapes, so that the literal can never end
// a script element or a line.
std::string JsString(std::string_view raw);

// A number as the pages write it: in the C locale, with the given decimals; "" when it is not
// finite.
std::string PageNumber(double value, int decimals);

}  // namespace zv
