/*
 * Supplies the buffering, naming and field tables that reading and writing map text rest on.
 * BufferedReader pulls blocks from a ByteSource, walk_map cuts header values and records from
 * them, and read_map_records gathers those in memory. In the other direction TextOut collects text
 * for a TextSink, which gets the last of it only when flush is called. text_layout turns the field
 * catalogue into tables built once and shared, also by the threads that read parts of a text.
 */
#include "document/map_text_parts.h"

#include <algorithm>
#include <cassert>

namespace quarrix {

std::size_t StringSource::read(char* buffer, std::size_t count) {
  const std::size_t n = std::min(count, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  // Only bytes_ shrinks; whole_ stays as it was, so read_at offsets do not shift with reading.
  bytes_.remove_prefix(n);
  return n;
}

std::size_t ByteSource::read_at(char*, std::size_t, std::uint64_t) {
  return 0;
}

std::size_t StringSource::read_at(char* buffer, std::size_t count, std::uint64_t offset) {
  if (offset >= whole_.size())
    return 0;
  const std::size_t n = std::min<std::size_t>(count, whole_.size() - offset);
  std::memcpy(buffer, whole_.data() + offset, n);
  return n;
}

namespace map_text {

bool BufferedReader::fill() {
  if (at_end_)
    return false;
  begin_ = 0;
  end_ = source_.read(buffer_.get(), k_buffer_size);
  at_end_ = end_ == 0;
  return !at_end_;
}

// Moves the unread bytes to the front, so a pointer from an earlier next() no longer holds its
// bytes. With begin_ 131060 and end_ 131072, 12 bytes move and up to 131060 more are read after
// them.
bool BufferedReader::refill(std::size_t count) {
  std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  // A source may give less than asked before its end, so only a read of 0 ends the loop early.
  while (end_ < count && !at_end_) {
    const std::size_t got = source_.read(buffer_.get() + end_, k_buffer_size - end_);
    at_end_ = got == 0;
    end_ += got;
  }
  return end_ >= count;
}

std::size_t BufferedReader::take(char* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (begin_ == end_ && !fill())
      break;
    const std::size_t n = std::min(count - done, end_ - begin_);
    std::memcpy(out + done, buffer_.get() + begin_, n);
    begin_ += n;
    done += n;
  }
  return done;
}

void TextOut::put(std::string_view text) {
  while (!text.empty()) {
    // A buffer that is exactly full waits here until more text comes.
    if (used_ == k_size)
      flush();
    const std::size_t n = std::min(text.size(), k_size - used_);
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void TextOut::flush() {
  if (used_ > 0)
    sink_.write(buffer_.get(), used_);
  used_ = 0;
}

char* put_hex(char* out, const std::uint8_t* bytes, std::size_t count) {
  static constexpr char k_digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < count; ++i) {
    *out++ = k_digits[bytes[i] >> 4];
    *out++ = k_digits[bytes[i] & 15];
  }
  return out;
}

std::string object_name(ObjectType type, std::int64_t n) {
  char digits[24];
  const char* end = put_decimal(digits, n);
  return std::string(type_name_lower(type)) + "[" +
         std::string(static_cast<const char*>(digits), end) + "]";
}

std::string ends_in(std::string_view what) {
  return "the map ends early, in " + std::string(what);
}

std::string first_value_missing(ObjectType type, std::size_t n, std::size_t whole_bytes) {
  int field = 1;
  // A field counts as held only when its last byte is. With widths 2, 2 and 4 in order, 5 bytes
  // hold two fields and the third is named. whole_bytes must be less than a full record, or no
  // field stops the loop.
  while (static_cast<std::size_t>(field_offset(type, field) + field_width(type, field)) <=
         whole_bytes)
    ++field;
  return object_name(type, static_cast<std::int64_t>(n)) + "." +
         std::string(field_name(type, field));
}

MapRecords read_map_records(BufferedReader& in) {
  struct Keep {
    MapRecords& r;
    void entry(int entry, std::int64_t value) {
      r.header[static_cast<std::size_t>(entry)] = value;
      // Entries 7 to 9 are the object counts of types 1 to 3; room for all their records is made
      // before the first arrives.
      if (entry >= 7)
        r.records[static_cast<std::size_t>(entry - 6)].reserve(
            static_cast<std::size_t>(value) *
            static_cast<std::size_t>(record_size(static_cast<ObjectType>(entry - 6))));
    }
    void record(ObjectType type, std::int64_t, const std::uint8_t* bytes) {
      auto& block = r.records[static_cast<std::size_t>(type_number(type))];
      block.insert(block.end(), bytes, bytes + text_layout(type).record_size);
    }
    void partial(ObjectType, std::int64_t, const std::uint8_t*, std::size_t) {}
  };
  MapRecords r;
  Keep keep{r};
  r.problem = walk_map(in, keep);
  return r;
}

const TextLayout& text_layout(ObjectType type) {
  static const auto make = [](ObjectType t) {
    TextLayout layout;
    layout.fields = field_count(t);
    layout.record_size = static_cast<std::size_t>(record_size(t));
    for (int k = 1; k <= layout.fields; ++k) {
      TextField& f = layout.field[static_cast<std::size_t>(k)];
      const FieldInfo& info = field_info(t, k);
      f.name = info.name;
      f.offset = field_offset(t, k);
      f.width = info.width;
      f.is_signed = info.is_signed;
      const std::int64_t span = std::int64_t{1} << (8 * info.width);
      f.low = info.is_signed ? -span / 2 : 0;
      f.high = info.is_signed ? span / 2 - 1 : span - 1;
      // Lets one unsigned comparison check both bounds: for low 0 and high 65535, -1 - low wraps
      // to a huge number above span.
      f.span = static_cast<std::uint64_t>(f.high - f.low);
      f.bit = std::uint32_t{1} << (k - 1);
      const std::string prefix = std::string(info.name) + " = ";
      assert(prefix.size() <= f.prefix.size());
      f.prefix_size = prefix.size();
      f.prefix_word = ShortWord::of(prefix);
      std::memcpy(f.prefix.data(), prefix.data(), std::min(prefix.size(), f.prefix.size()));
    }
    return layout;
  };
  static const std::array<TextLayout, 3> all = {make(ObjectType::sector), make(ObjectType::wall),
                                                make(ObjectType::sprite)};
  return all[static_cast<std::size_t>(type_number(type) - 1)];
}

}  // namespace map_text
}  // namespace quarrix
