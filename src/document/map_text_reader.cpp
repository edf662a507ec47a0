#include <algorithm>
#include <atomic>
#include <bit>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

#include "document/map_text.h"
#include "document/map_text_parts.h"

namespace quarrix {

namespace {

using namespace map_text;

// Object counts are two bytes in the map.
constexpr std::int64_t k_max_objects = 65535;
constexpr int k_header_values = 6;  // mapversion to cursectnum; the counts are not given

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

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) {
  // Appended piece by piece: GCC 12 -O3 takes "\"" + text for an overlapping copy.
  std::string text = "\"";
  text += s;
  text += '"';
  return text;
}

// An allocator whose elements start as they are, not zeroed: every value is written
// before it is read.
template <class T>
struct LeftAsIs : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = LeftAsIs<U>;
  };
  LeftAsIs() = default;
  template <class U>
  LeftAsIs(const LeftAsIs<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The objects of one type as they are given: their records (a field's bytes are
// written when it is given), which fields each has had, and the line each was first
// given on (set with its first field). Index i is object `base` + i.
struct ObjectTable {
  ObjectType type = ObjectType::sector;
  std::vector<std::uint8_t, LeftAsIs<std::uint8_t>> bytes;
  std::vector<std::uint32_t> given;
  std::vector<std::int64_t, LeftAsIs<std::int64_t>> first_line;
  // 0 for a whole text. A part of a text starts at the first object it gives and keeps
  // no room for those before it, so that its room is as small as the part.
  std::size_t base = 0;
  bool part = false;

  std::size_t objects() const { return given.size(); }
  // Room up to object `n`; false for an object before a part's first.
  bool hold(std::size_t n) {
    if (part && given.empty())
      base = n;
    if (n < base)
      return false;
    grow_to(n - base + 1);
    return true;
  }
  void grow_to(std::size_t n) {
    // Room from the start for a map at the version-8 limits, then for as many again, so
    // that one object more seldom moves them all; a part's room grows with it.
    if (n > given.capacity()) {
      const std::size_t room = std::min(std::max<std::size_t>(2 * n, part ? 1024 : 16384),
                                        static_cast<std::size_t>(k_max_objects));
      bytes.reserve(room * text_layout(type).record_size);
      given.reserve(room);
      first_line.reserve(room);
    }
    bytes.resize(n * text_layout(type).record_size);
    given.resize(n);
    first_line.resize(n);
  }
  std::uint32_t all_fields() const { return (std::uint32_t{1} << field_count(type)) - 1; }
};

struct Range {
  std::int64_t low, high;
};

Range field_range(int width, bool is_signed) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
  return is_signed ? Range{-span / 2, span / 2 - 1} : Range{0, span - 1};
}

constexpr std::size_t k_longest_line = k_map_text_line_limit + 1;  // and a carriage return
// Unless the text ends sooner, this much is in the buffer at the start of each line: the
// longest line, its line end and the 16 bytes the quick way may read at once.
constexpr std::size_t k_line_window = k_longest_line + 1 + 16;

// Where a reader reads its text into; one serves all the parts a thread reads.
struct ReadBuffer {
  static constexpr std::size_t k_size = k_buffer_size + k_line_window;
  std::unique_ptr<char[]> bytes = std::make_unique<char[]>(k_size);
};

class TextReader {
 public:
  TextReader() {
    for (ObjectType type : k_object_types) {
      tables_[static_cast<std::size_t>(type_number(type))].type = type;
      layouts_[static_cast<std::size_t>(type_number(type))] = &text_layout(type);
    }
  }

  MapTextResult read(ByteSource& source);

  // The lines of `source` taken, the map not yet finished; false at the first error.
  bool take_all(ByteSource& source, ReadBuffer& buffer);
  // Reads a part of a text: the first, or a later one, which starts as if after the
  // text's first line.
  void read_part(bool first) {
    for (ObjectTable& table : tables_)
      table.part = true;
    if (!first)
      line_ = 1;
  }
  // The map that the readers of a text's parts, in text order, took together, when
  // it is whole and every object's fields came in order of the objects' numbers (a text
  // as dumped); none otherwise, and then only reading the text in order says what it
  // holds or what is wrong. The records stay where the parts read them.
  static std::optional<MapTextResult> joined(std::vector<TextReader>& parts);
  // The map, or the error that the whole text has.
  MapTextResult finished();

 private:
  bool fail(std::string message, std::int64_t line) {
    result_.error = std::move(message);
    result_.line = line;
    return false;
  }
  bool fail(std::string message) { return fail(std::move(message), line_); }
  bool line_too_long();

  bool take_line(std::string_view line);
  // Value lines exactly as a dump writes them, taken without the general parse, from
  // `p` while they start before `stop` (a window of text follows `stop`). Returns the
  // start of the first line not taken, which then goes the general way.
  const char* take_dump_lines(const char* p, const char* stop);
  bool take_first_line(std::string_view line);
  bool take_value(std::string_view name, std::string_view value);
  bool take_header_value(int entry, std::string_view name, std::string_view value);
  bool take_object_value(std::string_view name, std::string_view value);
  bool take_trailer(std::string_view value);
  // The number in `text` when it is a whole number inside `range`.
  bool whole_number(std::string_view text,
                    std::string_view field,
                    Range range,
                    std::int64_t& value);
  bool finish();

  std::int64_t line_ = 0;
  std::array<std::int64_t, k_header_values + 1> header_{};
  std::array<bool, k_header_values + 1> header_given_{};
  std::array<ObjectTable, 4> tables_;
  std::array<const TextLayout*, 4> layouts_{};
  std::vector<std::uint8_t> trailer_;
  // Where the latest value went: dumps give an object's fields one after the other.
  int last_type_ = 0;
  std::int64_t last_index_ = -1;
  int last_field_ = 0;
  // "sector[3]." as the latest value taken the quick way wrote it, and its object.
  ShortWord last_name_;
  int name_type_ = 0;
  std::int64_t name_index_ = -1;
  int name_next_field_ = 1;
  MapTextResult result_;
};

bool TextReader::take_all(ByteSource& source, ReadBuffer& buffer) {
  constexpr std::size_t k_longest = k_longest_line;
  constexpr std::size_t k_window = k_line_window;
  constexpr std::size_t size = ReadBuffer::k_size;
  char* const base = buffer.bytes.get();
  std::size_t begin = 0;
  std::size_t end = 0;
  bool at_end = false;
  for (;;) {
    if (end - begin < k_window && !at_end) {
      std::memmove(base, base + begin, end - begin);
      end -= begin;
      begin = 0;
      while (end < k_window && !at_end) {
        const std::size_t got = source.read(base + end, size - end);
        at_end = got == 0;
        end += got;
      }
    }
    if (begin == end)
      break;
    if (line_ > 0 && end - begin >= k_window) {
      begin = static_cast<std::size_t>(take_dump_lines(base + begin, base + end - k_window) - base);
      if (end - begin < k_window && !at_end)
        continue;
    }
    const char* start = base + begin;
    const std::size_t left = end - begin;
    ++line_;
    const auto* newline =
        static_cast<const char*>(std::memchr(start, '\n', std::min(left, k_longest + 1)));
    if (newline == nullptr) {
      // Only the text's last line may end without a line end.
      if (left > k_longest) {
        return line_too_long();
      }
      return take_line(std::string_view(start, left));
    }
    const auto length = static_cast<std::size_t>(newline - start);
    if (!take_line(std::string_view(start, length)))
      return false;
    begin += length + 1;
  }
  return true;
}

MapTextResult TextReader::read(ByteSource& source) {
  ReadBuffer buffer;
  if (take_all(source, buffer))
    return finished();
  return std::move(result_);
}

MapTextResult TextReader::finished() {
  if (line_ == 0)
    fail("empty, not a quarrix map text", 1);
  else if (finish())
    return std::move(result_);
  result_.pieces.clear();
  result_.storage.reset();
  return std::move(result_);
}

bool TextReader::take_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (line.size() > k_map_text_line_limit)
    return line_too_long();
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      if (line_ == 1)
        break;  // the first line's own message says more
      char hex[3];
      put_hex(hex, &byte, 1);
      return fail(byte == 0 ? std::string("a NUL byte, not text")
                            : "control byte 0x" + std::string(hex, 2) + ", not text");
    }
  }
  if (line_ == 1)
    return take_first_line(line);
  line = trim(line);
  if (line.empty() || line.front() == '#')
    return true;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return fail("expected \"name = value\"");
  const std::string_view name = trim(line.substr(0, equals));
  const std::string_view value = trim(line.substr(equals + 1));
  if (name.empty() || value.empty())
    return fail("expected \"name = value\"");
  return take_value(name, value);
}

