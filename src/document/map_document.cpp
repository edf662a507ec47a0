/*
 * Opens a map for reading, and reads and writes single objects in its working copy through a small
 * cache. The object last read or written stays decoded in last_object_; while writes are held,
 * changed objects gather in memory and reach the file together. Reads that go straight to the file
 * therefore write out what is held first. A failed access marks the working copy unusable, and
 * callers find out by testing usable(). Closing drops the caches, history and working copy, and
 * keeps or removes the journal.
 */
#include "document/map_document.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "document/tag_index.h"
#include "platform/file_system.h"
#include "platform/private_file.h"

namespace quarrix {

namespace {

[[noreturn]] void refuse_kind(const std::string& path, FileKind kind) {
  switch (kind) {
    case FileKind::directory:
      throw IoError("not a map file: " + path + " is a directory", EISDIR);
    case FileKind::pipe:
      throw IoError("not a map file: " + path + " is a pipe", ENODEV);
    case FileKind::socket:
      throw IoError("not a map file: " + path + " is a socket", ENODEV);
    case FileKind::device:
      throw IoError("not a map file: " + path + " is a device", ENODEV);
    // Both leave the switch for the throw below it, so no path returns, as [[noreturn]] requires.
    case FileKind::regular:
    case FileKind::other:
      break;
  }
  throw IoError("not a map file: " + path + " is not a regular file", ENODEV);
}

}  // namespace

// The default fate applies here: unsaved changes of a map still open are not kept for recovery.
MapDocument::~MapDocument() {
  close_map();
}

void MapDocument::open_map(const std::string& path) {
  const std::string absolute = absolute_path(path);
  const ReadOnlyFile opened = open_plain_file_to_read(absolute);
  if (opened.error != 0)
    throw IoError("cannot open " + absolute + ": " + std::strerror(opened.error), opened.error);
  // No error and yet no descriptor: the path was reached but its kind was refused.
  if (opened.fd < 0)
    refuse_kind(absolute, opened.kind);
  RecordFile file(opened.fd);

  // Only now, with the new file open, is the previous map given up; a throw above leaves it as it
  // was.
  close_map();
  map_file_ = std::move(file);
  map_path = absolute;
  map_size_ = opened.size;
  std::array<unsigned char, 4> version{};
  stored_version_.reset();
  if (map_file_.read_at(1, version.data(), version.size()) == version.size())
    stored_version_ = static_cast<std::uint32_t>(version[0] | version[1] << 8 | version[2] << 16 |
                                                 static_cast<std::uint32_t>(version[3]) << 24);
  // Entries from the one that cannot be read on stay 0: a count kept from the map
  // before would show objects this map does not have.
  map_header = MapHeader{};
  read_map_header(map_file_, map_header);
}

int MapDocument::fields_present(ObjectType type, int n) const {
  const int count = field_count(type);
  // Only the objects the header counts can be cut off; another number is no object.
  if (map_size_ < 0 || n < 0 || n >= object_count(map_header, type))
    return count;
  // Positions count from 1: an object at 101 in a map of 105 bytes has 105 - 100 = 5 left, so a
  // two-byte field at offset 4 is not counted. Zero or less gives no fields.
  const std::int64_t available = map_size_ - (object_position(map_header, type, n) - 1);
  if (available >= record_size(type))
    return count;
  int present = 0;
  while (present < count &&
         field_offset(type, present + 1) + field_width(type, present + 1) <= available)
    ++present;
  return present;
}

int MapDocument::objects_cut_off(ObjectType type) const {
  const int count = object_count(map_header, type);
  if (map_size_ < 0 || count <= 0)
    return 0;
  const std::int64_t available = map_size_ - (object_position(map_header, type, 0) - 1);
  // The division drops a partial record, which so counts as cut: 100 bytes at 32 a record hold 3
  // whole objects, and of 10 counted 7 are cut off.
  const std::int64_t whole = available <= 0 ? 0 : available / record_size(type);
  return whole >= count ? 0 : count - static_cast<int>(whole);
}

void MapDocument::close_map(JournalFate fate) {
  map_file_.close();
  discard_working_copy(fate);
}

void MapDocument::read_object(ObjectType type, int n, ObjectFields& fields) {
  if (!working_copy_.usable())
    throw IoError("the working copy can no longer be read", 0);
  load_object(type, n, fields);
}

// The read itself can make the copy unusable without throwing, hence the second test after it.
void MapDocument::read_whole_object(ObjectType type, int n, ObjectFields& fields) {
  read_object(type, n, fields);
  if (!working_copy_.usable())
    throw IoError("an object could not be read from the working copy", 0);
}

void MapDocument::load_object(ObjectType type, int n, ObjectFields& fields) {
  if (const int present = fields_present(type, n); present < field_count(type)) {
    // The partial read goes to the file, so held changes must be there first. The cut object is
    // not remembered, as write_object takes a remembered object to be whole.
    write_held_object();
    forget_object();
    read_object_start(working_copy_, map_header, type, n, present, fields);
    return;
  }
  const RememberedObject& last = last_object_;
  // Without held writes the file is read again each time, so that a failure there still shows.
  if (hold_writes_ && last.valid && last.type == type && last.n == n && working_copy_.usable()) {
    const int count = field_count(type);
    std::copy(last.fields.begin(), last.fields.begin() + count, fields.begin());
    return;
  }
  if (hold_writes_) {
    read_held_object(type, n, fields);
    return;
  }
  write_held_object();
  quarrix::read_object(working_copy_, map_header, type, n, fields);
  if (working_copy_.usable())
    last_object_ = RememberedObject{true, false, type, n, fields};
  else
    forget_object();
}

void MapDocument::write_object(ObjectType type, int n, const ObjectFields& fields) {
  // The object last read or written was whole then; a run writes it at every hit.
  const bool known = last_object_.valid && last_object_.type == type && last_object_.n == n;
  if (!known && !object_complete(type, n)) {
    working_copy_.mark_unusable();
    forget_object();
    return;
  }
  if (type == ObjectType::sector)
    sector_written(n, fields);
  tag_index_.reset();
  // There is one decoded slot: a different unwritten object must be encoded into its block before
  // this one replaces it.
  if (last_object_.unwritten && (last_object_.type != type || last_object_.n != n))
    settle_object();
  if (hold_writes_) {
    // In place: a run comes here at every hit.
    RememberedObject& last = last_object_;
    last.valid = true;
    last.unwritten = true;
    last.type = type;
    last.n = n;
    last.fields = fields;  // all of them: a fixed size copies without a loop
    return;
  }
  quarrix::write_object(working_copy_, map_header, type, n, fields);
  if (working_copy_.usable())
    last_object_ = RememberedObject{true, false, type, n, fields};
  else
    forget_object();
}

void MapDocument::hold_writes(bool hold) {
  if (!hold) {
    // Blocks are written before they are dropped, and dropped because later writes go past them to
    // the file.
    write_held_object();
    drop_held_blocks();
  }
  hold_writes_ = hold;
}

void MapDocument::flush_writes() {
  write_held_object();
  end_if_unusable();
}

void MapDocument::end_after_failure() {
  if (failed_write_end_ && std::uncaught_exceptions() == 0)
    failed_write_end_();
}

bool MapDocument::write_held_object() {
  // Settling comes first, since it puts the last object into the blocks that are then written.
  settle_object();
  if (!write_held_blocks())
    forget_object();
  return working_copy_.usable();
}

// The caches are dropped only at this call, so a caller should not write through a reference kept
// from before later reads.
RecordFile& MapDocument::working_copy() {
  write_held_object();
  drop_held_blocks();
  forget_object();
  sector_walls_known_ = false;  // the caller may write sectors
  tag_index_.reset();
  return working_copy_;
}

void MapDocument::discard_working_copy(JournalFate fate) {
  forget_object();
  drop_held_blocks();
  sector_walls_known_ = false;
  tag_index_.reset();
  // Every change made, shown or not, goes into a journal that is kept.
  if (fate == JournalFate::keep_if_unsaved && has_unsaved_changes() && journal_.is_open() &&
      write_journal_records() && !journal_.failed()) {
    journal_.close();
  } else {
    journal_.remove();
  }
  history_ = ChangeHistory{};
  // Reset with the history: a count left from the old one would make the unsigned difference to
  // change_count() wrap round.
  journaled_changes_ = 0;
  step_open_ = false;
  identity_ = {};
  // Deletion needs the open descriptor as well as the path, so it precedes the close.
  if (working_copy_.is_open() && !working_copy_path_.empty())
    delete_if_still_ours(working_copy_.fd(), working_copy_path_);
  working_copy_.close();
  working_copy_path_.clear();
}

}  // namespace quarrix
