/*
 * Reads directories into the dialog's two lists and moves the working directory when an entry is
 * opened. Host failures pass through report_failure, which records them in the state or ends the
 * dialog by throwing, so after a tolerated one the list builders carry on with what was read.
 * Relative masks are resolved against current_dir, so it has to be refreshed before the files are
 * listed.
 */
#include "file_dialog/dialog_scan.h"

#include <algorithm>
#include <cerrno>

#include "file_dialog/dialog_errors.h"
#include "file_dialog/wildcard.h"

namespace quarrix {

namespace {

bool is_dot_name(const std::string& name) {
  return !name.empty() && name[0] == '.';
}

std::vector<DirEntry> list_directory(FileDialog& d, const std::string& dir) {
  std::vector<DirEntry> entries;
  if (const int err = d.fs.list_directory(dir, entries); err != 0)
    report_failure(d, err);
  return entries;
}

std::string place_path(FileDialog& d, char place) {
  return place == '/' ? std::string("/") : d.fs.home_dir();
}

}  // namespace

void report_failure(FileDialog& d, int host_errno) {
  const int code = dialog_error_code(host_errno);
  // Both fields are set before a possible throw. EIO becomes 71 and is tolerated; EROFS becomes 70
  // and throws.
  d.last_error = code;
  if (code == dialog_code::path_not_found)
    d.path_missing = true;
  if (!is_tolerated(code))
    throw DialogAbort{code};
}

ListingSpec split_spec(const std::string& spec) {
  const auto slash = spec.rfind('/');
  if (slash == std::string::npos)
    return {"", spec};
  ListingSpec out{spec.substr(0, slash + 1), spec.substr(slash + 1)};
  // "src/" therefore splits into "src/" and "*.*", while a spec with no "/" keeps its mask as
  // typed.
  if (out.mask.empty())
    out.mask = "*.*";
  return out;
}

std::string join_path(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/')
    return dir + name;
  return dir + "/" + name;
}

std::string resolve_dir(const std::string& current_dir, const std::string& dir_part) {
  if (dir_part.empty())
    return current_dir;
  if (dir_part[0] == '/')
    return dir_part;
  return join_path(current_dir, dir_part);
}

std::string chosen_path(const std::string& current_dir, const std::string& name_text) {
  if (!name_text.empty() && name_text[0] == '/')
    return name_text;
  return join_path(current_dir, name_text);
}

std::vector<std::string> list_files(FileDialog& d, const std::string& spec) {
  std::vector<std::string> names;
  if (spec.empty())
    return names;
  const ListingSpec parts = split_spec(spec);
  for (const DirEntry& e : list_directory(d, resolve_dir(d.current_dir, parts.dir_part))) {
    if (e.kind == EntryKind::file && !is_dot_name(e.name) && wildcard_match(parts.mask, e.name))
      names.push_back(e.name);
  }
  return names;
}

std::vector<std::string> list_sub_dirs(FileDialog& d) {
  std::vector<std::string> names;
  for (const DirEntry& e : list_directory(d, d.current_dir)) {
    if (e.kind == EntryKind::directory && !is_dot_name(e.name))
      names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void read_current_dir(FileDialog& d) {
  std::string dir;
  if (const int err = d.fs.current_dir(dir); err != 0)
    report_failure(d, err);
  else
    d.current_dir = dir;
}

void build_dir_entries(FileDialog& d) {
  read_current_dir(d);
  std::vector<std::string> entries;
  if (d.current_dir != "/")
    entries.emplace_back("..");
  for (auto& name : list_sub_dirs(d))
    entries.push_back(std::move(name));
  d.first_place_entry = entries.size();
  entries.emplace_back(k_root_entry);
  entries.emplace_back(k_home_entry);
  d.dir_entries = std::move(entries);
  d.dir_top = 1;
  d.dir_row = 1;
}

void build_file_names(FileDialog& d) {
  d.file_names = list_files(d, d.mask);
  std::sort(d.file_names.begin(), d.file_names.end());
  d.file_prefix = split_spec(d.mask).dir_part;
  d.file_top = 1;
  d.file_row = 1;
}

// The names are dropped; the listing is made for path_missing, which report_failure sets on the
// way.
bool mask_dir_missing(FileDialog& d) {
  d.path_missing = false;
  list_files(d, d.mask);
  return d.path_missing;
}

void scan_at_entry(FileDialog& d) {
  read_current_dir(d);
  // mask refers to the caller's string, so the replacement outlives the dialog.
  if (mask_dir_missing(d))
    d.mask = "*.*";
  build_dir_entries(d);
  build_file_names(d);
}

DirChoice open_dir_entry(FileDialog& d) {
  const std::size_t index = d.highlighted_dir_index();
  const std::string entry = d.dir_entries[index];
  const bool is_place = index >= d.first_place_entry;
  const std::string previous = d.current_dir;
  std::string target;
  if (is_place) {
    // Index 2 of "[-/-]" is "/", and of "[-~-]" it is "~".
    d.place = entry[2];
    // Cleared so that the not-ready test below sees only a failure of this attempt.
    d.last_error = 0;
    target = place_path(d, d.place);
  } else {
    // For ".." this gives a path such as "/home/.."; read_current_dir later replaces it with the
    // resolved one.
    target = join_path(d.current_dir, entry);
  }

  // Having no home directory counts as a missing path, which is tolerated, so the lists are
  // rebuilt where the dialog was.
  int err = target.empty() ? ENOENT : d.fs.change_dir(target);
  if (err == 0) {
    // A directory that may be entered but not listed is left at once.
    std::vector<DirEntry> probe;
    err = d.fs.list_directory(target, probe);
    if (err == EACCES || err == EPERM) {
      // err keeps its value, so the refused listing is still reported after the step back.
      if (const int back = d.fs.change_dir(previous); back != 0)
        report_failure(d, back);
    }
  }
  if (err != 0)
    report_failure(d, err);

  if (is_place && d.last_error == dialog_code::not_ready) {
    // With first_place_entry at 0 both remaining entries count as places, so opening one does not
    // build on the failed directory.
    d.dir_entries = {std::string(k_root_entry), std::string(k_home_entry)};
    d.first_place_entry = 0;
    d.dir_top = 1;
    d.dir_row = 1;
    d.file_names.clear();
    d.file_top = 1;
    d.file_row = 1;
    d.current_dir = target;
    return DirChoice::not_ready;
  }
  // The directories come first because this call refreshes current_dir, on which a relative mask
  // in build_file_names depends.
  build_dir_entries(d);
  build_file_names(d);
  return DirChoice::listed;
}

}  // namespace quarrix