bool TextReader::line_too_long() {
  if (line_ == 1)
    return take_first_line("");
  return fail("line longer than " + std::to_string(k_map_text_line_limit) + " characters");
}

const char* TextReader::take_dump_lines(const char* p, const char* const stop) {
  static const ShortWord k_sector_word = ShortWord::of("sector[");
  static const ShortWord k_sprite_word = ShortWord::of("sprite[");
  static const ShortWord k_wall_word = ShortWord::of("wall[");
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };

  // The object of the latest line taken this way: its name as written, its type and
  // number, the field expected next, and where its record and its marks are.
  ShortWord name = last_name_;
  int type = name_type_;
  std::int64_t index = name_index_;
  int field = name_next_field_;
  const TextLayout* layout = type != 0 ? layouts_[static_cast<std::size_t>(type)] : nullptr;
  std::int64_t line = line_;
  const auto record_of = [this](int t, std::int64_t n) {
    ObjectTable& table = tables_[static_cast<std::size_t>(t)];
    const auto i = static_cast<std::size_t>(n) - table.base;
    return std::pair<std::uint8_t*, std::uint32_t*>{
        table.bytes.data() + i * layouts_[static_cast<std::size_t>(t)]->record_size,
        &table.given[i]};
  };
  std::uint8_t* record = nullptr;
  std::uint32_t* given = nullptr;
  const auto present = [this](int t, std::int64_t n) {
    const ObjectTable& table = tables_[static_cast<std::size_t>(t)];
    return static_cast<std::size_t>(n) - table.base < table.objects();  // wraps below base
  };
  if (type != 0 && present(type, index))
    std::tie(record, given) = record_of(type, index);

  for (; p < stop; ++line) {
    const char* const line_start = p;
    if (type != 0 && name.starts(p)) {
      p += name.size;
    } else {
      int t = 0;
      if (k_sector_word.starts(p)) {
        t = type_number(ObjectType::sector);
        p += 7;
      } else if (k_sprite_word.starts(p)) {
        t = type_number(ObjectType::sprite);
        p += 7;
      } else if (k_wall_word.starts(p)) {
        t = type_number(ObjectType::wall);
        p += 5;
      } else {
        break;
      }
      std::int64_t n = 0;
      const char* digits = p;
      while (digit(*p) && p - digits < 6)
        n = n * 10 + (*p++ - '0');
      if (p == digits || n >= k_max_objects || p[0] != ']' || p[1] != '.') {
        p = line_start;
        break;
      }
      p += 2;
      type = t;
      index = n;
      field = 1;
      layout = layouts_[static_cast<std::size_t>(t)];
      name = ShortWord::of(std::string_view(line_start, static_cast<std::size_t>(p - line_start)));
      record = nullptr;
      given = nullptr;
      if (present(t, n))
        std::tie(record, given) = record_of(t, n);
    }
    if (field > layout->fields) {
      p = line_start;
      break;
    }
    const TextField& f = layout->field[static_cast<std::size_t>(field)];
    if (!f.prefix_word.starts(p)) {
      p = line_start;
      break;
    }
    p += f.prefix_size;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    std::int64_t number = 0;
    const std::size_t count = leading_digits(p);
    if (count - 1 < 8) {
      number = static_cast<std::int64_t>(eight_digits(p, count));
      p += count;
    } else if (count == 9) {
      for (const char* digits = p; digit(*p) && p - digits < 11;)
        number = number * 10 + (*p++ - '0');
    }
    if (count == 0 || (*p != '\n' && (p[0] != '\r' || p[1] != '\n'))) {
      p = line_start;
      break;
    }
    p += *p == '\r' ? 2 : 1;
    const std::int64_t sign = -static_cast<std::int64_t>(negative);  // 0 or all ones
    number = (number ^ sign) - sign;
    if (static_cast<std::uint64_t>(number - f.low) > f.span ||
        (given != nullptr && (*given & f.bit) != 0)) {
      p = line_start;
      break;
    }
    ObjectTable& table = tables_[static_cast<std::size_t>(type)];
    if (record == nullptr) {
      if (!table.hold(static_cast<std::size_t>(index))) {
        p = line_start;
        break;
      }
      std::tie(record, given) = record_of(type, index);
    }
    if (*given == 0)
      table.first_line[static_cast<std::size_t>(index) - table.base] = line + 1;
    *given |= f.bit;
    store_value(record + f.offset, f.width, number);
    ++field;
  }
  if (line > line_) {
    last_type_ = type;
    last_index_ = index;
    last_field_ = field - 1;
  }
  last_name_ = name;
  name_type_ = type;
  name_index_ = index;
  name_next_field_ = field;
  line_ = line;
  return p;
}

