#pragma once

// What the map text writer, reader and difference share: buffered reading and writing,
// the record area of a map read into memory, and field values taken from record bytes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/field_catalogue.h"
#include "document/map_text.h"

namespace quarrix::map_text {

inline constexpr std::size_t k_buffer_size = 1 << 17;

inline constexpr char k_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A source read through a buffer: whole pieces of a given size, fewer only at the end.
class BufferedReader {
 public:
  explicit BufferedReader(ByteSource& source)
      : source_(source), buffer_(std::make_unique<char[]>(k_buffer_size)) {}

  // Copies up to `count` bytes to `out`; fewer than asked only at the end.
  std::size_t take(char* out, std::size_t count);
  // The next `count` (at most k_buffer_size) bytes, passed over; nullptr when fewer are
  // left, which `rest` then shows.
  const std::uint8_t* next(std::size_t count) {
    if (end_ - begin_ < count && !refill(count))
      return nullptr;
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer_.get() + begin_);
    begin_ += count;
    return p;
  }
  std::basic_string_view<std::uint8_t> rest() const {
    return {reinterpret_cast<const std::uint8_t*>(buffer_.get() + begin_), end_ - begin_};
  }

 private:
  bool fill();
  bool refill(std::size_t count);

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

// Text gathered in a buffer and handed to a sink in large pieces.
class TextOut {
 public:
  explicit TextOut(TextSink& sink) : sink_(sink), buffer_(std::make_unique<char[]>(k_size)) {}

  // Room for at least `count` (at most k_line_room) bytes at the returned place; the
  // caller writes there and hands back its end with `commit`.
  char* room(std::size_t count) {
    if (k_size - used_ < count)
      flush();
    return buffer_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  void put(std::string_view text);
  void flush();

  static constexpr std::size_t k_line_room = 4096;

 private:
  static constexpr std::size_t k_size = k_buffer_size;
  TextSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// Writes the decimal digits of `value` (with "-" when negative) at `out`; returns the end.
inline char* put_decimal(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = ~magnitude + 1;
  }
  int count = 1;
  for (std::uint64_t bound = 10; count < 20 && magnitude >= bound; bound *= 10)
    ++count;
  char* const end = out + count;
  char* p = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    p -= 2;
    std::memcpy(p, k_digit_pairs + pair, 2);
  }
  if (magnitude >= 10) {
    p -= 2;
    std::memcpy(p, k_digit_pairs + static_cast<std::size_t>(magnitude) * 2, 2);
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  return end;
}

inline char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Two lower-case hex digits per byte.
char* put_hex(char* out, const std::uint8_t* bytes, std::size_t count);

// A little-endian value of 1, 2 or 4 bytes, read as signed or unsigned.
inline std::int64_t value_at(const std::uint8_t* p, int width, bool is_signed) {
  switch (width) {
    case 1:
      return is_signed ? static_cast<std::int8_t>(p[0]) : p[0];
    case 2: {
      const auto v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
      return is_signed ? static_cast<std::int16_t>(v) : v;
    }
    default: {
      const std::uint32_t v =
          p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
      return is_signed ? static_cast<std::int32_t>(v) : static_cast<std::int64_t>(v);
    }
  }
}

inline void store_value(std::uint8_t* p, int width, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  switch (width) {
    case 1:
      p[0] = static_cast<std::uint8_t>(v);
      break;
    case 2:
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      break;
    default:
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      p[3] = static_cast<std::uint8_t>(v >> 24);
      break;
  }
}

// Up to 16 bytes compared in two words, whatever follows them.
struct ShortWord {
  std::uint64_t word[2] = {};
  std::uint64_t mask[2] = {};
  std::size_t size = 0;

