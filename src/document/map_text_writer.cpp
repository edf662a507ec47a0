/*
 * Turns a map into text in one forward pass: walk_map reads the map and hands each header entry
 * and record to the writer, which formats them straight into the output's buffer. A type's count
 * has to come before its records, since that call sets the layout, record size and name start they
 * are written with. If the walk finds no problem, the bytes it left unread follow as hex trailer
 * lines.
 */
#include "document/map_text.h"
#include "document/map_text_parts.h"

namespace quarrix {

namespace {

using namespace map_text;

// Writes each part of the map as the walk reaches it.
class TextWriter {
 public:
  explicit TextWriter(TextOut& out) : out_(out) {}

  void entry(int entry, std::int64_t value) {
    if (entry == 1) {
      out_.put(k_map_text_heading);
      out_.put("\n");
    }
    char* p = out_.room(TextOut::k_line_room);
    // The counts follow from the objects; they are shown, but as comments.
    if (entry >= 7)
      p = put_text(p, "# ");
    p = put_text(p, header_name(entry));
    p = put_text(p, " = ");
    p = put_decimal(p, value);
    *p++ = '\n';
    out_.commit(p);
    // Entries 7, 8 and 9 start types 1, 2 and 3.
    if (entry >= 7)
      start_type(static_cast<ObjectType>(entry - 6));
  }

  void record(ObjectType, std::int64_t n, const std::uint8_t* bytes) { fields(n, bytes, size_); }
  // Every whole value of the record the map ends inside.
  void partial(ObjectType, std::int64_t n, const std::uint8_t* bytes, std::size_t size) {
    fields(n, bytes, size);
  }

 private:
  void start_type(ObjectType type) {
    layout_ = &text_layout(type);
    size_ = layout_->record_size;
    object_end_ = put_text(object_, type_name_lower(type));
    *object_end_++ = '[';
  }

  void fields(std::int64_t n, const std::uint8_t* record, std::size_t whole) {
    char* name_end = put_decimal(object_end_, n);
    *name_end++ = ']';
    *name_end++ = '.';
    const auto name_size = static_cast<std::size_t>(name_end - object_);
    char* p = out_.room(TextOut::k_line_room);
    for (int k = 1; k <= layout_->fields; ++k) {
      const TextField& f = layout_->field[static_cast<std::size_t>(k)];
      // A field needs its last byte inside `whole`: at offset 4 with width 4 it takes 8 bytes, so
      // a record cut at 7 ends before it.
      if (static_cast<std::size_t>(f.offset + f.width) > whole)
        break;
      // The copy is a fixed 16 bytes, but `p` moves on by the real size, so the next write covers
      // the excess. A name must therefore fit in 16: "sector[65535]." takes 14.
      std::memcpy(p, object_, 16);
      p += name_size;
      std::memcpy(p, f.prefix.data(), 16);
      p += f.prefix_size;
      p = put_decimal(p, field_value(f, record));
      *p++ = '\n';
    }
    out_.commit(p);
  }

  TextOut& out_;
  const TextLayout* layout_ = nullptr;
  std::size_t size_ = 0;
  // The object's name and ".", padded like the field prefixes for copies of 16 bytes.
  char object_[32] = {};
  char* object_end_ = object_;
};

void write_trailer(TextOut& out, BufferedReader& in) {
  constexpr std::size_t k_lines = 64;
  std::uint8_t bytes[k_trailer_line_bytes * k_lines];
  for (;;) {
    const std::size_t got = in.take(reinterpret_cast<char*>(bytes), sizeof bytes);
    for (std::size_t at = 0; at < got; at += k_trailer_line_bytes) {
      char* p = out.room(TextOut::k_line_room);
      p = put_text(p, "trailer = ");
      p = put_hex(p, bytes + at, std::min(k_trailer_line_bytes, got - at));
      *p++ = '\n';
      out.commit(p);
    }
    // A trailer that exactly fills the last block costs one more take, which gives 0 bytes and
    // writes no line.
    if (got < sizeof bytes)
      return;
  }
}

}  // namespace

Result<> write_map_text(ByteSource& map, TextSink& sink) {
  BufferedReader in(map);
  TextOut out(sink);
  TextWriter writer(out);
  std::string problem = walk_map(in, writer);
  if (problem.empty())
    write_trailer(out, in);
  // Flushed before the problem is returned, so the lines written up to it still go to the sink.
  out.flush();
  if (!problem.empty())
    return Failure{std::move(problem)};
  return {};
}

}  // namespace quarrix
