#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quarrix {

// quarrix --check MAP...: for each map one line per problem, then its summary line, on
// `out`; a map that cannot be read at all is named on `err`. Nothing is written to any
// file. Returns 0 when no map has errors, 1 when one has, 2 when one cannot be read.
int run_check_command(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err);

}  // namespace quarrix
