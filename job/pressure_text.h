// A pressure as the operator types it into a pressure box: a plain number in psi, whichever
// decimal mark the operator's keyboard or habit gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The pressure text reads as, in psi: blanks around it, a sign, "." or "," as the one decimal
// mark, an exponent ("1e-05", as a stored value is shown) and the unit "psi" in any case after
// it, with or without blanks before it. Anything else is refused with nullopt: an empty text,
// two marks ("4..2", "1,234.5"), other text ("4,2x", "psi 12"), a number beyond a double.
std::optional<double> ParsePressure(std::string_view text);

// What a refusal quotes of the text the operator typed: at most a line's worth, marked when cut.
std::string QuotedPressureText(std::string_view text);

}  // namespace zv
