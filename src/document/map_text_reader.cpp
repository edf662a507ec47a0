/*
 * Turns a quarrix map text of "name = value" lines back into the bytes of a map. Bytes from a
 * source are cut into lines, and each value that takes the ordinary line path is checked and
 * stored straight into its object's record, with a bit per field marking what has been given. Once
 * the text has ended, a last pass looks for gaps and missing fields and then lays out the result
 * as spans over storage that the result shares. A reader serves one text, since its tables and
 * result are moved out at the end. A text may first be tried in parts on several threads; if that
 * yields nothing, it is read again in order.
 */
#include <algorithm>
#include <cstring>

#include "document/map_text.h"
#include "document/map_text_parts.h"
#include "document/map_text_reader.h"

namespace quarrix {

namespace map_text {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Takes off spaces and tabs only, and returns a view into the same characters. A text of blanks
// alone gives an empty view, which take_line tests for.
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

}  // namespace

// Reads to the end of the source or to the first line that fails, so at most one error stops the
// reading. The unread bytes are [begin, end) of the buffer; the buffer comes from the caller so
// that one thread can use it for part after part.
bool TextReader::take_all(ByteSource& source, ReadBuffer& buffer) {
  constexpr std::size_t k_longest = k_longest_line;
  constexpr std::size_t k_window = k_line_window;
  constexpr std::size_t size = ReadBuffer::k_size;
  char* const base = buffer.bytes.get();
  std::size_t begin = 0;
  std::size_t end = 0;
  bool at_end = false;
  for (;;) {
    // Unread bytes are moved to the front before more are read, so a line cut by the end of one
    // read lies in one piece after the next.
    if (end - begin < k_window && !at_end) {
      std::memmove(base, base + begin, end - begin);
      end -= begin;
      begin = 0;
      // A source may hand over fewer bytes than asked for, so reading goes on until a window is
      // filled; only a read of 0 bytes counts as the end.
      while (end < k_window && !at_end) {
        const std::size_t got = source.read(base + end, size - end);
        at_end = got == 0;
        end += got;
      }
    }
    if (begin == end)
      break;
    // The first line must go through take_line, which checks the heading, so take_dump_lines
    // starts after it. It is also given a limit one window before the end of the bytes. Where it
    // stops with enough bytes left, the code below takes one line the ordinary way, so the loop
    // moves on even if it took nothing.
    if (line_ > 0 && end - begin >= k_window) {
      begin = static_cast<std::size_t>(take_dump_lines(base + begin, base + end - k_window) - base);
      if (end - begin < k_window && !at_end)
        continue;
    }
    const char* start = base + begin;
    const std::size_t left = end - begin;
    ++line_;
    // The search covers one byte more than the longest line, so that a line of exactly k_longest
    // characters still has its line end found, at index k_longest.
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

// Called once all lines have been taken. On failure the pieces and storage are dropped, so a
// result with an error carries no map bytes.
MapTextResult TextReader::finished() {
  if (line_ == 0)
    fail("empty, not a quarrix map text", 1);
  else if (finish())
    return std::move(result_);
  result_.pieces.clear();
  result_.storage.reset();
  return std::move(result_);
}

// Expects the line without its '\n' and with line_ already counting it. One '\r' before the line
// end is dropped before the length is checked, so it does not count towards the limit; a second
// one is refused as a control byte.
bool TextReader::take_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (line.size() > k_map_text_line_limit)
    return line_too_long();
  for (const char c : line) {
    // Without the cast, bytes from 0x80 up could be negative as char and fall below 0x20, and
    // UTF-8 text in a comment would be refused. Comments are checked too, as this comes before
    // they are skipped.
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
  // The first '=' splits the line; a later one stays in the value and is refused there.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return fail("expected \"name = value\"");
  const std::string_view name = trim(line.substr(0, equals));
  const std::string_view value = trim(line.substr(equals + 1));
  // whole_number looks at the first character of the value without a test, so an empty value must
  // not get past here.
  if (name.empty() || value.empty())
    return fail("expected \"name = value\"");
  return take_value(name, value);
}

// An overlong first line is passed on as an empty one, so that the message is about the missing
// heading and not about the length.
bool TextReader::line_too_long() {
  if (line_ == 1)
    return take_first_line("");
  return fail("line longer than " + std::to_string(k_map_text_line_limit) + " characters");
}

// A heading of the same family with another number, such as "# quarrix map text 2", gets a message
// naming that version; anything else is called no map text at all.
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
  // The header entries after k_header_values are the object counts. They are known names but
  // refused, because finish works them out from the tables and a given count could disagree.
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

// Takes names of the form "wall[12].field". The field is looked up before the index is held
// against the limit, so an unknown field is reported first.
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
    // The cap keeps a long run of digits from overflowing, while k_max_objects + 1 is still large
    // enough to be refused below.
    index = std::min(index * 10 + (c - '0'), k_max_objects + 1);
  }
  const std::string_view field_text = name.substr(close + 2);
  const auto type = static_cast<ObjectType>(number_of_type);
  const int fields = field_count(type);
  // Fields mostly arriving in catalogue order make the one after the last taken a good first
  // guess: after field 2 of an object, field 3 is tried. If the name differs, or the last field
  // was the final one, all fields are searched.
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
  // The subtraction is unsigned: with base 100, index 99 wraps to a huge number and so also leads
  // to hold, which decides whether the object can be taken in. n is computed again afterwards,
  // from the base as hold left it.
  if (static_cast<std::size_t>(index) - table.base >= table.objects() &&
      !table.hold(static_cast<std::size_t>(index)))
    return fail(std::string(name) + ": before the first object of this part of the text");
  const std::size_t n = static_cast<std::size_t>(index) - table.base;
  const std::uint32_t bit = std::uint32_t{1} << (field - 1);
  if ((table.given[n] & bit) != 0)
    return fail(std::string(name) + ": given twice");
  // Remembers the line where the object first appeared, which finish names when the object is
  // incomplete or follows a gap.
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

// Appends to what is there, so several trailer lines join in text order: "0aFf" adds the bytes 10
// and 255. The test for an even length keeps value[i + 1] inside the text.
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

// Needs a text that is not empty, and writes `value` only on success. A leading "-" is accepted
// but "+" is not.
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
    // Capping at each digit keeps the product far inside 64 bits, however many digits follow.
    magnitude = std::min(magnitude * 10 + (c - '0'), k_cap);
  }
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number < range.low || number > range.high)
    return fail("value " + std::string(text) + " does not fit " + std::string(field) + " (" +
                std::to_string(range.low) + " to " + std::to_string(range.high) + ")");
  value = number;
  return true;
}