bool TextReader::take_first_line(std::string_view line) {
  line = trim(line);
  if (line == k_map_text_heading)
    return true;
  constexpr std::string_view k_family = "# quarrix map text ";
  if (line.starts_with(k_family)) {
    const std::string_view version = line.substr(k_family.size());
    if (!version.empty() &&
        std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail("map text version " + std::string(version) +
                  " is not known (this program reads version 1)");
  }
  return fail("not a quarrix map text (its first line must be " + quoted(k_map_text_heading) + ")");
}

bool TextReader::take_value(std::string_view name, std::string_view value) {
  if (name.find('[') != std::string_view::npos)
    return take_object_value(name, value);
  if (name == "trailer")
    return take_trailer(value);
  for (int entry = 1; entry <= k_header_values; ++entry)
    if (name == header_name(entry))
      return take_header_value(entry, name, value);
  for (int entry = k_header_values + 1; entry <= k_header_entries; ++entry)
    if (name == header_name(entry))
      return fail(std::string(name) + ": not given, the counts come from the objects present");
  return fail(std::string(name) + ": no such field");
}

bool TextReader::take_header_value(int entry, std::string_view name, std::string_view value) {
  const auto e = static_cast<std::size_t>(entry);
  if (header_given_[e])
    return fail(std::string(name) + ": given twice");
  const HeaderEntryInfo& info = header_info(entry);
  // Only the versions whose records the catalogue knows are built.
  const Range range = entry == 1 ? Range{7, 9} : field_range(info.width, info.is_signed);
  if (!whole_number(value, name, range, header_[e]))
    return false;
  header_given_[e] = true;
  return true;
}

bool TextReader::take_object_value(std::string_view name, std::string_view value) {
  const auto no_such_field = [&] { return fail(std::string(name) + ": no such field"); };
  const std::size_t open = name.find('[');
  const std::string_view type_word = name.substr(0, open);
  int number_of_type = 0;
  for (ObjectType t : k_object_types)
    if (type_word == type_name_lower(t))
      number_of_type = type_number(t);
  const std::size_t close = name.find(']', open);
  if (number_of_type == 0 || close == std::string_view::npos || close == open + 1 ||
      close + 1 >= name.size() || name[close + 1] != '.')
    return no_such_field();
  std::int64_t index = 0;
  for (std::size_t i = open + 1; i < close; ++i) {
    const char c = name[i];
    if (c < '0' || c > '9')
      return no_such_field();
    index = std::min(index * 10 + (c - '0'), k_max_objects + 1);
  }
  const std::string_view field_text = name.substr(close + 2);
  const auto type = static_cast<ObjectType>(number_of_type);
  const int fields = field_count(type);
  int field = number_of_type == last_type_ && index == last_index_ ? last_field_ + 1 : 1;
  if (field > fields || field_name(type, field) != field_text) {
    field = 0;
    for (int k = 1; k <= fields && field == 0; ++k)
      if (field_name(type, k) == field_text)
        field = k;
  }
  if (field == 0)
    return no_such_field();
  if (index >= k_max_objects)
    return fail(std::string(name.substr(0, close + 1)) + ": a map holds at most " +
                std::to_string(k_max_objects) + " " + std::string(type_name_lower(type)) + "s");

  const TextField& info = text_layout(type).field[static_cast<std::size_t>(field)];
  std::int64_t number = 0;
  if (!whole_number(value, info.name, Range{info.low, info.high}, number))
    return false;
  ObjectTable& table = tables_[static_cast<std::size_t>(number_of_type)];
  if (static_cast<std::size_t>(index) - table.base >= table.objects() &&
      !table.hold(static_cast<std::size_t>(index)))
    return fail(std::string(name) + ": before the first object of this part of the text");
  const std::size_t n = static_cast<std::size_t>(index) - table.base;
  const std::uint32_t bit = std::uint32_t{1} << (field - 1);
  if ((table.given[n] & bit) != 0)
    return fail(std::string(name) + ": given twice");
  if (table.given[n] == 0)
    table.first_line[n] = line_;
  table.given[n] |= bit;
  store_value(table.bytes.data() + n * text_layout(type).record_size +
                  static_cast<std::size_t>(info.offset),
              info.width, number);
  last_type_ = number_of_type;
  last_index_ = index;
  last_field_ = field;
  return true;
}

bool TextReader::take_trailer(std::string_view value) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  };
  if (value.size() % 2 != 0)
    return fail("trailer: an odd number of hex digits");
  for (std::size_t i = 0; i < value.size(); i += 2) {
    const int high = digit(value[i]);
    const int low = digit(value[i + 1]);
    if (high < 0 || low < 0)
      return fail("trailer: " + quoted(value.substr(i, 2)) + " is not two hex digits");
    trailer_.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

bool TextReader::whole_number(std::string_view text,
                              std::string_view field,
                              Range range,
                              std::int64_t& value) {
  const bool negative = text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty())
    return fail("value " + quoted(text) + " is not a whole number");
  // Past this, a number fits no field; its digits are still checked.
  constexpr std::int64_t k_cap = std::int64_t{1} << 40;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9')
      return fail("value " + quoted(text) + " is not a whole number");
    magnitude = std::min(magnitude * 10 + (c - '0'), k_cap);
  }
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number < range.low || number > range.high)
    return fail("value " + std::string(text) + " does not fit " + std::string(field) + " (" +
                std::to_string(range.low) + " to " + std::to_string(range.high) + ")");
  value = number;
  return true;
}

