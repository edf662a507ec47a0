#pragma once

#include <string>
#include <vector>

#include "file_dialog/dialog_state.h"

namespace quarrix {

// A listing spec cut at its last "/": the directory part as typed (with the "/") and
// the mask after it ("*.*" when the text ends in "/").
struct ListingSpec {
  std::string dir_part;
  std::string mask;
};
ListingSpec split_spec(const std::string& spec);

std::string join_path(const std::string& dir, const std::string& name);
// The directory a spec's directory part names, seen from `current_dir`.
std::string resolve_dir(const std::string& current_dir, const std::string& dir_part);
// The full path OK returns for the text of the Open File field.
std::string chosen_path(const std::string& current_dir, const std::string& name_text);

// Normal files (regular files or links to them, no dot-names) matching `spec`, in
// listing order. Failures go to the handler; a listing that fails yields what it read.
std::vector<std::string> list_files(FileDialog& d, const std::string& spec);
// Sub-directories of `current_dir`, sorted.
std::vector<std::string> list_sub_dirs(FileDialog& d);

void read_current_dir(FileDialog& d);
// Re-reads `current_dir`, then fills `dir_entries`; the highlight goes to the top.
void build_dir_entries(FileDialog& d);
// Fills `file_names` from `mask`, sorted; the highlight goes to the top.
void build_file_names(FileDialog& d);
// Lists `mask` once with `path_missing` cleared; true when its directory is missing.
bool mask_dir_missing(FileDialog& d);

// State at entry: the current directory, the mask check, both lists.
void scan_at_entry(FileDialog& d);

enum class DirChoice { listed, not_ready };
// Enter on the highlighted Dirs/Drives entry: goes to that place or directory and
// rebuilds both lists, or sets up the not-ready state of a place that failed so.
DirChoice open_dir_entry(FileDialog& d);

}  // namespace quarrix
