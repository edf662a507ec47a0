/*
 * Compares two maps and writes their differences as text lines. Both sources are first parsed into
 * records held in memory; one writer then goes through header entries, objects and trailers in a
 * fixed order and notes in a single flag whether anything differed. The trailers come last because
 * they are taken from the same two readers that the parsing has already moved past the records.
 * Objects are matched by number alone, so one inserted in the middle shows as changes to those
 * after it and an addition at the end.
 */
#include <algorithm>

#include "document/map_text.h"
#include "document/map_text_parts.h"

namespace quarrix {

namespace {

using namespace map_text;

// Holds references only: both record sets and the output must outlive the writer.
class DiffWriter {
 public:
  DiffWriter(const MapRecords& a, const MapRecords& b, TextOut& out) : a_(a), b_(b), out_(out) {}

  bool differ() const { return differ_; }

  void header_entry(int entry) {
    const std::int64_t va = a_.header[static_cast<std::size_t>(entry)];
    const std::int64_t vb = b_.header[static_cast<std::size_t>(entry)];
    if (va == vb)
      return;
    differ_ = true;
    char* p = out_.room(TextOut::k_line_room);
    p = put_text(p, header_name(entry));
    p = put_text(p, ": ");
    p = put_decimal(p, va);
    p = put_text(p, " -> ");
    p = put_decimal(p, vb);
    *p++ = '\n';
    out_.commit(p);
  }

  void objects(ObjectType type) {
    const std::size_t size = text_layout(type).record_size;
    const auto& ra = a_.records[static_cast<std::size_t>(type_number(type))];
    const auto& rb = b_.records[static_cast<std::size_t>(type_number(type))];
    const std::size_t na = ra.size() / size;
    const std::size_t nb = rb.size() / size;
    // Numbers present on both sides are compared, and the surplus is reported by its side. With 5
    // sprites in a and 7 in b, 0 to 4 are compared and 5 and 6 are added; the other way round, 5
    // and 6 get a removal line without fields.
    const std::size_t both = std::min(na, nb);
    for (std::size_t n = 0; n < both; ++n)
      if (std::memcmp(ra.data() + n * size, rb.data() + n * size, size) != 0)
        changed_object(type, n, ra.data() + n * size, rb.data() + n * size);
    for (std::size_t n = both; n < na; ++n)
      line("- " + object_name(type, static_cast<std::int64_t>(n)));
    for (std::size_t n = both; n < nb; ++n)
      added_object(type, n, rb.data() + n * size);
  }

  void trailers(BufferedReader& in_a, BufferedReader& in_b) {
    std::uint8_t la[k_trailer_line_bytes];
    std::uint8_t lb[k_trailer_line_bytes];
    // The offset counts from the start of the trailer, not of the file, and advances after equal
    // chunks too. The loop ends only when both sides are used up, so a longer trailer is reported
    // to its last byte.
    for (std::int64_t at = 0;; at += static_cast<std::int64_t>(k_trailer_line_bytes)) {
      const std::size_t ga = in_a.take(reinterpret_cast<char*>(la), sizeof la);
      const std::size_t gb = in_b.take(reinterpret_cast<char*>(lb), sizeof lb);
      if (ga == 0 && gb == 0)
        return;
      if (ga == gb && std::memcmp(la, lb, ga) == 0)
        continue;
      differ_ = true;
      char* p = out_.room(TextOut::k_line_room);
      // A sign means that one side has no bytes left here. When both still have some, even of
      // unequal length, the line shows both with an arrow.
      if (ga == 0 || gb == 0)
        p = put_text(p, ga == 0 ? "+ " : "- ");
      p = put_text(p, "trailer at byte ");
      p = put_decimal(p, at);
      p = put_text(p, ": ");
      if (ga > 0)
        p = put_hex(p, la, ga);
      if (ga > 0 && gb > 0)
        p = put_text(p, " -> ");
      if (gb > 0)
        p = put_hex(p, lb, gb);
      *p++ = '\n';
      out_.commit(p);
    }
  }

 private:
  void line(const std::string& text) {
    differ_ = true;
    out_.put(text);
    out_.put("\n");
  }

  void changed_object(ObjectType type,
                      std::size_t n,
                      const std::uint8_t* ra,
                      const std::uint8_t* rb) {
    // Set before the fields are looked at, because the raw bytes are already known to differ.
    differ_ = true;
    const std::string name = object_name(type, static_cast<std::int64_t>(n)) + ".";
    const TextLayout& layout = text_layout(type);
    for (int k = 1; k <= layout.fields; ++k) {
      // Field numbers start at 1 and index the layout directly.
      const TextField& f = layout.field[static_cast<std::size_t>(k)];
      const std::int64_t va = field_value(f, ra);
      const std::int64_t vb = field_value(f, rb);
      if (va == vb)
        continue;
      char* p = out_.room(TextOut::k_line_room);
      p = put_text(p, name);
      p = put_text(p, f.name);
      p = put_text(p, ": ");
      p = put_decimal(p, va);
      p = put_text(p, " -> ");
      p = put_decimal(p, vb);
      *p++ = '\n';
      out_.commit(p);
    }
  }

  // "+ sprite[40]" and then its fields as lines of a map text, set in by two blanks.
  void added_object(ObjectType type, std::size_t n, const std::uint8_t* record) {
    const std::string name = object_name(type, static_cast<std::int64_t>(n));
    line("+ " + name);
    const TextLayout& layout = text_layout(type);
    char* p = out_.room(TextOut::k_line_room);
    for (int k = 1; k <= layout.fields; ++k) {
      const TextField& f = layout.field[static_cast<std::size_t>(k)];
      p = put_text(p, "  ");
      p = put_text(p, name);
      *p++ = '.';
      p = put_text(p, std::string_view(f.prefix.data(), f.prefix_size));
      p = put_decimal(p, field_value(f, record));
      *p++ = '\n';
    }
    out_.commit(p);
  }

  const MapRecords& a_;
  const MapRecords& b_;
  TextOut& out_;
  bool differ_ = false;
};

}  // namespace

MapDiffResult write_map_diff(ByteSource& a, ByteSource& b, TextSink& sink) {
  BufferedReader in_a(a);
  BufferedReader in_b(b);
  // Parsing stops at the first map with a problem. The number in the result, 1 or 2, tells which
  // map it was; 0 goes with a finished comparison.
  const MapRecords ra = read_map_records(in_a);
  if (!ra.problem.empty())
    return {MapDiffEnd::error, 1, ra.problem};
  const MapRecords rb = read_map_records(in_b);
  if (!rb.problem.empty())
    return {MapDiffEnd::error, 2, rb.problem};

  // Created only after both maps were read, so an error result leaves the sink untouched.
  TextOut out(sink);
  DiffWriter diff(ra, rb, out);
  // Entries 7, 8 and 9 are the object counts, and each is compared just before the objects it
  // counts.
  for (int entry = 1; entry <= 7; ++entry)
    diff.header_entry(entry);
  diff.objects(ObjectType::sector);
  diff.header_entry(8);
  diff.objects(ObjectType::wall);
  diff.header_entry(9);
  diff.objects(ObjectType::sprite);
  diff.trailers(in_a, in_b);
  out.flush();
  return {diff.differ() ? MapDiffEnd::different : MapDiffEnd::equal, 0, ""};
}

}  // namespace quarrix
