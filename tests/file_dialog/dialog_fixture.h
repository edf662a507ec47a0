#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "console/text_console.h"
#include "file_dialog/dialog_file_system.h"
#include "file_dialog/file_dialog.h"
#include "support/temp_dir.h"

namespace quarrix {

inline std::string working_dir() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// A directory tree of its own under the temporary directory, removed at the end; the
// test runs inside it and gets its working directory and $HOME back afterwards.
class DialogTree : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = working_dir();
    if (const char* home = std::getenv("HOME"))
      saved_home_ = home;
    root_ = std::filesystem::canonical(tmp_.path()).string();
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
    if (saved_home_)
      setenv("HOME", saved_home_->c_str(), 1);
    for (const auto& p : locked_)
      chmod(p.c_str(), 0755);
  }

  std::string path(std::string_view rel) const { return root_ + "/" + std::string(rel); }
  // Parent directories are not created: "ZIP/Z.MAP" needs dir("ZIP") first.
  void file(std::string_view rel) { std::ofstream(path(rel)) << "x"; }
  void dir(std::string_view rel) { std::filesystem::create_directories(path(rel)); }
  // The target is stored as given, not joined to root_, so "E1L1.MAP" resolves beside the link and
  // a missing name makes a dangling one.
  void link(std::string_view target, std::string_view rel) {
    std::filesystem::create_symlink(std::string(target), path(rel));
  }
  void lock(std::string_view rel) {
    locked_.push_back(path(rel));
    chmod(path(rel).c_str(), 0);
  }

  // The maps and the neighbours the lists must tell apart from them.
  void make_map_tree() {
    file("E1L1.MAP");
    file("e2l2.map");
    file("notes.txt");
    file(".hidden.map");
    dir("_OLD");
    dir("ZIP");
    dir(".git");
    dir("dir.map");
  }

  std::string root_;

 private:
  TempDir tmp_;
  std::string saved_cwd_;
  std::optional<std::string> saved_home_;
  std::vector<std::string> locked_;
};

// The host tree with failures standing in for a faulty disk, by exact path.
class FaultyFileSystem : public HostFileSystem {
 public:
  struct Fault {
    int host_errno = 0;
    int times = -1;  // how many calls fail; -1 for every call
  };
  std::map<std::string, Fault> list_faults;
  std::map<std::string, Fault> change_faults;

  int list_directory(const std::string& p, std::vector<DirEntry>& out) override {
    // A fault whose host_errno is 0 uses up one of its times but still reaches the host call.
    if (const int err = hit(list_faults, p))
      return err;
    return HostFileSystem::list_directory(p, out);
  }
  int change_dir(const std::string& p) override {
    if (const int err = hit(change_faults, p))
      return err;
    return HostFileSystem::change_dir(p);
  }

 private:
  // With times = 2 the first two calls fail and the third goes to the host; -1 is never counted
  // down.
  static int hit(std::map<std::string, Fault>& faults, const std::string& p) {
    auto it = faults.find(p);
    if (it == faults.end() || it->second.times == 0)
      return 0;
    if (it->second.times > 0)
      --it->second.times;
    return it->second.host_errno;
  }
};

struct DialogResult {
  std::string mask;
  FileDialogEnd end = FileDialogEnd::cancelled;
  int code = 0;  // of the failure that ended it
  std::string chosen;
  // The keys ran out with the dialog still open; the screen shows it as it stood.
  bool still_open = false;
};

inline DialogResult run_dialog(TextConsole& con,
                               DialogFileSystem& fs,
                               std::string mask,
                               std::string_view script) {
  con.queue_script(parse_key_script(script));
  DialogResult r;
  r.mask = std::move(mask);
  try {
    const FileDialogResult ended = run_file_dialog(con, fs, r.mask);
    r.end = ended.end;
    r.code = ended.error_code;
    r.chosen = ended.path;
  } catch (const ScriptExhausted&) {
    r.still_open = true;
  }
  return r;
}

// The raw code page 437 bytes of n cells.
inline std::string cells(const TextConsole& con, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c)
    out += static_cast<char>(con.cell_char(row, c));
  return out;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// Both lists start on screen row 9 and show 12 columns of a name. Blank rows are dropped only at
// the end, so an empty list gives an empty vector while a gap between names would stay visible as
// "".
inline std::vector<std::string> window_rows(const TextConsole& con, int col, int rows) {
  std::vector<std::string> out;
  for (int r = 9; r < 9 + rows; ++r)
    out.push_back(rtrim(cells(con, r, col, 12)));
  while (!out.empty() && out.back().empty())
    out.pop_back();
  return out;
}
inline std::vector<std::string> files_shown(const TextConsole& con) {
  return window_rows(con, 24, 13);
}
inline std::vector<std::string> dirs_shown(const TextConsole& con) {
  return window_rows(con, 44, 8);
}

// An attribute is the foreground plus 16 times the background: 10 + 64 = 74 for the focus, 15 + 48
// = 63 for plain text.
constexpr std::uint8_t k_focus_attr = 10 + 16 * 4;
constexpr std::uint8_t k_text_attr = 15 + 16 * 3;

inline bool focused_at(const TextConsole& con, int row, int col) {
  return con.cell_attr(row, col) == k_focus_attr;
}
// Window row (1-based) of the highlight, 0 when none.
inline int highlight_row(const TextConsole& con, int col, int rows) {
  // Row k stands on screen row 8 + k, and its first column alone decides.
  for (int k = 1; k <= rows; ++k)
    if (focused_at(con, 8 + k, col))
      return k;
  return 0;
}

inline std::string open_file_text(const TextConsole& con) {
  return rtrim(cells(con, 4, 35, 24));
}
inline std::string current_dir_text(const TextConsole& con) {
  return rtrim(cells(con, 5, 35, 24));
}

}  // namespace quarrix