bool TextReader::finish() {
  for (int entry = 1; entry <= k_header_values; ++entry)
    if (!header_given_[static_cast<std::size_t>(entry)])
      return fail(std::string(header_name(entry)) + " is missing", 0);
  for (ObjectType type : k_object_types) {
    const ObjectTable& table = tables_[static_cast<std::size_t>(type_number(type))];
    for (std::size_t n = 0; n < table.objects(); ++n) {
      const std::uint32_t given = table.given[n];
      if (given == 0) {
        std::size_t next = n + 1;
        while (table.given[next] == 0)
          ++next;  // the last object of a table is always given
        return fail(object_name(type, static_cast<std::int64_t>(next)) + " is given but " +
                        object_name(type, static_cast<std::int64_t>(n)) +
                        " is not (objects are numbered from 0 without gaps)",
                    table.first_line[next]);
      }
      if (given != table.all_fields()) {
        int field = 1;
        while ((given >> (field - 1) & 1) != 0)
          ++field;
        return fail(object_name(type, static_cast<std::int64_t>(n)) + " has no " +
                        std::string(field_name(type, field)),
                    table.first_line[n]);
      }
    }
  }

  // The records stay where they were read into; only the header and the counts are new.
  struct Storage {
    std::array<std::uint8_t, 22> header{};
    std::array<std::array<std::uint8_t, 2>, 4> count{};
    std::array<decltype(ObjectTable::bytes), 4> records;
    std::vector<std::uint8_t> trailer;
  };
  const auto storage = std::make_shared<Storage>();
  std::uint8_t* at = storage->header.data();
  for (int entry = 1; entry <= k_header_values; ++entry) {
    store_value(at, header_info(entry).width, header_[static_cast<std::size_t>(entry)]);
    at += header_info(entry).width;
  }
  auto& pieces = result_.pieces;
  for (ObjectType type : k_object_types) {
    const auto t = static_cast<std::size_t>(type_number(type));
    ObjectTable& table = tables_[t];
    store_value(type == ObjectType::sector ? at : storage->count[t].data(), 2,
                static_cast<std::int64_t>(table.objects()));
    if (type == ObjectType::sector)
      pieces.emplace_back(storage->header);
    else
      pieces.emplace_back(storage->count[t]);
    storage->records[t] = std::move(table.bytes);
    pieces.emplace_back(storage->records[t].data(), storage->records[t].size());
  }
  storage->trailer = std::move(trailer_);
  pieces.emplace_back(storage->trailer);
  result_.storage = storage;
  return true;
}

