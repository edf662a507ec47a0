#include <gtest/gtest.h>

#include <functional>

#include "document/map_document.h"
#include "document_fixture.h"
#include "support/failing_writes.h"

namespace quarrix::test {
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
  std::int32_t before = 0;

  HeldSample() {
    if (!make_map("sample", dir.file("SAMPLE.MAP")))
      std::abort();
    doc.open_map(dir.file("SAMPLE.MAP"));
    doc.make_working_copy();
    before = ceilingz_in(on_disk());
    doc.hold_writes(true);
    doc.read_object(ObjectType::sector, 1);
    doc.object_fields[3] = -1024;
    doc.write_object(ObjectType::sector, 1);
  }
  Bytes on_disk() const { return read_bytes(doc.working_copy_path()); }
};

// A held object stays in memory, is read back from there, and reaches the working copy
// at each of the moments that can no longer do without it.
TEST(HeldWrites, AHeldObjectReachesTheWorkingCopyWhenItMustAndNotBefore) {
  const struct {
    const char* what;
    std::function<void(MapDocument&)> act;
  } cases[] = {
      {"flush", [](MapDocument& d) { d.flush_writes(); }},
      {"holding ends", [](MapDocument& d) { d.hold_writes(false); }},
      {"another object read", [](MapDocument& d) { d.read_object(ObjectType::wall, 0); }},
      {"another object written",
       [](MapDocument& d) {
         d.read_object(ObjectType::sector, 2);
         d.write_object(ObjectType::sector, 2);
       }},
      {"the file reached directly", [](MapDocument& d) { (void)d.working_copy(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeldSample s;
    ASSERT_NE(s.before, -1024);
    EXPECT_EQ(ceilingz_in(s.on_disk()), s.before);
    s.doc.object_fields[3] = 0;
    s.doc.read_object(ObjectType::sector, 1);
    EXPECT_EQ(s.doc.object_fields[3], -1024) << "read back from memory";
    c.act(s.doc);
    EXPECT_EQ(ceilingz_in(s.on_disk()), -1024);
    EXPECT_TRUE(s.doc.copy_usable());
  }
}

TEST(HeldWrites, ASaveIncludesTheHeldObject) {
  HeldSample s;
  EXPECT_EQ(s.doc.save_as(s.dir.file("SAVED.MAP")), "");
  EXPECT_EQ(ceilingz_in(read_bytes(s.dir.file("SAVED.MAP"))), -1024);
}

TEST(HeldWrites, AFailedHeldWriteIsReportedByTheFlush) {
  HeldSample s;
  // The held object is written before the writes begin to fail; hold another.
  ASSERT_TRUE(make_working_copy_writes_fail(s.doc));
  s.doc.read_object(ObjectType::sector, 2);
  s.doc.object_fields[3] = 512;
  s.doc.write_object(ObjectType::sector, 2);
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
  doc.read_object(ObjectType::sector, 1);
  doc.object_fields[3] = -1024;
  doc.write_object(ObjectType::sector, 1);
  EXPECT_EQ(ceilingz_in(read_bytes(doc.working_copy_path())), -1024);
  Bytes changed = read_bytes(doc.working_copy_path());
  put_le(changed, k_ceilingz_offset, 77, 4);
  write_bytes(doc.working_copy_path(), changed);
  doc.read_object(ObjectType::sector, 1);
  EXPECT_EQ(doc.object_fields[3], 77);
}

}  // namespace
}  // namespace quarrix::test
