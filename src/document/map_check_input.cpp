#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "document/map_check_parts.h"

namespace quarrix {

namespace check_detail {

namespace {

class FileSource : public Source {
 public:
  explicit FileSource(RecordFile& file) : file_(file) {}
  std::int64_t size() override {
    struct stat st {};
    if (!file_.usable()) {
      error_ = EBADF;
      return -1;
    }
    if (::fstat(file_.fd(), &st) != 0) {
      error_ = errno;
      return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
  }
  std::size_t read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) override {
    const std::size_t n = file_.read_at(offset + 1, buffer, count);
    error_ = file_.last_error();
    return n;
  }
  int error() const override { return error_; }

 private:
  RecordFile& file_;
  int error_ = 0;
};

class BytesSource : public Source {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at >= bytes_.size())
      return 0;
    const std::size_t n = std::min(count, bytes_.size() - at);
    std::memcpy(buffer, bytes_.data() + at, n);
    return n;
  }
  int error() const override { return 0; }

 private:
  std::string_view bytes_;
};

// Reads the file front to back in large blocks and hands out the few bytes of one

}  // namespace

MapCheck check_source(Source& source, const std::array<std::uint8_t, k_header_size>* true_header) {
  MapCheck failed;
  const std::int64_t size = source.size();
  if (size < 0) {
    failed.read_error = source.error() != 0 ? source.error() : EIO;
    return failed;
  }
  Reader reader(source, size, true_header);
  Check check(reader, size);
  if (!check.run()) {
    failed.read_error = reader.error();
    return failed;
  }
  return std::move(check).result();
}

}  // namespace check_detail

using check_detail::BytesSource;
using check_detail::FileSource;

bool map_limits(std::int64_t version, MapLimits& limits) {
  if (version == 7) {
    limits = {1024, 8192, 4096};
    return true;
  }
  if (version == 8 || version == 9) {
    limits = {4096, 16384, 16384};
    return true;
  }
  return false;
}

MapCheck check_map(RecordFile& file, const std::array<std::uint8_t, 22>* true_header) {
  FileSource source(file);
  return check_detail::check_source(source, true_header);
}

MapCheck check_map_bytes(std::string_view bytes) {
  BytesSource source(bytes);
  return check_detail::check_source(source, nullptr);
}

MapCheck check_map_file(const std::string& path) {
  // Not blocking: a name that leads to a pipe or a device must not hang the check.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    MapCheck failed;
    failed.read_error = errno;
    return failed;
  }
  RecordFile file(fd);
  MapCheck failed;
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    failed.read_error = errno;
  else if (!S_ISREG(st.st_mode))
    failed.read_error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (failed.read_error != 0)
    return failed;
  return check_map(file);
}

}  // namespace quarrix
