/*
 * Writes small files byte by byte, runs the record functions on them through a RecordFile, and
 * compares the decoded values or the bytes left on disk with tables worked out by hand. Positions
 * given to the functions count from 1, while byte buffers count from 0, hence the "- 1" and "+ 1"
 * throughout. Object positions depend on the counts in the map header, so a test fills or reads a
 * MapHeader before it touches an object. Entries never reached are recognised by fill values such
 * as 9 or 77 set beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/map_document.h"
#include "document_fixture.h"

namespace quarrix {
namespace {

// One stored value, low byte first, and the number it must read as. The same bytes appear with
// both signs: {0x00, 0x80} is 0x8000, so 32768 unsigned and 32768 - 65536 = -32768 signed.
struct WidthCase {
  Bytes stored;
  bool is_signed;
  std::int32_t expected;
};

TEST(ReadFieldValue, WidthsAndSignedness) {
  // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an int,
  // so negating it would not give an int constant.
  const WidthCase cases[] = {
      {{0xFF}, true, -1},
      {{0xFF}, false, 255},
      {{0x80}, true, -128},
      {{0x7F}, true, 127},
      {{0x00, 0x80}, true, -32768},
      {{0x00, 0x80}, false, 32768},
      {{0xFF, 0xFF}, false, 65535},
      {{0xFF, 0x7F}, true, 32767},
      {{0x34, 0x12}, false, 0x1234},
      {{0x00, 0x00, 0x00, 0x80}, true, -2147483647 - 1},
      {{0xFF, 0xFF, 0xFF, 0x7F}, false, 2147483647},
      {{0x00, 0xFC, 0xFF, 0xFF}, true, -1024},
      {{0x07, 0x00, 0x00, 0x00}, false, 7},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // The marker bytes 0xAA and 0xBB stand on either side of the value, so a read that starts one
    // byte early or runs one byte long gives a wrong number instead of passing by luck.
    Bytes file{0xAA};  // the value starts at position 2
    file.insert(file.end(), c.stored.begin(), c.stored.end());
    file.push_back(0xBB);
    write_bytes(dir.file("v"), file);
    RecordFile f = open_record_file(dir.file("v"));
    const Result<std::int32_t> value =
        read_field_value(f, 2, static_cast<int>(c.stored.size()), c.is_signed);
    // Must be an ASSERT: the next line dereferences the result, which holds a value only on
    // success.
    ASSERT_TRUE(value) << "expected " << c.expected << ": " << value.reason();
    EXPECT_EQ(*value, c.expected) << "bytes " << c.stored.size() << " signed " << c.is_signed
                                  << " expected " << c.expected;
  }
}

// All reads share one open file, so this also shows that a failed read_field_value does not spoil
// the file for the next one. That differs from read_object, whose failure makes every later access
// fail.
TEST(ReadFieldValue, FailuresSayWhy) {
  TempDir dir;
  write_bytes(dir.file("v"), {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF});
  RecordFile f = open_record_file(dir.file("v"));
  // Each row can fail for one reason only. In the last one, position 1 and five bytes lie inside
  // the six-byte file, so the width alone is refused.
  struct Case {
    std::int64_t position;
    int width;
    bool is_signed;
    const char* reason;
  } cases[] = {
      {6, 2, false, "the end of the file"},  // one byte short of the end
      {7, 1, false, "the end of the file"},  // just past the end
      {100, 4, true, "the end of the file"},
      {3, 4, false, "the value does not fit a field"},  // 4294967295 needs more than 31 bits
      {1, 5, false, "no field is 5 bytes wide"},
  };
  for (const auto& c : cases) {
    const Result<std::int32_t> value = read_field_value(f, c.position, c.width, c.is_signed);
    EXPECT_FALSE(value) << "position " << c.position;
    EXPECT_EQ(value.reason(), c.reason) << "position " << c.position;
  }
  // Position 3 holds four 0xFF bytes. Unsigned they exceed 2147483647 and were refused above;
  // signed they are -1, which fits.
  const Result<std::int32_t> fits = read_field_value(f, 3, 4, true);
  ASSERT_TRUE(fits) << "the same bytes read signed fit";
  EXPECT_EQ(*fits, -1);
}

// A width accepts both its signed and its unsigned range, so one byte takes -128 to 255, and -1
// and 255 are stored as the same 0xFF. The sign is therefore settled only when the value is read.
TEST(WriteFieldValue, TwoComplementOfTheWidth) {
  struct Case {
    int width;
    std::int64_t value;
    Bytes expected;
  } cases[] = {
      {1, -1, {0xFF}},
      {1, 255, {0xFF}},
      {1, -128, {0x80}},
      {2, -32768, {0x00, 0x80}},
      {2, 65535, {0xFF, 0xFF}},
      {4, -1024, {0x00, 0xFC, 0xFF, 0xFF}},
      {4, 2147483647, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    write_bytes(dir.file("v"), Bytes(6, 0x11));
    {
      RecordFile f = open_record_file(dir.file("v"));
      EXPECT_TRUE(write_field_value(f, 2, c.width, c.value)) << "value " << c.value;
    }
    // Position 2 is index 1, so the value lands there and the 0x11 bytes before and after it must
    // survive.
    Bytes expected(6, 0x11);
    std::copy(c.expected.begin(), c.expected.end(), expected.begin() + 1);
    EXPECT_EQ(read_bytes(dir.file("v")), expected) << "value " << c.value;
  }
}

TEST(WriteFieldValue, ValueOutsideTheWidthWritesNothing) {
  TempDir dir;
  // The values lie just outside the accepted ranges: 256 and -129 for one byte, 65536 for two.
  // Storing only their low bytes would change the 0x11 filling and be noticed below.
  for (const auto& [width_in, value] :
       {std::pair{1, std::int64_t{256}}, std::pair{1, std::int64_t{-129}},
        std::pair{2, std::int64_t{65536}}}) {
    write_bytes(dir.file("v"), Bytes(4, 0x11));
    {
      RecordFile f = open_record_file(dir.file("v"));
      EXPECT_FALSE(write_field_value(f, 1, width_in, value)) << "value " << value;
    }
    EXPECT_EQ(read_bytes(dir.file("v")), Bytes(4, 0x11)) << "value " << value;
  }
}

TEST(WriteFieldValue, ReadOnlyFileFails) {
  TempDir dir;
  write_bytes(dir.file("v"), Bytes(4, 0));
  // The value 5 fits two bytes and position 1 is inside the file, so the read-only opening is all
  // that can make the write fail.
  RecordFile f = open_record_file(dir.file("v"), O_RDONLY);
  EXPECT_FALSE(write_field_value(f, 1, 2, 5));
}

// With 3 sectors and 10 walls, walls start at 22 + 3 * 40 + 2 = 144 and sprites at 144 + 10 * 32 +
// 2 = 466. The 2 added each time is the count stored before the records. Entry 9, the sprite
// count, is not needed for any position.
TEST(ObjectPosition, ExamplesOfTheLayout) {
  MapHeader h{};
  h[7] = 3;
  h[8] = 10;
  EXPECT_EQ(object_position(h, ObjectType::sector, 0) - 1, 22);
  EXPECT_EQ(object_position(h, ObjectType::sector, 2) - 1, 102);
  EXPECT_EQ(object_position(h, ObjectType::wall, 0) - 1, 144);
  EXPECT_EQ(object_position(h, ObjectType::wall, 1) - 1, 176);
  EXPECT_EQ(object_position(h, ObjectType::sprite, 0) - 1, 466);
  EXPECT_EQ(object_position(h, ObjectType::sprite, 2) - 1, 554);
}

// A header of 22 bytes, numwalls, numsprites, with zero-filled records.
Bytes layout(int sectors, int walls, int sprites) {
  // The 26 bytes are the 22 of the header plus the two later counts. For layout(3, 10, 2) numwalls
  // is at 142, numsprites at 464, and the file is 554 bytes long.
  Bytes b(static_cast<std::size_t>(26 + 40 * sectors + 32 * walls + 44 * sprites), 0);
  put_le(b, 0, 7, 4);
  put_le(b, 4, -1000, 4);
  put_le(b, 8, 2000, 4);
  put_le(b, 12, -3000, 4);
  put_le(b, 16, 1536, 2);
  put_le(b, 18, 1, 2);
  put_le(b, 20, sectors, 2);
  put_le(b, static_cast<std::size_t>(22 + 40 * sectors), walls, 2);
  put_le(b, static_cast<std::size_t>(24 + 40 * sectors + 32 * walls), sprites, 2);
  return b;
}

TEST(ReadMapHeader, ReadsAllNineEntries) {
  TempDir dir;
  write_bytes(dir.file("m"), layout(3, 10, 2));
  RecordFile f = open_record_file(dir.file("m"), O_RDONLY);
  MapHeader h{};
  read_map_header(f, h);
  EXPECT_EQ(h, (MapHeader{7, -1000, 2000, -3000, 1536, 1, 3, 10, 2}));
  EXPECT_TRUE(f.usable());
}

// The lengths cut the file just before and just after an entry is complete. At 143 bytes only one
// byte of numwalls (142 and 143) is there, so entry 8 becomes 0 and entry 9 keeps its 9; at 144
// entry 8 reads 10 and entry 9 fails.
TEST(ReadMapHeader, FailingEntryBecomesZeroLaterEntriesKeepTheirValues) {
  const Bytes full = layout(3, 10, 2);
  struct Case {
    std::size_t length;
    MapHeader expected;
  } cases[] = {
      {0, {0, 9, 9, 9, 9, 9, 9, 9, 9}},
      {3, {0, 9, 9, 9, 9, 9, 9, 9, 9}},
      {21, {7, -1000, 2000, -3000, 1536, 1, 0, 9, 9}},
      {22, {7, -1000, 2000, -3000, 1536, 1, 3, 0, 9}},
      {143, {7, -1000, 2000, -3000, 1536, 1, 3, 0, 9}},
      {144, {7, -1000, 2000, -3000, 1536, 1, 3, 10, 0}},
      {465, {7, -1000, 2000, -3000, 1536, 1, 3, 10, 0}},
      {466, {7, -1000, 2000, -3000, 1536, 1, 3, 10, 2}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    write_bytes(dir.file("m"), Bytes(full.begin(), full.begin() + static_cast<long>(c.length)));
    RecordFile f = open_record_file(dir.file("m"), O_RDONLY);
    MapHeader h;
    h.fill(9);
    read_map_header(f, h);
    EXPECT_EQ(h, c.expected) << "file of " << c.length << " bytes";
  }
}

TEST(ReadMapHeader, VersionAboveSignedRangeIsAFailure) {
  TempDir dir;
  Bytes b = layout(0, 0, 0);
  // 0x80000000 is 2147483648, one more than a signed 32-bit entry can hold. All four bytes are
  // present, so this failure comes from the value and not from the file's length.
  put_le(b, 0, 0x80000000LL, 4);
  write_bytes(dir.file("m"), b);
  RecordFile f = open_record_file(dir.file("m"), O_RDONLY);
  MapHeader h;
  h.fill(5);
  read_map_header(f, h);
  EXPECT_EQ(h[1], 0);
  EXPECT_EQ(h[2], 5) << "reading stops at the failing entry";
}

TEST(ReadObject, DecodesEveryFieldAtItsOffset) {
  TempDir dir;
  Bytes b = layout(3, 10, 2);
  // Wall 0 at 144: x-coord -5, point2 1, nextwall -1, shade 255 (signed, -1), extra -2.
  put_le(b, 144, -5, 4);
  put_le(b, 152, 1, 2);
  put_le(b, 154, -1, 2);
  b[144 + 20] = 0xFF;
  b[144 + 22] = 0xFF;  // xrepeat unsigned
  put_le(b, 144 + 30, -2, 2);
  // Sprite 1 at 466 + 44: statnum 0x8000, sectnum 0xFFFF.
  put_le(b, 510 + 24, 0xFFFF, 2);
  put_le(b, 510 + 26, 0x8000, 2);
  write_bytes(dir.file("m"), b);
  RecordFile f = open_record_file(dir.file("m"));
  MapHeader h{};
  // The header has to be read first: its 3 sectors and 10 walls are what put wall 0 at 144 and
  // sprite 1 at 510.
  read_map_header(f, h);
  ObjectFields fields{};
  read_object(f, h, ObjectType::wall, 0, fields);
  EXPECT_EQ(fields[1], -5);
  EXPECT_EQ(fields[3], 1);
  EXPECT_EQ(fields[4], -1);
  EXPECT_EQ(fields[9], -1);
  EXPECT_EQ(fields[11], 255);
  EXPECT_EQ(fields[17], -2);
  read_object(f, h, ObjectType::sprite, 1, fields);
  EXPECT_EQ(fields[14], 65535);
  EXPECT_EQ(fields[15], -32768);
  EXPECT_TRUE(f.usable());
}

// A whole record is decoded field by field by its width; each field must have the value
// it reads as alone, for bytes that make every width's extremes and signs.
TEST(DecodeRecord, EachFieldReadsAsTheFieldAlone) {
  TempDir dir;
  for (const ObjectType type : k_object_types) {
    const auto size = static_cast<std::size_t>(record_size(type));
    std::vector<Bytes> records = {Bytes(size, 0x00), Bytes(size, 0xFF), Bytes(size, 0x80),
                                  Bytes(size, 0x7F), Bytes(size)};
    // The last record gets a different byte at each index (13, 110, 207, ...), so a field decoded
    // from a wrong offset shows up, which the four uniform records cannot reveal.
    for (std::size_t i = 0; i < size; ++i)
      records.back()[i] = static_cast<std::uint8_t>(i * 97 + 13);
    for (const Bytes& record : records) {
      ObjectFields fields{};
      ASSERT_TRUE(decode_record(type, record.data(), record.size(), fields));
      write_bytes(dir.file("r"), record);
      RecordFile file = open_record_file(dir.file("r"));
      for (int k = 1; k <= field_count(type); ++k) {
        const FieldInfo& info = field_info(type, k);
        // field_offset counts from 0 inside the record and file positions count from 1, hence the
        // 1 added.
        const Result<std::int32_t> alone =
            read_field_value(file, 1 + field_offset(type, k), info.width, info.is_signed);
        ASSERT_TRUE(alone) << alone.reason();
        EXPECT_EQ(fields[k], *alone)
            << type_number(type) << " field " << k << " byte " << static_cast<int>(record[0]);
      }
    }
  }
}

TEST(ReadObject, ShortReadStopsAtTheFirstMissingByte) {
  TempDir dir;
  Bytes b = layout(1, 0, 0);
  for (int k = 0; k < 40; ++k)
    b[22 + static_cast<std::size_t>(k)] = 1;
  // Cut inside sector 0's floorz (offset 8 in the record, 4 bytes): 10 bytes of the record.
  b.resize(22 + 10);
  write_bytes(dir.file("m"), b);
  RecordFile f = open_record_file(dir.file("m"));
  MapHeader h{};
  // The sector count is set by hand, since reading the header would fail here: numwalls would be
  // at byte 62 and the file has 32.
  h[7] = 1;
  ObjectFields fields;
  fields.fill(77);
  read_object(f, h, ObjectType::sector, 0, fields);
  EXPECT_EQ(fields[1], 257);
  EXPECT_EQ(fields[2], 257);
  EXPECT_EQ(fields[3], 0x01010101);
  EXPECT_EQ(fields[4], 0) << "the field that failed";
  for (int k = 5; k <= 23; ++k)
    EXPECT_EQ(fields[static_cast<std::size_t>(k)], 77) << "field " << k << " keeps its value";
  EXPECT_FALSE(f.usable());

  // Every later access fails, even where the file has bytes.
  fields.fill(77);
  // The first failure sticks. This read fails at field 1 and leaves field 2 at 77, although the
  // bytes of both are in the file.
  read_object(f, h, ObjectType::sector, 0, fields);
  EXPECT_EQ(fields[1], 0);
  EXPECT_EQ(fields[2], 77);
  EXPECT_FALSE(read_field_value(f, 1, 1, false));
}

TEST(WriteObject, WritesTheWholeRecordAndRefusesObjectsBeyondTheCount) {
  TempDir dir;
  write_bytes(dir.file("m"), layout(2, 3, 1));
  RecordFile f = open_record_file(dir.file("m"));
  MapHeader h{};
  read_map_header(f, h);
  ObjectFields out{};
  // Signed fields get negative values and the others positive ones, so a field read back with the
  // wrong sign or from its neighbour's place differs.
  for (int k = 1; k <= 23; ++k)
    out[static_cast<std::size_t>(k)] = field_signed(ObjectType::sprite, k) ? -k : k;
  write_object(f, h, ObjectType::sprite, 0, out);
  ASSERT_TRUE(f.usable());
  ObjectFields in{};
  read_object(f, h, ObjectType::sprite, 0, in);
  EXPECT_EQ(in, out);
  const Bytes bytes = read_bytes(dir.file("m"));
  // Two sectors take 80 bytes and three walls 96, so sprite 0 starts at 202 and ends at 246, the
  // end of the file.
  const std::size_t sprite0 = 26 + 80 + 96;
  EXPECT_EQ(bytes[sprite0 + 16], 0xFA) << "shade -6";
  EXPECT_EQ(bytes.size(), sprite0 + 44);

  write_object(f, h, ObjectType::sprite, 1, out);
  EXPECT_FALSE(f.usable());
  EXPECT_EQ(read_bytes(dir.file("m")), bytes) << "nothing written for sprite 1 of 1";
}

TEST(WriteObject, FieldOutsideItsWidthStopsTheWrite) {
  TempDir dir;
  write_bytes(dir.file("m"), layout(1, 0, 0));
  RecordFile f = open_record_file(dir.file("m"));
  MapHeader h{};
  read_map_header(f, h);
  ObjectFields out{};
  out.fill(3);
  // One byte holds at most 255. Fields are written in order, so the eight before this one reach
  // the file and stay there: a refused write_object is not rolled back.
  out[9] = 300;  // ceilshade, one byte at offset 20
  write_object(f, h, ObjectType::sector, 0, out);
  EXPECT_FALSE(f.usable());
  const Bytes bytes = read_bytes(dir.file("m"));
  EXPECT_EQ(bytes[22 + 19], 0) << "ceilheinum high byte written";
  EXPECT_EQ(bytes[22 + 18], 3) << "fields before the bad one written";
  EXPECT_EQ(bytes[22 + 20], 0) << "nothing from the bad field on";
  EXPECT_EQ(bytes[22 + 24], 0);
}

TEST(CopyFileBlocks, CopiesExactlyTheSourceBytes) {
  TempDir dir;
  // The sizes cover an empty source, less than 4096 bytes, exactly 4096, one byte either side of
  // it, and several times that with a remainder.
  for (std::size_t size : {0, 1, 15, 255, 4095, 4096, 4097, 10000}) {
    Bytes source(size);
    // The pattern repeats every 251 bytes, which does not divide 4096, so a block copied twice,
    // skipped or swapped gives different bytes.
    for (std::size_t i = 0; i < size; ++i)
      source[i] = static_cast<std::uint8_t>((i * 7 + size) % 251);
    write_bytes(dir.file("s"), source);
    write_bytes(dir.file("d"), {});
    RecordFile s = open_record_file(dir.file("s"), O_RDONLY);
    RecordFile d = open_record_file(dir.file("d"));
    EXPECT_TRUE(copy_file_blocks(s, d)) << "size " << size;
    EXPECT_EQ(read_bytes(dir.file("d")), source) << "size " << size;
  }
}

// The target is longer than the source: its first 5000 bytes are replaced and the last 1000 stay,
// so copying does not shorten a file.
TEST(CopyFileBlocks, LeavesBytesBeyondTheSourceAndReportsWriteFailure) {
  TempDir dir;
  write_bytes(dir.file("s"), Bytes(5000, 1));
  write_bytes(dir.file("d"), Bytes(6000, 2));
  {
    RecordFile s = open_record_file(dir.file("s"), O_RDONLY);
    RecordFile d = open_record_file(dir.file("d"));
    EXPECT_TRUE(copy_file_blocks(s, d));
  }
  Bytes expected(6000, 2);  // made whole: a resize is a false alarm of GCC 12 -O3
  std::fill_n(expected.begin(), 5000, 1);
  EXPECT_EQ(read_bytes(dir.file("d")), expected);

  RecordFile s = open_record_file(dir.file("s"), O_RDONLY);
  RecordFile d = open_record_file(dir.file("d"), O_RDONLY);
  EXPECT_FALSE(copy_file_blocks(s, d));
}

}  // namespace
}  // namespace quarrix
