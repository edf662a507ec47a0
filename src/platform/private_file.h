#pragma once

#include <string>

namespace quarrix {

// The files a program keeps to itself while it runs (the working copy): made with mode
// 0600, never through a symbolic link, locked against a second program.

// What one try at a name gave.
enum class PrivateFileAttempt {
  taken,                   // the file is ours, empty, locked and open read-write
  next_name,               // the name is another program's, a link or no plain file
  again,                   // the file changed hands while it was locked: try the name again
  directory_not_writable,  // no file can be made in the directory
  failed,                  // an unexpected failure; its errno is in `error`
};

// One try at `path` in `directory`: only a plain file of our own that nobody else holds,
// and still the file the name leads to once it is locked. On `taken`, `fd` is the open
// file.
PrivateFileAttempt open_private_file(const std::string& directory,
                                     const std::string& path,
                                     int& fd,
                                     int& error);

// True when files can be made and deleted in `directory`.
bool directory_writable(const std::string& directory);

// A new file of a unique name made from `pattern` (its six X before a four-character
// suffix replaced), locked where the file system allows; the open descriptor, or -1 with
// the errno in `error`.
int make_unique_file(std::string& pattern, int& error);

// Deletes `path` only if it still leads to the open file `fd` (while it is still locked,
// so no other program can have taken the name meanwhile).
void delete_if_still_ours(int fd, const std::string& path);

}  // namespace quarrix
