#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "document/map_document.h"

namespace quarrix {

namespace {

bool valid_type(ObjectType type) {
  return type_number(type) >= 1 && type_number(type) <= 3;
}

// Little-endian bytes to a value; false when it does not fit 32 signed bits.
bool decode_value(const unsigned char* bytes, int width, bool is_signed, std::int32_t& value) {
  std::int64_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = v * 256 + bytes[i];
  if (is_signed && bytes[width - 1] >= 128)
    v -= std::int64_t{1} << (8 * width);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// Two's complement of that width, least significant byte first; false when the value
// fits neither the signed nor the unsigned range of the width.
bool encode_value(std::int64_t value, int width, unsigned char* bytes) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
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

bool valid_width(int width) {
  return width >= 1 && width <= 4;
}

}  // namespace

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

std::int32_t read_field_value(RecordFile& file, std::int64_t position, int& width, bool is_signed) {
  std::array<unsigned char, 4> bytes{};
  std::int32_t value = 0;
  if (!valid_width(width) ||
      file.read_at(position, bytes.data(), static_cast<std::size_t>(width)) !=
          static_cast<std::size_t>(width) ||
      !decode_value(bytes.data(), width, is_signed, value)) {
    width = -1;
    return 0;
  }
  return value;
}

void write_field_value(RecordFile& file, std::int64_t position, int& width, std::int64_t value) {
  std::array<unsigned char, 4> bytes{};
  if (!valid_width(width) || !encode_value(value, width, bytes.data()) ||
      file.write_at(position, bytes.data(), static_cast<std::size_t>(width)) !=
          static_cast<std::size_t>(width))
    width = -1;
}

void read_map_header(RecordFile& file, MapHeader& header) {
  for (int entry = 1; entry <= k_header_entries; ++entry) {
    const HeaderEntryInfo& info = header_info(entry);
    std::int64_t position = info.position;
    if (entry == 8)
      position = 23 + 40 * std::int64_t{header[7]};
    else if (entry == 9)
      position = 25 + 40 * std::int64_t{header[7]} + 32 * std::int64_t{header[8]};
    int width = info.width;
    const std::int32_t value = read_field_value(file, position, width, info.is_signed);
    header[entry] = value;
    if (width < 0)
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
  std::array<unsigned char, 44> record{};
  const int size = record_size(type);
  const std::size_t got =
      file.read_at(object_position(header, type, n), record.data(), static_cast<std::size_t>(size));
  if (!decode_record(type, record.data(), got, fields))
    file.mark_unusable();
}

bool decode_record(ObjectType type,
                   const unsigned char* bytes,
                   std::size_t got,
                   ObjectFields& fields) {
  int offset = 0;
  int k = 0;
  for (auto& slot : fields.first(field_count(type))) {
    const FieldInfo& info = field_info(type, ++k);
    if (static_cast<std::size_t>(offset + info.width) > got) {
      slot = 0;
      return false;
    }
    decode_value(bytes + offset, info.width, info.is_signed, slot);
    offset += info.width;
  }
  return true;
}

std::size_t encode_record(ObjectType type, const ObjectFields& fields, unsigned char* bytes) {
  std::size_t length = 0;
  int k = 0;
  for (const std::int32_t value : fields.first(field_count(type))) {
    const FieldInfo& info = field_info(type, ++k);
    if (!encode_value(value, info.width, bytes + length))
      break;
    length += static_cast<std::size_t>(info.width);
  }
  return length;
}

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

bool copy_file_blocks(RecordFile& source, RecordFile& destination) {
  // Large blocks while the file lasts, then smaller and smaller ones up to its last byte.
  std::vector<unsigned char> buffer(std::size_t{1} << 16);
  std::size_t block = buffer.size();
  std::int64_t position = 1;
  for (;;) {
    if (source.read_at(position, buffer.data(), block) == block) {
      if (destination.write_at(position, buffer.data(), block) != block)
        return false;
      position += static_cast<std::int64_t>(block);
    } else if (block > 1) {
      block /= 16;
    } else {
      return true;
    }
  }
}

}  // namespace quarrix
