#include <errno.h>
#include <unistd.h>

#include <utility>

#include "document/map_document.h"

namespace quarrix {

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      unusable_(std::exchange(other.unusable_, false)),
      last_error_(std::exchange(other.last_error_, 0)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    unusable_ = std::exchange(other.unusable_, false);
    last_error_ = std::exchange(other.last_error_, 0);
  }
  return *this;
}

RecordFile::~RecordFile() {
  close();
}

void RecordFile::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  unusable_ = false;
  last_error_ = 0;
}

std::size_t RecordFile::read_at(std::int64_t position, void* buffer, std::size_t count) {
  last_error_ = 0;
  if (!usable() || position < 1) {
    last_error_ = EBADF;
    return 0;
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, bytes + done, count - done,
                              static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      last_error_ = errno;
      break;
    }
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t RecordFile::write_at(std::int64_t position, const void* buffer, std::size_t count) {
  last_error_ = 0;
  if (!usable() || position < 1) {
    last_error_ = EBADF;
    return 0;
  }
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, bytes + done, count - done,
                               static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      last_error_ = errno;
      break;
    }
    if (n == 0) {
      last_error_ = EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace quarrix
