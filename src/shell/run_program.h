#pragma once

#include <optional>
#include <string>

#include "state/program_state.h"

namespace quarrix {

// How the whole program ended.
enum class ProgramEnd { quit, fatal, script_exhausted };

// The whole program on an already made console: start-up, the map-choosing loop and
// the browser. `map_argument` is the command line's map (may be empty). Every way out
// of the screens is caught here, and any other failure ends through the fatal error
// path. Signals (SignalReceived) pass through after the working copy is gone.
ProgramEnd run_program(ProgramState& ps, const std::string& map_argument);

// The map that a command-line name stands for: blanks trimmed, ".MAP" added to a name
// without ".", a case-insensitive match of the last component when the exact name does
// not exist, relative names taken from the current directory. Empty when no regular
// file matches.
std::string resolve_map_argument(const std::string& argument);

// Leaves the open map: the save question, every file closed, then MapLeft.
[[noreturn]] void leave_map(ProgramState& ps);

}  // namespace quarrix
