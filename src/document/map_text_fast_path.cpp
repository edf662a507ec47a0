#include <bit>
#include <cstring>

#include "document/map_text.h"
#include "document/map_text_parts.h"
#include "document/map_text_reader.h"

namespace quarrix::map_text {

namespace {

// How many decimal digits `p` begins with, counting up to 8 (9 meaning more); 16 bytes
// may be read.
std::size_t leading_digits(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    // Each byte of x is its digit's value when it is a digit. Adding 0x76 sets a byte's
    // high bit from 10 up; a carry out of a byte that is no digit only reaches bytes
    // after it, so the first flagged byte is the first that is no digit.
    const std::uint64_t x = v ^ 0x3030303030303030ULL;
    const std::uint64_t flagged = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    if (flagged != 0)
      return static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
    return static_cast<unsigned>(p[8] - '0') < 10 ? 9 : 8;
  } else {
    std::size_t n = 0;
    while (n < 9 && static_cast<unsigned>(p[n] - '0') < 10)
      ++n;
    return n;
  }
}

// The value of the `count` (1 to 8) digits at `p`, 8 bytes may be read.
std::uint64_t eight_digits(const char* p, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    // Shifted up, the digits are led by zero bytes, which count as zeros.
    v = (v & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - count));
    // Pairs, then fours, then all eight: each step is the earlier part times 10, 100 or
    // 10000 plus the later part, taken with one multiplication.
    v = ((v * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FFULL;
    v = ((v * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFFULL;
    return (v * (10000 * 4294967296ULL + 1)) >> 32;
  } else {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
      n = n * 10 + static_cast<std::uint64_t>(p[i] - '0');
    return n;
  }
}

const ShortWord k_sector_word = ShortWord::of("sector[");
const ShortWord k_sprite_word = ShortWord::of("sprite[");
const ShortWord k_wall_word = ShortWord::of("wall[");

bool is_digit(char c) {
  return static_cast<unsigned>(c - '0') < 10;
}

// An object's name as a dump writes it ("sector[12]."): its type number, its number,
// and where the name ends (nullptr when `p` starts no such name).
struct DumpName {
  int type = 0;
  std::int64_t index = 0;
  const char* end = nullptr;
};

DumpName dump_name_at(const char* p) {
  DumpName name;
  if (k_sector_word.starts(p)) {
    name.type = type_number(ObjectType::sector);
    p += 7;
  } else if (k_sprite_word.starts(p)) {
    name.type = type_number(ObjectType::sprite);
    p += 7;
  } else if (k_wall_word.starts(p)) {
    name.type = type_number(ObjectType::wall);
    p += 5;
  } else {
    return name;
  }
  const char* digits = p;
  while (is_digit(*p) && p - digits < 6)
    name.index = name.index * 10 + (*p++ - '0');
  if (p == digits || name.index >= k_max_objects || p[0] != ']' || p[1] != '.')
    return name;
  name.end = p + 2;
  return name;
}

// The number a dump writes at `p` and the line end after it: where the next line starts,
// nullptr when the rest of the line is not that.
const char* dump_number_at(const char* p, std::int64_t& number) {
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  number = 0;
  const std::size_t count = leading_digits(p);
  if (count - 1 < 8) {
    number = static_cast<std::int64_t>(eight_digits(p, count));
    p += count;
  } else if (count == 9) {
    for (const char* digits = p; is_digit(*p) && p - digits < 11;)
      number = number * 10 + (*p++ - '0');
  }
  if (count == 0 || (*p != '\n' && (p[0] != '\r' || p[1] != '\n')))
    return nullptr;
  p += *p == '\r' ? 2 : 1;
  const std::int64_t sign = -static_cast<std::int64_t>(negative);  // 0 or all ones
  number = (number ^ sign) - sign;
  return p;
}

// The object of the latest line taken the fast path: its name as written, its type and
// number, the field expected next, and where its record and its marks are (none until
// the object has room in its table).
class DumpCursor {
 public:
  DumpCursor(std::array<ObjectTable, 4>& tables,
             const std::array<const TextLayout*, 4>& layouts,
             const QuickName& at)
      : tables_(tables), layouts_(layouts), at_(at) {
    if (at_.type != 0) {
      layout_ = layouts_[static_cast<std::size_t>(at_.type)];
      find_record();
    }
  }

  // Takes the line at `p`, numbered `line` + 1; returns the start of the next line, or
  // nullptr when the general way is to take this one.
  const char* take(const char* p, std::int64_t line) {
    if (at_.type != 0 && at_.name.starts(p))
      p += at_.name.size;
    else if ((p = enter(p)) == nullptr)
      return nullptr;
    if (at_.next_field > layout_->fields)
      return nullptr;
    const TextField& f = layout_->field[static_cast<std::size_t>(at_.next_field)];
    if (!f.prefix_word.starts(p))
      return nullptr;
    std::int64_t number = 0;
    p = dump_number_at(p + f.prefix_size, number);
    if (p == nullptr || !store(f, number, line))
      return nullptr;
    ++at_.next_field;
    return p;
  }
  const QuickName& at() const { return at_; }

 private:
  // Moves on to the object named at `p`; returns where its name ends, or nullptr.
  const char* enter(const char* p) {
    const DumpName name = dump_name_at(p);
    if (name.end == nullptr)
      return nullptr;
    at_.type = name.type;
    at_.index = name.index;
    at_.next_field = 1;
    at_.name = ShortWord::of(std::string_view(p, static_cast<std::size_t>(name.end - p)));
    layout_ = layouts_[static_cast<std::size_t>(name.type)];
    record_ = nullptr;
    given_ = nullptr;
    find_record();
    return name.end;
  }
  ObjectTable& table() { return tables_[static_cast<std::size_t>(at_.type)]; }
  void find_record() {
    ObjectTable& t = table();
    const auto i = static_cast<std::size_t>(at_.index) - t.base;
    if (i >= t.objects())  // wraps below base
      return;
    record_ = t.bytes.data() + i * layout_->record_size;
    given_ = &t.given[i];
  }
  // The value of field `f` stored when it fits and is not given yet.
  bool store(const TextField& f, std::int64_t number, std::int64_t line) {
    if (static_cast<std::uint64_t>(number - f.low) > f.span ||
        (given_ != nullptr && (*given_ & f.bit) != 0))
      return false;
    ObjectTable& t = table();
    if (record_ == nullptr) {
      if (!t.hold(static_cast<std::size_t>(at_.index)))
        return false;
      find_record();
    }
    if (*given_ == 0)
      t.first_line[static_cast<std::size_t>(at_.index) - t.base] = line + 1;
    *given_ |= f.bit;
    store_value(record_ + f.offset, f.width, number);
    return true;
  }

  std::array<ObjectTable, 4>& tables_;
  const std::array<const TextLayout*, 4>& layouts_;
  QuickName at_;
  const TextLayout* layout_ = nullptr;
  std::uint8_t* record_ = nullptr;
  std::uint32_t* given_ = nullptr;
};

}  // namespace

const char* TextReader::take_dump_lines(const char* p, const char* const stop) {
  DumpCursor cursor(tables_, layouts_, quick_);
  std::int64_t line = line_;
  for (; p < stop; ++line) {
    const char* const next = cursor.take(p, line);
    if (next == nullptr)
      break;
    p = next;
  }
  const QuickName& at = cursor.at();
  if (line > line_) {
    last_type_ = at.type;
    last_index_ = at.index;
    last_field_ = at.next_field - 1;
  }
  quick_ = at;
  line_ = line;
  return p;
}

}  // namespace quarrix::map_text
