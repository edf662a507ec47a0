/*
 * Owns a file descriptor and reads or writes at positions that count from 1, which become offsets
 * from 0 for the platform calls. Each read or write first clears last_error_, so it describes the
 * latest call only; a refused call returns 0 with EBADF there.
 */
#include <errno.h>

#include <utility>

#include "document/map_document.h"
#include "platform/positioned_io.h"

namespace quarrix {

// The source is left with -1, so its destructor closes nothing.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      unusable_(std::exchange(other.unusable_, false)),
      last_error_(std::exchange(other.last_error_, 0)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // Releases the descriptor held so far before its number is overwritten.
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
    close_descriptor(fd_);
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
  return read_at_offset(fd_, position - 1, buffer, count, last_error_);
}

std::size_t RecordFile::write_at(std::int64_t position, const void* buffer, std::size_t count) {
  last_error_ = 0;
  if (!usable() || position < 1) {
    last_error_ = EBADF;
    return 0;
  }
  return write_at_offset(fd_, position - 1, buffer, count, last_error_);
}

}  // namespace quarrix