std::optional<MapTextResult> TextReader::joined(std::vector<TextReader>& parts) {
  struct Storage {
    std::array<std::uint8_t, 22> header{};
    std::array<std::array<std::uint8_t, 2>, 4> count{};
    std::vector<decltype(ObjectTable::bytes)> records;  // every part's, for every type
    std::deque<std::vector<std::uint8_t>> cut;          // objects the parts cut in two
    std::vector<std::uint8_t> trailer;
  };
  const auto storage = std::make_shared<Storage>();
  std::uint8_t* at = storage->header.data();
  for (int entry = 1; entry <= k_header_values; ++entry) {
    const auto e = static_cast<std::size_t>(entry);
    int given = 0;
    for (const TextReader& part : parts) {
      if (part.header_given_[e]) {
        ++given;
        store_value(at, header_info(entry).width, part.header_[e]);
      }
    }
    if (given != 1)
      return std::nullopt;
    at += header_info(entry).width;
  }
  // Each type's objects as runs of whole records in the parts, and the records of the
  // objects that a part boundary cut, put together field by field.
  std::vector<std::span<const std::uint8_t>> pieces;
  for (ObjectType type : k_object_types) {
    const auto t = static_cast<std::size_t>(type_number(type));
    const TextLayout& layout = *parts.front().layouts_[t];
    const std::size_t size = layout.record_size;
    const std::uint32_t all = parts.front().tables_[t].all_fields();
    std::vector<std::span<const std::uint8_t>> runs;
    std::size_t next = 0;                      // the first object not yet whole
    std::uint32_t pending = 0;                 // the fields of `next` that earlier parts gave
    std::vector<std::uint8_t>* cut = nullptr;  // and its record so far
    for (TextReader& part : parts) {
      ObjectTable& table = part.tables_[t];
      const auto& given = table.given;
      std::size_t n = 0;  // the index in the part's table of object `table.base` + n
      while (n < given.size() && given[n] == 0)
        ++n;
      if (n == given.size())
        continue;
      if (table.base + n != next)
        return std::nullopt;
      const std::uint8_t* bytes = table.bytes.data();
      if (pending != 0) {
        if ((given[n] & pending) != 0)
          return std::nullopt;
        for (int k = 1; k <= layout.fields; ++k) {
          const TextField& f = layout.field[static_cast<std::size_t>(k)];
          if ((given[n] & f.bit) != 0)
            std::memcpy(cut->data() + f.offset,
                        bytes + n * size + static_cast<std::size_t>(f.offset),
                        static_cast<std::size_t>(f.width));
        }
        pending |= given[n];
        if (pending != all) {
          if (n + 1 != given.size())
            return std::nullopt;  // an object left unfinished inside a part
          continue;
        }
        runs.emplace_back(*cut);
        pending = 0;
        next = table.base + ++n;
      }
      const std::size_t whole_from = n;
      while (n < given.size() && given[n] == all)
        ++n;
      if (n > whole_from)
        runs.emplace_back(bytes + whole_from * size, (n - whole_from) * size);
      next = table.base + n;
      if (n == given.size())
        continue;
      if (given[n] == 0 || n + 1 != given.size())
        return std::nullopt;
      // The part's last object goes on in the next part.
      pending = given[n];
      cut = &storage->cut.emplace_back(bytes + n * size, bytes + (n + 1) * size);
    }
    if (pending != 0)
      return std::nullopt;
    store_value(type == ObjectType::sector ? at : storage->count[t].data(), 2,
                static_cast<std::int64_t>(next));
    if (type == ObjectType::sector)
      pieces.emplace_back(storage->header);
    else
      pieces.emplace_back(storage->count[t]);
    pieces.insert(pieces.end(), runs.begin(), runs.end());
  }
  // The records are where the runs point; the tables' other contents are of no more use.
  for (TextReader& part : parts) {
    for (ObjectTable& table : part.tables_)
      storage->records.push_back(std::move(table.bytes));
    storage->trailer.insert(storage->trailer.end(), part.trailer_.begin(), part.trailer_.end());
  }
  pieces.emplace_back(storage->trailer);
  MapTextResult result;
  result.pieces = std::move(pieces);
  result.storage = storage;
  return result;
}

