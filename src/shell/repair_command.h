#pragma once

#include <ostream>
#include <string>

namespace quarrix {

// quarrix --repair [--force] MAP [OUT]: one line per value the mend sets, then the
// problems left as --check prints them, then "MAP: 37 mended; 2 errors and 3 warnings
// left", on `out`. Without OUT nothing is written; with it the mended map is made in
// full beside OUT and put in its place (an existing OUT, MAP included, only with
// `force`). Returns 0 when no errors are left, 1 when some are, 2 when MAP cannot be
// read or OUT cannot be written.
int run_repair_command(const std::string& map,
                       const std::string& out_path,
                       bool force,
                       std::ostream& out,
                       std::ostream& err);

}  // namespace quarrix
