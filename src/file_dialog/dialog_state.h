#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/text_console.h"
#include "file_dialog/dialog_file_system.h"

namespace quarrix {

// Focus elements, in the order Tab visits them.
namespace focus_element {
constexpr int open_file = 1, files = 2, dirs = 3, ok = 4, cancel = 5;
}

constexpr int k_file_rows = 13;
constexpr int k_dir_rows = 8;

// The state of one run of the dialog.
struct FileDialog {
  FileDialog(TextConsole& console_in, DialogFileSystem& fs_in, std::string& mask_in)
      : console(console_in), fs(fs_in), mask(mask_in) {}

  TextConsole& console;
  DialogFileSystem& fs;
  std::string& mask;

  int focus = focus_element::open_file;
  std::string name_text;
  std::string current_dir = "/";
  // "/" or "~": the place entry chosen last, named by the not-ready text.
  char place = '/';

  std::vector<std::string> file_names;
  // The directory part of the mask the Files list was read with; a highlighted file
  // goes into `name_text` behind it, so the chosen path names that very file.
  std::string file_prefix;
  int file_top = 1;
  int file_row = 1;

  // ".." (below the root), the sub-directories, then the place entries from
  // `first_place_entry` on.
  std::vector<std::string> dir_entries;
  std::size_t first_place_entry = 0;
  int dir_top = 1;
  int dir_row = 1;

  int cursor_pos = 1;
  int last_error = 0;
  bool path_missing = false;

  const std::string& highlighted_file() const {
    return file_names[static_cast<std::size_t>(file_top + file_row - 2)];
  }
  std::size_t highlighted_dir_index() const {
    return static_cast<std::size_t>(dir_top + dir_row - 2);
  }
};

// The place entries that end the Dirs/Drives list.
constexpr std::string_view k_root_entry = "[-/-]";
constexpr std::string_view k_home_entry = "[-~-]";

// Reports a host failure (an errno) to the dialog's handler: tolerated codes are noted
// and the caller skips the failed step; any other code throws DialogAbort.
void report_failure(FileDialog& d, int host_errno);

}  // namespace quarrix