// The bytes [begin, end) of a source that can be read at any offset.
class PartSource : public ByteSource {
 public:
  PartSource(ByteSource& whole, std::uint64_t begin, std::uint64_t end)
      : whole_(whole), at_(begin), end_(end) {}
  std::size_t read(char* buffer, std::size_t count) override {
    const std::size_t n = whole_.read_at(buffer, std::min<std::uint64_t>(count, end_ - at_), at_);
    at_ += n;
    return n;
  }

 private:
  ByteSource& whole_;
  std::uint64_t at_;
  std::uint64_t end_;
};

// Where the line that holds byte `at` - 1 ends (the start of the next line), looked for
// in the next few hundred bytes; none when there is no line end there.
std::optional<std::uint64_t> next_line_start(ByteSource& text,
                                             std::uint64_t at,
                                             std::uint64_t size) {
  if (at == 0)
    return 0;
  std::array<char, 2 * k_map_text_line_limit> window{};
  const std::uint64_t from = at - 1;
  std::size_t have = 0;
  while (have < window.size() && from + have < size) {
    const std::size_t got = text.read_at(window.data() + have, window.size() - have, from + have);
    if (got == 0)
      break;
    have += got;
  }
  const auto* newline = static_cast<const char*>(std::memchr(window.data(), '\n', have));
  if (newline == nullptr)
    return std::nullopt;
  return from + static_cast<std::uint64_t>(newline - window.data()) + 1;
}

