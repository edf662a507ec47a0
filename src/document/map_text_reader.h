#pragma once

// The reader of map texts, in three files: the general reading of any text line by line
// (map_text_reader.cpp), the fast path that takes a dump's own lines without the general
// parse (map_text_fast_path.cpp), and a large text read in parts on threads and the
// parts joined (map_text_joining.cpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/map_text.h"
#include "document/map_text_parts.h"

namespace quarrix::map_text {

// Object counts are two bytes in the map.
constexpr std::int64_t k_max_objects = 65535;
constexpr int k_header_values = 6;  // mapversion to cursectnum; the counts are not given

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

inline Range field_range(int width, bool is_signed) {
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

// "sector[3]." as the latest value taken the fast path wrote it, its object and the
// field it expects next.
struct QuickName {
  ShortWord name;
  int type = 0;
  std::int64_t index = -1;
  int next_field = 1;
};

class TextReader {
 public:
  TextReader() {
    for (ObjectType type : k_object_types) {
      tables_[static_cast<std::size_t>(type_number(type))].type = type;
      layouts_[static_cast<std::size_t>(type_number(type))] = &text_layout(type);
    }
  }

  // The whole text read in order.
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
  // The header of the parts into `at`, each value given by exactly one part; the end of
  // what it wrote, or nullptr.
  static std::uint8_t* join_header(const std::vector<TextReader>& parts, std::uint8_t* at);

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
  QuickName quick_;
  MapTextResult result_;
};

// The text read in `parts` parts at once, each by its own reader, the parts joined in
// order. Only a text that reads without an error in every part and whose parts join up
// is built this way; for every other text there is no result and the text is read
// again in order, which names its first error as always.
std::optional<MapTextResult> read_in_parts(ByteSource& text, unsigned parts);

}  // namespace quarrix::map_text