  static ShortWord of(std::string_view text) {
    ShortWord w;
    w.size = std::min<std::size_t>(text.size(), 16);
    char bytes[16] = {};
    char ones[16] = {};
    std::memcpy(bytes, text.data(), w.size);
    std::memset(ones, 0xFF, w.size);
    std::memcpy(w.word, bytes, 16);
    std::memcpy(w.mask, ones, 16);
    return w;
  }
  // `p` must have 16 bytes to read.
  bool starts(const char* p) const {
    std::uint64_t v[2];
    std::memcpy(v, p, 16);
    return (((v[0] ^ word[0]) & mask[0]) | ((v[1] ^ word[1]) & mask[1])) == 0;
  }
};

// A field of the catalogue as the text needs it, made once per type.
struct TextField {
  std::string_view name;
  int offset = 0;
  int width = 0;
  bool is_signed = false;
  std::int64_t low = 0, high = 0;  // the values the field holds
  std::uint64_t span = 0;          // high - low
  std::uint32_t bit = 0;           // the field's mark among its object's fields
  // The name and " = ", padded so that it can be copied in one piece of 16 bytes.
  std::array<char, 16> prefix{};
  std::size_t prefix_size = 0;
  ShortWord prefix_word;
};

struct TextLayout {
  int fields = 0;
  std::size_t record_size = 0;
  std::array<TextField, k_max_fields + 1> field;  // 1..fields
};

const TextLayout& text_layout(ObjectType type);

inline std::int64_t field_value(const TextField& f, const std::uint8_t* record) {
  return value_at(record + f.offset, f.width, f.is_signed);
}

// "sector", "wall", "sprite" followed by "[n]".
std::string object_name(ObjectType type, std::int64_t n);

std::string ends_in(std::string_view what);
// The first value of the given whole bytes of a record that the map does not hold.
std::string first_value_missing(ObjectType type, std::size_t n, std::size_t whole_bytes);

// Reads a map in file order up to the end of its sprites and hands each part to `visit`:
//   visit.entry(entry, value)            the header entries 1 to 9, in file order
//   visit.record(type, n, bytes)         every whole record
//   visit.partial(type, n, bytes, size)  the bytes of the record the map ends inside
// Returns "" when the map is whole (the reader is then at the first byte after the
// sprites), or why it stopped: it ends early, or its version is not 7, 8 or 9.
template <class Visitor>
std::string walk_map(BufferedReader& in, Visitor& visit) {
  std::array<std::int64_t, 10> header{};
  for (int entry = 1; entry <= k_header_entries; ++entry) {
    const HeaderEntryInfo& info = header_info(entry);
    const std::uint8_t* bytes = in.next(static_cast<std::size_t>(info.width));
    if (bytes == nullptr)
      return ends_in(info.name);
    const std::int64_t value = value_at(bytes, info.width, info.is_signed);
    header[static_cast<std::size_t>(entry)] = value;
    if (entry == 1 && !known_map_version(value))
      return "map version " + std::to_string(value) + " is not 7, 8 or 9";
    visit.entry(entry, value);
    if (entry < 7)
      continue;
    const auto type = static_cast<ObjectType>(entry - 6);  // the records after each count
    const std::size_t size = static_cast<std::size_t>(record_size(type));
    for (std::int64_t n = 0; n < value; ++n) {
      const std::uint8_t* record = in.next(size);
      if (record == nullptr) {
        const auto rest = in.rest();
        visit.partial(type, n, rest.data(), rest.size());
        return ends_in(first_value_missing(type, static_cast<std::size_t>(n), rest.size()));
      }
      visit.record(type, n, record);
    }
  }
  return "";
}

// The record area of a map in memory: the header entries 1 to 9 and the records.
struct MapRecords {
  std::array<std::int64_t, 10> header{};             // entries 1..9
  std::array<std::vector<std::uint8_t>, 4> records;  // [type_number]: bytes of the records
  std::string problem;                               // "" when whole, otherwise why it stopped
};

// Reads the header and the records; the reader is left at the first byte after the
// sprites.
MapRecords read_map_records(BufferedReader& in);

}  // namespace quarrix::map_text
