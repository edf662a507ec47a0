/*
 * Reads and writes at the descriptor's own position, which advances with each call, so these
 * functions also serve pipes, where positioned calls fail.
 */
#include "platform/stream_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"

namespace quarrix {

int open_stream(const std::string& path, bool pipes_too, std::string& reason) {
  struct stat st {};
  // A failed stat is not reported here; the open below is tried and its errno gives the reason.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      reason = "is a directory";
      return -1;
    }
    if (!S_ISREG(st.st_mode) && !(pipes_too && S_ISFIFO(st.st_mode))) {
      reason = "not a plain file";
      return -1;
    }
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    reason =
        "cannot open: " + (errno == ENOENT ? std::string("no such file") : error_reason(errno));
  return fd;
}

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty plain file gives 0, so callers must test for -1 and not for 0.
std::int64_t plain_file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// Returns what one successful read gives, which may be short: a pipe holding 10 bytes gives 10 for
// a `count` of 4096.
long read_stream(int fd, void* buffer, std::size_t count, int& error) {
  error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, count);
    if (n >= 0)
      return static_cast<long>(n);
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

// On false, part of the data may already be written, and how much is not reported.
bool write_stream(int fd, const void* data, std::size_t count, int& error) {
  error = 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a value is supplied.
      error = n < 0 ? errno : EIO;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace quarrix
