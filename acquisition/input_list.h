// What `Zevodu --list-inputs` prints: the devices each kind of board finds on this machine, each
// with the lines of the board configuration file that use it.
#pragma once

#include <ostream>

namespace zv {

// Prints the list for the board configuration in use. Returns the process exit code: 0, or 2
// when the board configuration cannot be used (its problem is printed on err).
int ListInputs(std::ostream& out, std::ostream& err);

}  // namespace zv
