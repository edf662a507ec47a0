#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "document/map_document.h"
#include "document_fixture.h"
#include "support/failing_writes.h"

namespace quarrix {
namespace {

// Sector 1's ceilingz: four bytes after the sector's wallptr and wallnum.
constexpr std::size_t k_ceilingz_offset = 22 + 40 + 4;

std::int32_t ceilingz_in(const Bytes& bytes) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v * 256 + bytes[k_ceilingz_offset + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(v);
}

struct HeldSample {
  TempDir dir;
  MapDocument doc;
  ObjectFields fields{};
  std::int32_t before = 0;

  HeldSample() {
    if (!make_map("sample", dir.file("SAMPLE.MAP")))
      std::abort();
    doc.open_map(dir.file("SAMPLE.MAP"));
    doc.make_working_copy();
    before = ceilingz_in(on_disk());
    doc.hold_writes(true);
    doc.read_object(ObjectType::sector, 1, fields);
    fields[3] = -1024;
    doc.write_object(ObjectType::sector, 1, fields);
  }
  Bytes on_disk() const { return read_bytes(doc.working_copy_path()); }
};

// A held object stays in memory while other objects are read and written, is read back
// from there, and reaches the working copy at each of the moments that can no longer do
// without it.
TEST(HeldWrites, AHeldObjectReachesTheWorkingCopyWhenItMustAndNotBefore) {
  const auto sector_2_changed = [](MapDocument& d) {
    ObjectFields fields{};
    d.read_object(ObjectType::sector, 2, fields);
    fields[3] = 77;
    d.write_object(ObjectType::sector, 2, fields);
    d.object_done();
  };
  const struct {
    const char* what;
    std::function<void(MapDocument&)> act;
    bool written;
  } cases[] = {
      {"flush", [](MapDocument& d) { d.flush_writes(); }, true},
      {"holding ends", [](MapDocument& d) { d.hold_writes(false); }, true},
      {"the file reached directly", [](MapDocument& d) { (void)d.working_copy(); }, true},
      {"the bound reached",
       [&](MapDocument& d) {
         d.set_held_bound(2 * 40);
         sector_2_changed(d);
       },
       true},
      {"another object read",
       [](MapDocument& d) {
         ObjectFields fields{};
         d.read_object(ObjectType::wall, 0, fields);
       },
       false},
      {"another object written", sector_2_changed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeldSample s;
    ASSERT_NE(s.before, -1024);
    EXPECT_EQ(ceilingz_in(s.on_disk()), s.before);
    s.fields[3] = 0;
    s.doc.read_object(ObjectType::sector, 1, s.fields);
    EXPECT_EQ(s.fields[3], -1024) << "read back from memory";
    c.act(s.doc);
    EXPECT_EQ(ceilingz_in(s.on_disk()), c.written ? -1024 : s.before);
    EXPECT_TRUE(s.doc.copy_usable());
    s.doc.read_object(ObjectType::sector, 1, s.fields);
    EXPECT_EQ(s.fields[3], -1024) << "read back after it";
    s.doc.hold_writes(false);
    EXPECT_EQ(ceilingz_in(s.on_disk()), -1024) << "written when holding ends";
  }
}

// Many objects held at once, each read back as last written, and the working copy after
// the flush as if every write had gone to it at once; whatever the bound.
TEST(HeldWrites, ObjectsHeldTogetherReadBackAndReachTheFileAsWritten) {
  for (const std::size_t bound : {std::size_t{1}, std::size_t{200}, MapDocument::k_held_bound}) {
    SCOPED_TRACE(bound);
    TempDir dir;
    ASSERT_TRUE(make_map("largest", dir.file("L.MAP")));
    MapDocument direct;
    direct.open_map(dir.file("L.MAP"));
    direct.make_working_copy();
    MapDocument held;
    held.open_map(dir.file("L.MAP"));
    held.make_working_copy();
    held.set_held_bound(bound);
    held.hold_writes(true);
    ObjectFields direct_fields{};
    ObjectFields held_fields{};
    // Every 7th object of each type changed twice, in two passes, the second reading
    // what the first wrote.
    for (int pass = 0; pass < 2; ++pass)
      for (const ObjectType type : k_object_types)
        for (int n = pass; n < object_count(held.map_header, type); n += 7) {
          for (auto [d, f] : {std::pair{&direct, &direct_fields}, std::pair{&held, &held_fields}}) {
            d->read_object(type, n, *f);
            (*f)[1] = (*f)[1] / 2 + n;
            d->write_object(type, n, *f);
          }
          held.object_done();
          ASSERT_TRUE(held.copy_usable());
          ASSERT_EQ(held_fields, direct_fields);
        }
    for (const ObjectType type : k_object_types)
      for (int n = 0; n < object_count(held.map_header, type); n += 7) {
        held.read_object(type, n, held_fields);
        direct.read_object(type, n, direct_fields);
        ASSERT_EQ(held_fields, direct_fields) << type_number(type) << " " << n;
      }
    held.flush_writes();
    EXPECT_TRUE(held.copy_usable());
    EXPECT_EQ(read_bytes(held.working_copy_path()), read_bytes(direct.working_copy_path()));
  }
}

TEST(HeldWrites, ASaveIncludesTheHeldObject) {
  HeldSample s;
  EXPECT_EQ(s.doc.save_as(s.dir.file("SAVED.MAP")).reason(), "");
  EXPECT_EQ(ceilingz_in(read_bytes(s.dir.file("SAVED.MAP"))), -1024);
}

TEST(HeldWrites, AFailedHeldWriteIsReportedByTheFlush) {
  HeldSample s;
  // The held object is written before the writes begin to fail; hold another.
  ASSERT_TRUE(make_working_copy_writes_fail(s.doc));
  s.doc.read_object(ObjectType::sector, 2, s.fields);
  s.fields[3] = 512;
  s.doc.write_object(ObjectType::sector, 2, s.fields);
  EXPECT_TRUE(s.doc.copy_usable()) << "nothing was written yet";
  s.doc.flush_writes();
  EXPECT_FALSE(s.doc.copy_usable());
}

// Without holding, every write goes to the working copy at once and every read comes
// from it, so a change behind the program's back is seen at the next read.
TEST(HeldWrites, WithoutHoldingReadsAndWritesGoToTheFile) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("SAMPLE.MAP"));
  doc.make_working_copy();
  ObjectFields fields{};
  doc.read_object(ObjectType::sector, 1, fields);
  fields[3] = -1024;
  doc.write_object(ObjectType::sector, 1, fields);
  EXPECT_EQ(ceilingz_in(read_bytes(doc.working_copy_path())), -1024);
  Bytes changed = read_bytes(doc.working_copy_path());
  put_le(changed, k_ceilingz_offset, 77, 4);
  write_bytes(doc.working_copy_path(), changed);
  doc.read_object(ObjectType::sector, 1, fields);
  EXPECT_EQ(fields[3], 77);
}

}  // namespace
}  // namespace quarrix
