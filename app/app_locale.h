#pragma once

namespace zv {

// Qt's application object switches the C library's numeric and time conventions to the
// user's; files are written and read with the C ones, so put them back right after creating it.
void RestoreCLocale();

}  // namespace zv
