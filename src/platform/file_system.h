#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

namespace quarrix {

// `path` made absolute against the current directory, with empty and "." components
// dropped. ".." is kept: through a symbolic link it does not mean the textual parent.
std::string absolute_path(const std::string& path);

// The directory part of an absolute path: "/a/b" gives "/a", "/b" gives "/".
std::string parent_directory(const std::string& path);

// True when `path` leads (through links) to a regular file.
bool is_regular_file(const std::string& path);

// What a name leads to, for refusing all but plain files by their kind.
enum class FileKind { regular, directory, pipe, socket, device, other };

// A plain file opened to be read.
struct ReadOnlyFile {
  int fd = -1;                        // open and blocking; -1 when refused or failed
  int error = 0;                      // the errno of a failure to open it
  FileKind kind = FileKind::regular;  // what a refused name leads to
  std::int64_t size = 0;
};
// The errno that stands for a refused or failed opening: a refused directory is EISDIR,
// any other refused kind EINVAL.
int refusal_error(const ReadOnlyFile& opened);
// Opens `path` to be read only. Anything but a plain file is refused before it is
// opened, so that naming a device or a pipe has no side effects, and again once it is
// open, as the name may have changed meanwhile.
ReadOnlyFile open_plain_file_to_read(const std::string& path);

// The size of an open file, or -1 with errno set.
std::int64_t open_file_size(int fd);

// True when `path` leads (through links) to the open file `fd`.
bool leads_to_open_file(int fd, const std::string& path);

// True when the two names differ at most in the case of their letters.
bool same_name_ignoring_case(const std::string& a, const std::string& b);

// A short lower-case reason for an errno value, for messages of a few words.
std::string error_reason(int error_number);
// Why a map named on the command line cannot be read: as error_reason, but a missing
// map is "no such file" and one that is no plain file "not a regular file".
std::string unreadable_reason(int error_number);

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
