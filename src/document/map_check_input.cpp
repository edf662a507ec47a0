/*
 * Supplies the bytes for a check, from an open file or from memory, behind one Source interface.
 * The public check functions each wrap their input in a source and hand it to check_source, which
 * asks for the size first, then runs the check through a Reader and returns either the sorted
 * result or a read error alone.
 */
#include <errno.h>

#include <cstring>

#include "document/map_check_parts.h"
#include "platform/file_system.h"

namespace quarrix {

namespace check_detail {

std::int64_t FileSource::size() {
  if (!file_.usable()) {
    error_ = EBADF;
    return -1;
  }
  const std::int64_t size = open_file_size(file_.fd());
  if (size < 0)
    error_ = errno;
  return size;
}

std::size_t FileSource::read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) {
  const std::size_t n = file_.read_at(offset + 1, buffer, count);
  error_ = file_.last_error();
  return n;
}

std::size_t BytesSource::read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) {
  const auto at = static_cast<std::size_t>(offset);
  // Must precede the subtraction below, which is unsigned and would wrap for an offset past the
  // end.
  if (at >= bytes_.size())
    return 0;
  const std::size_t n = std::min(count, bytes_.size() - at);
  std::memcpy(buffer, bytes_.data() + at, n);
  return n;
}

MapCheck check_source(Source& source, const std::array<std::uint8_t, k_header_size>* true_header) {
  MapCheck failed;
  const std::int64_t size = source.size();
  if (size < 0) {
    // read_error 0 means the check went through, so a failure without an error number is given as
    // EIO.
    failed.read_error = source.error() != 0 ? source.error() : EIO;
    return failed;
  }
  Reader reader(source, size, true_header);
  Check check(reader, size);
  // Problems found before the read failed are dropped with the Check, so a partial list is never
  // returned.
  if (!check.run()) {
    failed.read_error = reader.error();
    return failed;
  }
  return std::move(check).result();
}

}  // namespace check_detail

using check_detail::BytesSource;
using check_detail::FileSource;

// Leaves `limits` untouched when it returns false.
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
  const ReadOnlyFile opened = open_plain_file_to_read(path);
  if (opened.fd < 0) {
    MapCheck failed;
    failed.read_error = refusal_error(opened);
    return failed;
  }
  RecordFile file(opened.fd);
  return check_map(file);
}

}  // namespace quarrix