// A large text is cut into parts of about this size, read by a few threads, each taking
// the next part not yet taken: a thread that the system starts late takes fewer.
constexpr std::uint64_t k_bytes_per_part = 1 << 20;
constexpr std::size_t k_most_parts = 256;
constexpr unsigned k_most_threads = 8;

// The parts of a text, read by threads that each take the next part not yet taken.
class PartReading {
 public:
  PartReading(ByteSource& text, std::vector<std::uint64_t> starts, unsigned threads)
      : text_(text),
        starts_(std::move(starts)),
        readers_(starts_.size() - 1),
        taken_(readers_.size()),
        threads_(threads) {}
  PartReading(const PartReading&) = delete;
  PartReading& operator=(const PartReading&) = delete;

  // Every part read, on this thread and `threads` - 1 more; false when a part had an
  // error (or a thread or reading failed).
  bool read_all() {
    std::vector<std::thread> more;
    try {
      for (unsigned k = 1; k < threads_; ++k)
        more.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: those there are read every part.
    }
    work();
    for (std::thread& t : more)
      t.join();
    return std::all_of(taken_.begin(), taken_.end(), [](const std::atomic<int>& t) {
      return t.load(std::memory_order_relaxed) == 1;
    });
  }
  std::vector<TextReader>& readers() { return readers_; }

