#pragma once

#include <signal.h>

#include <string>

namespace quarrix {

// `path` made absolute against the current directory, with empty and "." components
// dropped. ".." is kept: through a symbolic link it does not mean the textual parent.
std::string absolute_path(const std::string& path);

// The directory part of an absolute path: "/a/b" gives "/a", "/b" gives "/".
std::string parent_directory(const std::string& path);

// True when `path` leads (through links) to a regular file.
bool is_regular_file(const std::string& path);

// True when the two names differ at most in the case of their letters.
bool same_name_ignoring_case(const std::string& a, const std::string& b);

// A short lower-case reason for an errno value, for messages of a few words.
std::string error_reason(int error_number);

// While alive, a write beyond the file-size limit fails with EFBIG instead of ending the
// program with SIGXFSZ.
class FileSizeSignalGuard {
 public:
  FileSizeSignalGuard();
  FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
  FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;
  ~FileSizeSignalGuard();

 private:
  bool restore_ = false;
  struct sigaction previous_ {};
};

}  // namespace quarrix
