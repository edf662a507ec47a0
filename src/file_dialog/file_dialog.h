#pragma once

#include <string>

#include "console/text_console.h"

namespace quarrix {

// The file-open box. `status` is set to 100 + code only when an unexpected error ends
// it; `chosen` is empty when the user cancelled, else the full path of the chosen file.
void run_file_dialog(TextConsole& console, std::string& mask, int& status, std::string& chosen);

}  // namespace quarrix
