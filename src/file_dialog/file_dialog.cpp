#include "file_dialog/file_dialog.h"

namespace quarrix {

void run_file_dialog(TextConsole&, std::string&, int&, std::string& chosen) {
  chosen.clear();
}

}  // namespace quarrix
