#include "document/map_document.h"

#include <unistd.h>

#include <utility>

namespace quarrix {

// Placeholder until the record operations land.
RecordFile::RecordFile(RecordFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)), unusable_(o.unusable_) {}
RecordFile& RecordFile::operator=(RecordFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = std::exchange(o.fd_, -1);
    unusable_ = o.unusable_;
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
}
std::size_t RecordFile::read_at(std::int64_t, void*, std::size_t) {
  return 0;
}
std::size_t RecordFile::write_at(std::int64_t, const void*, std::size_t) {
  return 0;
}
std::int64_t object_position(const MapHeader&, int, int) {
  return 0;
}
std::int32_t read_field_value(RecordFile&, std::int64_t, int& width, bool) {
  width = -1;
  return 0;
}
void write_field_value(RecordFile&, std::int64_t, int& width, std::int64_t) {
  width = -1;
}
void read_map_header(RecordFile&, MapHeader&) {}
void read_object(RecordFile&, const MapHeader&, int, int, ObjectFields&) {}
void write_object(RecordFile&, const MapHeader&, int, int, const ObjectFields&) {}
bool copy_file_blocks(RecordFile&, RecordFile&) {
  return false;
}
MapDocument::~MapDocument() = default;
void MapDocument::open_map(const std::string&) {
  throw IoError("not built", 0);
}
void MapDocument::make_working_copy() {}
void MapDocument::close_map() {}
std::string MapDocument::save_as(const std::string&) {
  return "not built";
}

}  // namespace quarrix
