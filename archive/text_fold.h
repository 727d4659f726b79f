// Texts made comparable without regard to letter case, for the archive's searches. Both backends
// compare the folded texts the program stores beside the texts, so a server and the local file
// find the same runs.
#pragma once

#include <string>

namespace zv {

// text decoded as a job text (UTF-8 when valid, else Windows-1252), folded by Unicode's full case
// folding (ICU) with canonical equivalence, in composed form: a text and any upper or lower case
// form of it, precomposed or not, fold alike ("STRASSE" and "straße", "ΟΔΟΣ" and "οδος"). A dot
// above left on an i by folding ("İ") is dropped, so that "İSTANBUL" folds as "istanbul".
std::string FoldCase(const std::string& text);

}  // namespace zv
