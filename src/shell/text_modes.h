#pragma once

#include <string>

#include "platform/result.h"
#include "shell/command_line.h"

namespace quarrix {

// Runs --dump, --undump or --diff and returns the exit status: for --dump and --undump
// 0 or 1, for --diff 0 (equal), 1 (different) or 2 (an error). Messages go to standard
// error; nothing needs a terminal and no working copy is made.
int run_text_mode(const CommandLine& cl);

// Why OUT of --undump or --repair cannot be written, where that is known before the
// input is read: a name that names no file, a file that exists without --force, a
// directory. The reason goes behind the name.
Result<> output_allowed(const std::string& out_path, bool force);

}  // namespace quarrix
