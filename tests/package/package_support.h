// What the tests of the install tree and of the Debian package share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/file_bytes.h"
#include "support/shell_command.h"

namespace quarrix {

namespace fs = std::filesystem;

// Runs a command with its standard error joined to its output.
inline std::string run(const std::string& command, int& status) {
  return run_command("(" + command + ") 2>&1", &status);
}

// `cmake --install` of this build tree into `prefix`; --strip as the package strips.
inline void install_into(const fs::path& prefix, bool strip = false) {
  int status = -1;
  const std::string log = run("cmake --install " + shell_quote(QUARRIX_BINARY_DIR) + " --prefix " +
                                  shell_quote(prefix.string()) + (strip ? " --strip" : ""),
                              status);
  ASSERT_EQ(status, 0) << log;
}

// The manual page as man shows it on an 80-column terminal, no pager.
inline std::string shown_page(const std::string& man_arguments,
                              int& status,
                              const std::string& environment = "") {
  return run("env " + environment + " MANPAGER=cat MANWIDTH=80 man " + man_arguments, status);
}

// The compressed manual page must pass groff's own checks and show under man -l as the
// page of the build tree does.
inline void expect_page_reads(const fs::path& page) {
  int status = -1;
  const std::string lint =
      run("zcat " + shell_quote(page.string()) + " | groff -man -ww -z", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lint, "") << "groff warnings on " << page;
  const std::string shown = shown_page("-l " + shell_quote(page.string()), status);
  EXPECT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("quarrix - view, check and edit Duke3D level files"), std::string::npos)
      << shown.substr(0, 400);
  EXPECT_EQ(shown, shown_page("-l " + shell_quote(std::string(QUARRIX_BINARY_DIR) + "/quarrix.6"),
                              status));
}

// Every file and symbolic link below `root` by its path from there: its bytes (a link's
// target) and whether it may be run.
struct FileEntry {
  std::string bytes;
  bool executable = false;
  bool operator==(const FileEntry&) const = default;
};
inline std::map<std::string, FileEntry> files_under(const fs::path& root) {
  std::map<std::string, FileEntry> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    if (e.is_symlink())
      files[name] = {"-> " + fs::read_symlink(e.path()).string(), false};
    else if (e.is_regular_file())
      files[name] = {file_bytes(e.path()),
                     (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none};
  }
  return files;
}

}  // namespace quarrix
