#pragma once

#include <string>

#include "console/text_console.h"
#include "file_dialog/dialog_file_system.h"

namespace quarrix {

// The file-open box. `status` is set to 100 + code only when an unexpected error ends
// it; `chosen` is empty when the user cancelled, else the absolute path of the chosen
// file. The process's working directory is left where the user went.
void run_file_dialog(TextConsole& console, std::string& mask, int& status, std::string& chosen);

// The same over another file tree (tests stand in failing disks with it).
void run_file_dialog(TextConsole& console,
                     DialogFileSystem& fs,
                     std::string& mask,
                     int& status,
                     std::string& chosen);

}  // namespace quarrix
