/*
 * Finds, reads and writes header entries, single fields and whole objects in the binary map file,
 * converting between little-endian bytes and 32-bit values. Object positions are worked out from
 * the counts in the header, so the header has to be read before any object is. The single-value
 * functions return their failure, while the object functions mark the file unusable and leave the
 * caller to check that. Whole records pass through decode_record and encode_record, which take the
 * fields packed one after another in the order of their numbers.
 */
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "document/map_document.h"
#include "platform/file_system.h"

namespace quarrix {

namespace {

// Checked before layout_of, which uses the type number less one as an array index.
bool valid_type(ObjectType type) {
  return type_number(type) >= 1 && type_number(type) <= 3;
}

// Little-endian bytes to a value; false when it does not fit 32 signed bits.
bool decode_value(const unsigned char* bytes, int width, bool is_signed, std::int32_t& value) {
  std::int64_t v = 0;
  // From the most significant byte down: 0x34 0x12 gives 0x12 * 256 + 0x34 = 4660.
  for (int i = width - 1; i >= 0; --i)
    v = v * 256 + bytes[i];
  // The top bit of the last byte is the sign: a single 0xFF is 255, less 256 gives -1.
  if (is_signed && bytes[width - 1] >= 128)
    v -= std::int64_t{1} << (8 * width);
  // Only an unsigned four-byte value from 2^31 up can fail here at the widths in use; `value` then
  // keeps what it held.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// Two's complement of that width, least significant byte first; false when the value
// fits neither the signed nor the unsigned range of the width.
bool encode_value(std::int64_t value, int width, unsigned char* bytes) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
  // One byte takes -128 to 255. Both -1 and 255 become 0xFF, and only the field's sign tells them
  // apart when it is read back.
  if (value < -span / 2 || value >= span)
    return false;
  if (value < 0)
    value += span;
  for (int i = 0; i < width; ++i) {
    bytes[i] = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
  return true;
}

// Callers keep the bytes in an array of four, which a wider value would overrun, and a width of 0
// would make decode_value look before the first byte.
bool valid_width(int width) {
  return width >= 1 && width <= 4;
}

// The widths and signs of a type's fields in one place: a search run decodes and
// encodes every field of every object it visits.
struct Layout {
  int count = 0;
  std::array<int, k_max_fields> width{};
  std::array<bool, k_max_fields> is_signed{};
};

const Layout& layout_of(ObjectType type) {
  // Built once, on the first call. Field k is at index k - 1 in both arrays.
  static const std::array<Layout, 3> layouts = [] {
    std::array<Layout, 3> out{};
    for (const ObjectType t : k_object_types) {
      Layout& l = out[static_cast<std::size_t>(type_number(t) - 1)];
      l.count = field_count(t);
      for (int k = 1; k <= l.count; ++k) {
        l.width[static_cast<std::size_t>(k - 1)] = field_info(t, k).width;
        l.is_signed[static_cast<std::size_t>(k - 1)] = field_info(t, k).is_signed;
      }
    }
    return out;
  }();
  return layouts[static_cast<std::size_t>(type_number(type) - 1)];
}

// One field's bytes to its value and back, by its width.
void decode_field(const unsigned char* b, int width, bool is_signed, std::int32_t& slot) {
  // Widths 1, 2 and 4 are decoded without a loop, with the same results as decode_value, which
  // takes the rest.
  switch (width) {
    case 1:
      slot = is_signed ? static_cast<std::int8_t>(b[0]) : b[0];
      return;
    case 2: {
      const auto u = static_cast<std::uint16_t>(b[0] | b[1] << 8);
      slot = is_signed ? static_cast<std::int16_t>(u) : u;
      return;
    }
    case 4: {
      const std::uint32_t u =
          static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
      // An unsigned value past 32 signed bits leaves the slot as it was, as decode_value.
      if (is_signed || u <= 0x7FFFFFFFu)
        slot = static_cast<std::int32_t>(u);
      return;
    }
    default:
      decode_value(b, width, is_signed, slot);
  }
}

// Accepts the same values as encode_value for each width; on false no byte has been written.
bool encode_field(std::int32_t value, int width, unsigned char* b) {
  switch (width) {
    case 1:
      if (value < -128 || value > 255)
        return false;
      b[0] = static_cast<unsigned char>(value & 0xFF);
      return true;
    case 2:
      if (value < -32768 || value > 65535)
        return false;
      b[0] = static_cast<unsigned char>(value & 0xFF);
      b[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
      return true;
    case 4: {
      // Every 32-bit value fits four bytes, so this width needs no range check.
      const auto u = static_cast<std::uint32_t>(value);
      for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
      return true;
    }
    default:
      return encode_value(value, width, b);
  }
}

Failure stopped_short(const RecordFile& file) {
  // With no system error recorded, a short transfer is reported as the end of the file.
  return Failure{file.last_error() != 0 ? error_reason(file.last_error()) : "the end of the file"};
}

Failure no_such_width(int width) {
  return Failure{"no field is " + std::to_string(width) + " bytes wide"};
}

}  // namespace

// Positions count from 1. Each block of records follows its own two-byte count, which is why the
// constants go up by 2: with 2 sectors and 3 walls, the wall count is at 103, wall 0 at 105, and
// the first object of the last type at 27 + 80 + 96 = 203.
std::int64_t object_position(const MapHeader& header, ObjectType type, int n) {
  const std::int64_t sectors = object_count(header, ObjectType::sector);
  const std::int64_t walls = object_count(header, ObjectType::wall);
  switch (type) {
    case ObjectType::sector:
      return 23 + 40 * std::int64_t{n};
    case ObjectType::wall:
      return 25 + 40 * sectors + 32 * std::int64_t{n};
    default:
      return 27 + 40 * sectors + 32 * walls + 44 * std::int64_t{n};
  }
}

Result<std::int32_t> read_field_value(RecordFile& file,
                                      std::int64_t position,
                                      int width,
                                      bool is_signed) {
  if (!valid_width(width))
    return no_such_width(width);
  std::array<unsigned char, 4> bytes{};
  if (file.read_at(position, bytes.data(), static_cast<std::size_t>(width)) !=
      static_cast<std::size_t>(width))
    return stopped_short(file);
  std::int32_t value = 0;
  if (!decode_value(bytes.data(), width, is_signed, value))
    return Failure{"the value does not fit a field"};
  return value;
}

Result<> write_field_value(RecordFile& file, std::int64_t position, int width, std::int64_t value) {
  if (!valid_width(width))
    return no_such_width(width);
  std::array<unsigned char, 4> bytes{};
  // Encoded in full before the file is touched, so a value that does not fit changes nothing
  // there.
  if (!encode_value(value, width, bytes.data()))
    return Failure{"the value does not fit " + std::to_string(width) + " bytes"};
  if (file.write_at(position, bytes.data(), static_cast<std::size_t>(width)) !=
      static_cast<std::size_t>(width))
    return stopped_short(file);
  return {};
}

void read_map_header(RecordFile& file, MapHeader& header) {
  for (int entry = 1; entry <= k_header_entries; ++entry) {
    const HeaderEntryInfo& info = header_info(entry);
    std::int64_t position = info.position;
    // Entries 8 and 9 lie behind the records of the types before them, so the entries must be read
    // in ascending order.
    if (entry == 8)
      position = 23 + 40 * std::int64_t{header[7]};
    else if (entry == 9)
      position = 25 + 40 * std::int64_t{header[7]} + 32 * std::int64_t{header[8]};
    const Result<std::int32_t> value = read_field_value(file, position, info.width, info.is_signed);
    // The entry that fails becomes 0 and the reading stops, as later positions may depend on it;
    // the entries after it keep their earlier values.
    header[entry] = value ? *value : 0;
    if (!value)
      return;
  }
}

void read_object(RecordFile& file,
                 const MapHeader& header,
                 ObjectType type,
                 int n,
                 ObjectFields& fields) {
  if (!valid_type(type) || n < 0) {
    file.mark_unusable();
    return;
  }
  // 44 bytes hold the longest record; the other two types take 40 and 32.
  std::array<unsigned char, 44> record{};
  const int size = record_size(type);
  const std::size_t got =
      file.read_at(object_position(header, type, n), record.data(), static_cast<std::size_t>(size));
  // A short read still gives the fields that came whole, but the file is marked unusable.
  if (!decode_record(type, record.data(), got, fields))
    file.mark_unusable();
}

// Returns false at the first field that `got` cuts off. That field is set to 0 and those after it
// are left as they were, so a caller wanting zeros there must clear them first.
bool decode_record(ObjectType type,
                   const unsigned char* bytes,
                   std::size_t got,
                   ObjectFields& fields) {
  const Layout& layout = layout_of(type);
  std::size_t offset = 0;
  std::size_t k = 0;
  for (auto& slot : fields.first(layout.count)) {
    const int width = layout.width[k];
    if (offset + static_cast<std::size_t>(width) > got) {
      slot = 0;
      return false;
    }
    decode_field(bytes + offset, width, layout.is_signed[k], slot);
    offset += static_cast<std::size_t>(width);
    ++k;
  }
  return true;
}

// Returns the bytes encoded, stopping before the first value that does not fit its width; a result
// below the record size is how the caller learns of it. `bytes` needs room for a whole record.
std::size_t encode_record(ObjectType type, const ObjectFields& fields, unsigned char* bytes) {
  const Layout& layout = layout_of(type);
  std::size_t length = 0;
  std::size_t k = 0;
  for (const std::int32_t value : fields.first(layout.count)) {
    const int width = layout.width[k++];
    if (!encode_field(value, width, bytes + length))
      break;
    length += static_cast<std::size_t>(width);
  }
  return length;
}

// Reads the first `present` fields of an object that the end of the map may cut off, and sets the
// others to 0. If the read falls short, `fields` is not changed.
void read_object_start(RecordFile& file,
                       const MapHeader& header,
                       ObjectType type,
                       int n,
                       int present,
                       ObjectFields& fields) {
  if (!valid_type(type) || n < 0 || present < 0 || present > field_count(type)) {
    file.mark_unusable();
    return;
  }
  std::array<unsigned char, 44> record{};
  // The offset of the next field is the length of those before it; when all are present there is
  // no next field, so the record size is used.
  const int bytes =
      present == field_count(type) ? record_size(type) : field_offset(type, present + 1);
  if (bytes > 0 &&
      file.read_at(object_position(header, type, n), record.data(),
                   static_cast<std::size_t>(bytes)) != static_cast<std::size_t>(bytes)) {
    file.mark_unusable();
    return;
  }
  for (int k = 1; k <= field_count(type); ++k) {
    const FieldInfo& info = field_info(type, k);
    // Cleared first because decode_value leaves its target alone when a value does not fit.
    fields[k] = 0;
    if (k <= present)
      decode_value(record.data() + field_offset(type, k), info.width, info.is_signed, fields[k]);
  }
}

void write_object(RecordFile& file,
                  const MapHeader& header,
                  ObjectType type,
                  int n,
                  const ObjectFields& fields) {
  // Unlike the reading functions, this one also checks the upper bound: a record past the count
  // would overwrite what follows the block.
  if (!valid_type(type) || n < 0 || n >= object_count(header, type)) {
    file.mark_unusable();
    return;
  }
  std::array<unsigned char, 44> record{};
  const std::size_t length = encode_record(type, fields, record.data());
  bool complete = length == static_cast<std::size_t>(record_size(type));
  // The fields before one that does not fit its width are still written.
  if (length > 0 &&
      file.write_at(object_position(header, type, n), record.data(), length) != length)
    complete = false;
  if (!complete)
    file.mark_unusable();
}

bool copy_file_blocks(RecordFile& source, RecordFile& destination, ContentHash* hash) {
  // Large blocks while the file lasts; what a read gives is written, up to the end.
  std::vector<unsigned char> buffer(std::size_t{1} << 16);
  std::int64_t position = 1;
  for (;;) {
    const std::size_t got = source.read_at(position, buffer.data(), buffer.size());
    if (got == 0)
      return true;
    // The hash, when wanted, takes the bytes as read and before the write, so after a failed write
    // it already covers that block.
    if (hash != nullptr)
      hash->add(std::span(buffer).first(got));
    if (destination.write_at(position, buffer.data(), got) != got)
      return false;
    // Moves on by what was read, not by the block size, so a short read leaves no gap in the copy.
    position += static_cast<std::int64_t>(got);
  }
}

}  // namespace quarrix