 private:
  // Parts read until none is left.
  void work() {
    std::optional<ReadBuffer> buffer;
    try {
      buffer.emplace();
    } catch (...) {
      return;  // the other threads read the parts; any left untaken fail the reading
    }
    for (;;) {
      const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= readers_.size())
        break;
      bool ok = false;
      try {
        PartSource part(text_, starts_[k], starts_[k + 1]);
        readers_[k].read_part(k == 0);
        ok = readers_[k].take_all(part, *buffer);
      } catch (...) {
        ok = false;
      }
      taken_[k].store(ok ? 1 : 0, std::memory_order_relaxed);
      if (!ok)
        next_.store(readers_.size(), std::memory_order_relaxed);  // the text is read again
    }
  }

  ByteSource& text_;
  std::vector<std::uint64_t> starts_;
  std::vector<TextReader> readers_;
  std::vector<std::atomic<int>> taken_;  // 1 once read without an error
  std::atomic<std::size_t> next_{0};
  unsigned threads_;
};

// The text read in `parts` parts at once, each by its own reader, the parts joined in
// order. Only a text that reads without an error in every part and whose parts join up
// is built this way; for every other text there is no result and the text is read
// again in order, which names its first error as always.
std::optional<MapTextResult> read_in_parts(ByteSource& text, unsigned parts) {
  const std::int64_t whole = text.positioned_size();
  if (whole <= 0)
    return std::nullopt;
  const auto size = static_cast<std::uint64_t>(whole);
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (parts == 0) {
    if (processors < 2 || size < 2 * k_bytes_per_part)
      return std::nullopt;
    parts = static_cast<unsigned>(std::min<std::uint64_t>(size / k_bytes_per_part, k_most_parts));
  }
  // Each part starts at a line start: the first after its even share of the bytes.
  std::vector<std::uint64_t> starts{0};
  try {
    for (unsigned k = 1; k < parts; ++k) {
      const auto at = next_line_start(text, size * k / parts, size);
      if (!at)
        return std::nullopt;
      if (*at > starts.back() && *at < size)
        starts.push_back(*at);
    }
  } catch (...) {
    return std::nullopt;  // read again in order, which reports what went wrong
  }
  if (starts.size() < 2)
    return std::nullopt;
  starts.push_back(size);

  const auto threads =
      static_cast<unsigned>(std::min<std::size_t>({starts.size() - 1, processors, k_most_threads}));
  PartReading reading(text, std::move(starts), std::max(threads, 2u));
  if (!reading.read_all())
    return std::nullopt;
  return TextReader::joined(reading.readers());
}

}  // namespace

std::vector<std::uint8_t> MapTextResult::bytes() const {
  std::vector<std::uint8_t> all;
  for (const auto piece : pieces)
    all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

MapTextResult read_map_text(ByteSource& text, unsigned parts) {
  if (parts != 1) {
    if (auto in_parts = read_in_parts(text, parts))
      return std::move(*in_parts);
  }
  return TextReader().read(text);
}

}  // namespace quarrix
