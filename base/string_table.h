// The tester's user-visible texts, loaded by their numbers. It sits in the lowest library so
// every layer loads its texts from the one table.
#pragma once

#include <string>

namespace zv {

// The text numbered id, or an empty text when there is none.
std::string LoadString(int id);

}  // namespace zv
