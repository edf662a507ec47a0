#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// Deletes the name `path` (whatever it leads to; for names of the program's own).
void remove_file(const std::string& path);
// True when `path` still leads to the open file `fd`.
bool still_named(int fd, const std::string& path);

// Gives the file `from` the name `to` unless `to` exists (a symbolic link included):
// 0, or the errno of the failure (EEXIST when the name is taken).
int name_without_replacing(const std::string& from, const std::string& to);

// A private file that an earlier program left at `path`, opened read-write and locked:
// never through a symbolic link, only a plain file of this user with one name, that no
// other program holds, and still the file the name leads to. -1 when it is not such a
// file (or cannot be opened).
int open_left_private_file(const std::string& path);

// The names in `directory` ("." and ".." left out); none when it cannot be read.
std::vector<std::string> directory_names(const std::string& directory);
// Every byte of an open file from its start; false when a read failed.
bool read_whole_file(int fd, std::vector<std::uint8_t>& out);
// Cuts a file to `length` bytes: 0, or the errno of the failure.
int cut_file(int fd, std::int64_t length);
// The file's data on the disk itself (for a power loss): 0, or the errno of the failure.
int sync_file_data(int fd);
// The names in `directory` on the disk itself, as far as the system allows.
void sync_directory(const std::string& directory);

}  // namespace quarrix
