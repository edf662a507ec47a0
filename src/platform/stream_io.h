#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarrix {

// Files read from start to end and written the same way (the command-line modes).

// Opens `path` to be read: a plain file, or also a pipe where `pipes_too`. Directories,
// devices and the like are refused before they are opened, so that opening cannot hang.
// Returns the descriptor, or -1 and a short reason in `reason` ("is a directory", "not a
// plain file", "cannot open: no such file").
int open_stream(const std::string& path, bool pipes_too, std::string& reason);

// True when `path` names anything, a link that leads nowhere included.
bool path_exists(const std::string& path);
// True when `path` (links followed) is a directory.
bool is_directory(const std::string& path);

// The size of the plain file open as `fd`; -1 for a pipe or anything else.
std::int64_t plain_file_size(int fd);

// Up to `count` bytes; 0 only at the end. -1 and the errno in `error` when reading fails.
long read_stream(int fd, void* buffer, std::size_t count, int& error);

// All `count` bytes, going on after interruptions; false and the errno in `error` when
// writing fails (EIO for a write that takes nothing).
bool write_stream(int fd, const void* data, std::size_t count, int& error);

}  // namespace quarrix
