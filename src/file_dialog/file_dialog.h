#pragma once

#include <string>

#include "console/text_console.h"
#include "file_dialog/dialog_file_system.h"

namespace quarrix {

// How the file-open box ended.
enum class FileDialogEnd {
  chosen,     // a file was chosen
  cancelled,  // Esc, or Cancel
  failed,     // an unexpected error of the file system ended it
};

struct FileDialogResult {
  FileDialogEnd end = FileDialogEnd::cancelled;
  // chosen: the absolute path of the chosen file; failed: the name left in the name field.
  std::string path;
  // failed: the dialog's code of the failure (dialog_errors.h), else 0.
  int error_code = 0;
};

// The file-open box. The process's working directory is left where the user went.
[[nodiscard]] FileDialogResult run_file_dialog(TextConsole& console, std::string& mask);

// The same over another file tree (tests stand in failing disks with it).
[[nodiscard]] FileDialogResult run_file_dialog(TextConsole& console,
                                               DialogFileSystem& fs,
                                               std::string& mask);

}  // namespace quarrix
