#pragma once

#include "shell/command_line.h"

namespace quarrix {

// Runs --dump, --undump or --diff and returns the exit status: for --dump and --undump
// 0 or 1, for --diff 0 (equal), 1 (different) or 2 (an error). Messages go to standard
// error; nothing needs a terminal and no working copy is made.
int run_text_mode(const CommandLine& cl);

}  // namespace quarrix
