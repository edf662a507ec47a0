/*
 * Keeps pieces of the working copy in memory, so that reading and writing many objects takes few
 * file calls. held_block loads a piece when it is first needed; read_held and write_held copy
 * through the pieces, and write_held_blocks brings the changed ranges to the file. Above them sits
 * one remembered object, which settle_object must write out before another takes its place. A
 * failure leaves the working copy marked unusable, and object_done is where that is acted on.
 */
#include <algorithm>
#include <cstring>
#include <optional>

#include "document/map_document.h"
#include "platform/file_system.h"

namespace quarrix {

namespace {

// The working copy is held in pieces of this size: a run over the largest map reads it
// in a few dozen calls and writes it back in as many.
constexpr std::size_t k_block_size = 64 * 1024;
// Pieces that were only read are let go when more than this is held.
constexpr std::size_t k_held_memory = 2 * 1024 * 1024;

struct Place {
  std::size_t number;  // of the piece
  std::size_t offset;  // in it
};

// Positions count from 1: 65536 is the last byte of piece 0, and 65537 is offset 0 of piece 1.
Place place_of(std::int64_t position) {
  const auto at = static_cast<std::size_t>(position - 1);
  return {at / k_block_size, at % k_block_size};
}

}  // namespace

// The pointer holds only until the next call, which may drop the pieces. Null means the working
// copy cannot be used.
MapDocument::HeldBlock* MapDocument::held_block(std::size_t number) {
  if (number < held_blocks_.size() && held_blocks_[number])
    return held_blocks_[number].get();
  // With 32 pieces held, the next new one first empties the store. Changed pieces must reach the
  // file before that; if writing fails they stay, and the test below returns null.
  if (held_numbers_.size() * k_block_size >= k_held_memory && write_held_blocks())
    drop_held_blocks();
  if (!working_copy_.usable())
    return nullptr;
  auto block = std::make_unique<HeldBlock>();
  block->bytes.resize(k_block_size);
  const std::size_t got = working_copy_.read_at(
      static_cast<std::int64_t>(number * k_block_size) + 1, block->bytes.data(), k_block_size);
  if (working_copy_.last_error() != 0) {
    working_copy_.mark_unusable();
    return nullptr;
  }
  // The piece at the end of the file is shorter, or empty beyond it. Its size is how read_held and
  // write_held notice the end.
  block->bytes.resize(got);
  if (number >= held_blocks_.size())
    held_blocks_.resize(number + 1);
  held_blocks_[number] = std::move(block);
  // Entered once per loaded piece, so each number listed has a piece behind it; write_held_blocks
  // relies on that.
  held_numbers_.push_back(number);
  return held_blocks_[number].get();
}

// A record may cross pieces: with 10 bytes left in one, a 40-byte sector is copied as 10 and 30.
// On false, part of `out` may be filled already.
bool MapDocument::read_held(std::int64_t position, unsigned char* out, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const Place p = place_of(position + static_cast<std::int64_t>(done));
    const HeldBlock* block = held_block(p.number);
    if (block == nullptr || p.offset >= block->bytes.size())
      return false;
    const std::size_t n = std::min(size - done, block->bytes.size() - p.offset);
    std::memcpy(out + done, block->bytes.data() + p.offset, n);
    done += n;
  }
  return true;
}

// Changes bytes that exist and cannot lengthen the file. On false, an earlier piece may have taken
// its part.
bool MapDocument::write_held(std::int64_t position, const unsigned char* in, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const Place p = place_of(position + static_cast<std::int64_t>(done));
    HeldBlock* block = held_block(p.number);
    if (block == nullptr || p.offset >= block->bytes.size())
      return false;
    const std::size_t n = std::min(size - done, block->bytes.size() - p.offset);
    std::memcpy(block->bytes.data() + p.offset, in + done, n);
    // Equal bounds mean unchanged. Otherwise one range spans all changes: 100-140 and 1000-1040
    // become 100-1040, and the bytes between are written as they are held.
    if (block->changed_from == block->changed_to) {
      block->changed_from = p.offset;
      block->changed_to = p.offset + n;
    } else {
      block->changed_from = std::min(block->changed_from, p.offset);
      block->changed_to = std::max(block->changed_to, p.offset + n);
    }
    done += n;
  }
  return true;
}

void MapDocument::read_held_object(ObjectType type, int n, ObjectFields& fields) {
  // The object waiting to be written may be the very one read here, and it is replaced below.
  settle_object();
  std::array<unsigned char, 44> record{};
  const auto size = static_cast<std::size_t>(record_size(type));
  if (!working_copy_.usable() ||
      !read_held(object_position(map_header, type, n), record.data(), size) ||
      !decode_record(type, record.data(), size, fields)) {
    working_copy_.mark_unusable();
    forget_object();
    return;
  }
  last_object_ = RememberedObject{true, false, type, n, fields};
}

void MapDocument::settle_object() {
  RememberedObject& last = last_object_;
  if (!last.unwritten)
    return;
  // Cleared before the write, so a failed one is not repeated by the next call.
  last.unwritten = false;
  if (!hold_writes_) {
    quarrix::write_object(working_copy_, map_header, last.type, last.n, last.fields);
  } else {
    std::array<unsigned char, 44> record{};
    const std::size_t length = encode_record(last.type, last.fields, record.data());
    // The fields before one that does not fit its width are still written.
    const bool whole = length == static_cast<std::size_t>(record_size(last.type));
    // write_held stands first so that it runs for a record cut short, too.
    if (!write_held(object_position(map_header, last.type, last.n), record.data(), length) ||
        !whole)
      working_copy_.mark_unusable();
    // Counts bytes handed in, so an object written twice counts twice.
    held_changed_ += length;
    if (held_changed_ >= held_bound_)
      write_held_blocks();
  }
  if (!working_copy_.usable())
    forget_object();
}

void MapDocument::object_done() {
  settle_object();
  end_if_unusable();
}

// The pieces stay held and readable afterwards; only their changed ranges are emptied.
bool MapDocument::write_held_blocks() {
  held_changed_ = 0;
  // A write beyond the file-size limit fails as any other does.
  std::optional<FileSizeSignalGuard> size_guard;
  // In the order of the file, so that the disk sees one pass.
  std::sort(held_numbers_.begin(), held_numbers_.end());
  for (const std::size_t number : held_numbers_) {
    HeldBlock& block = *held_blocks_[number];
    if (block.changed_from == block.changed_to)
      continue;
    // Set up at the first piece to write and kept to the end of the function.
    if (!size_guard)
      size_guard.emplace();
    const std::size_t length = block.changed_to - block.changed_from;
    const auto position = static_cast<std::int64_t>(number * k_block_size + block.changed_from) + 1;
    // A short write counts as a failure. This piece and those after it keep their ranges.
    if (working_copy_.write_at(position, block.bytes.data() + block.changed_from, length) !=
        length) {
      working_copy_.mark_unusable();
      return false;
    }
    block.changed_from = block.changed_to = 0;
  }
  return working_copy_.usable();
}

// Changes not yet written are lost, so write_held_blocks has to succeed first where they matter.
void MapDocument::drop_held_blocks() {
  for (const std::size_t number : held_numbers_)
    held_blocks_[number].reset();
  held_numbers_.clear();
  held_changed_ = 0;
}

}  // namespace quarrix