// Checks everything before moving anything, then builds the pieces. Table indexes serve directly
// as object numbers, without adding the table's base; texts read in parts are put together by
// joined instead.
bool TextReader::finish() {
  for (int entry = 1; entry <= k_header_values; ++entry)
    if (!header_given_[static_cast<std::size_t>(entry)])
      return fail(std::string(header_name(entry)) + " is missing", 0);
  for (ObjectType type : k_object_types) {
    const ObjectTable& table = tables_[static_cast<std::size_t>(type_number(type))];
    for (std::size_t n = 0; n < table.objects(); ++n) {
      const std::uint32_t given = table.given[n];
      // With walls 0 and 2 given, entry 1 is 0 and the message says that wall[2] is given but
      // wall[1] is not, at the line where wall[2] began.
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
        // Finds the lowest clear bit: given = 0b1011 has bits 0 and 1 set and bit 2 clear, so
        // field 3 is named. It ends within the object's fields because at least one of them is
        // missing.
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
    // After the header loop `at` stands just past the last header value, where the sector count
    // belongs; the other counts are pieces of their own before their records.
    store_value(type == ObjectType::sector ? at : storage->count[t].data(), 2,
                static_cast<std::int64_t>(table.objects()));
    if (type == ObjectType::sector)
      pieces.emplace_back(storage->header);
    else
      pieces.emplace_back(storage->count[t]);
    // The records must be moved into the storage before the span is made, so that it points at
    // memory the result keeps alive after this reader is gone.
    storage->records[t] = std::move(table.bytes);
    pieces.emplace_back(storage->records[t].data(), storage->records[t].size());
  }
  storage->trailer = std::move(trailer_);
  pieces.emplace_back(storage->trailer);
  result_.storage = storage;
  return true;
}

}  // namespace map_text

// Copies the pieces one after another into a single vector; their order is the order of the map's
// bytes.
std::vector<std::uint8_t> MapTextResult::bytes() const {
  std::vector<std::uint8_t> all;
  for (const auto piece : pieces)
    all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// With `parts` 1 the text is read in order at once; 0 lets read_in_parts choose the number. Any
// failure there comes back as no result, and the reading in order then finds the error with lines
// counted from the start of the text. That relies on the source's own read position still being at
// the start after the parts were read by offset.
MapTextResult read_map_text(ByteSource& text, unsigned parts) {
  if (parts != 1) {
    if (auto in_parts = map_text::read_in_parts(text, parts))
      return std::move(*in_parts);
  }
  return map_text::TextReader().read(text);
}

}  // namespace quarrix
