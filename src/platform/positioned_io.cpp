/*
 * Repeats pread and pwrite, either of which may move fewer bytes than asked, until the request is
 * met or cannot go on. The offset goes with each call, so the descriptor's own file position is
 * neither used nor moved.
 */
#include "platform/positioned_io.h"

#include <errno.h>
#include <unistd.h>

namespace quarrix {

std::size_t read_at_offset(int fd,
                           std::int64_t offset,
                           void* buffer,
                           std::size_t count,
                           int& error) {
  error = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // Resumes where a short transfer stopped: for offset 100 and count 10 with 4 bytes done, the
    // next call asks for 6 bytes at 104.
    const ssize_t n = ::pread(fd, bytes + done, count - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      break;
    }
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t write_at_offset(int fd,
                            std::int64_t offset,
                            const void* buffer,
                            std::size_t count,
                            int& error) {
  error = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd, bytes + done, count - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      break;
    }
    // Without this a write that takes nothing would leave `done` unchanged and the loop would
    // never end.
    if (n == 0) {
      error = EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void close_descriptor(int fd) {
  ::close(fd);
}

}  // namespace quarrix
