#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "document/journal_format.h"
#include "document/map_document.h"
#include "document/tag_index.h"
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

// What a run's hit does: a commit into the object last read, while writes are held. The
// document takes a shorter way for it than for a commit of any other object; both must
// leave the same object, reads, sectors' walls, tags, history, journal and working copy
// as commits made with nothing held.
TEST(HeldWrites, ARunsCommitsAgreeWithCommitsOfObjectsWrittenAtOnce) {
  enum class Kind { commit, read_again, read_other };
  struct Act {
    Kind kind;
    ObjectType type;
    int n;
    int field = 1;
    std::int32_t value = 0;
  };
  constexpr ObjectType sector = ObjectType::sector;
  constexpr ObjectType wall = ObjectType::wall;
  constexpr ObjectType sprite = ObjectType::sprite;
  const auto commit = [](ObjectType t, int n, int f, std::int32_t v) {
    return Act{Kind::commit, t, n, f, v};
  };
  std::vector<Act> many;  // past a chunk of the history and the journal's batch
  for (int k = 0; k < 4200; ++k)
    many.push_back(commit(wall, 3, 7, 100 + k % 2));
  const struct {
    const char* what;
    std::vector<Act> acts;
  } cases[] = {
      {"fields of one wall, one twice, one set to what it is",
       {commit(wall, 3, 1, 100), commit(wall, 3, 2, -7), commit(wall, 3, 1, 101),
        commit(wall, 3, 7, 5), commit(wall, 3, 7, 5), commit(wall, 3, 17, -1)}},
      {"a sector's walls and its tags",
       {commit(sector, 1, 1, 3), commit(sector, 1, 2, 2), commit(sector, 1, 21, 31),
        commit(sector, 1, 22, 32), commit(sector, 1, 1, 0)}},
      {"the same object read again and another one read between hits",
       {commit(wall, 2, 5, 1), Act{Kind::read_again, wall, 2}, commit(wall, 2, 6, 2),
        Act{Kind::read_other, sprite, 0}, commit(wall, 2, 15, 44), commit(wall, 2, 16, 45)}},
      {"a second visit of objects already changed",
       {commit(sprite, 1, 21, 7), commit(sprite, 2, 21, 8), commit(sprite, 1, 22, 9),
        commit(sector, 0, 3, -512), commit(sprite, 2, 1, 64), commit(sector, 0, 3, -256)}},
      {"one field changed 4,200 times", many},
  };
  struct Side {
    MapDocument doc;
    ObjectFields fields{};  // the caller's object, as a run's
    ObjectType type = ObjectType::sector;
    int n = -1;
  };
  const auto same_lookups = [](Side& held, Side& direct) {
    const SectorWallTable& held_walls = held.doc.sector_walls();
    const SectorWallTable& direct_walls = direct.doc.sector_walls();
    ASSERT_EQ(held_walls.sectors.size(), direct_walls.sectors.size());
    for (std::size_t i = 0; i < held_walls.sectors.size(); ++i) {
      EXPECT_EQ(held_walls.sectors[i].first, direct_walls.sectors[i].first) << i;
      EXPECT_EQ(held_walls.sectors[i].count, direct_walls.sectors[i].count) << i;
    }
    EXPECT_EQ(held_walls.in_order, direct_walls.in_order);
    EXPECT_EQ(held.doc.tag_index().values(), direct.doc.tag_index().values());
  };
  // With the sectors' walls and the tags looked up between hits, and only at the end: a
  // run's hit finds a tag index to forget in the first way, none in the second.
  for (const bool looked_up : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(looked_up ? "looked up between hits" : "looked up at the end");
      SCOPED_TRACE(c.what);
      TempDir dir;
      ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
      Side held;
      Side direct;
      for (Side* side : {&held, &direct}) {
        side->doc.open_map(dir.file("SAMPLE.MAP"));
        side->doc.make_working_copy();
        side->doc.begin_step(StepKind::search_run);
      }
      const Bytes at_start = read_bytes(held.doc.working_copy_path());
      held.doc.hold_writes(true);
      // After every hit of the short cases, every 50th of the long one.
      const std::size_t stride = c.acts.size() > 100 ? 50 : 1;
      for (std::size_t k = 0; k < c.acts.size(); ++k) {
        const Act& act = c.acts[k];
        ASSERT_LT(act.n, object_count(held.doc.map_header, act.type));
        for (Side* side : {&held, &direct}) {
          ObjectFields elsewhere{};
          if (act.kind == Kind::commit && (side->type != act.type || side->n != act.n)) {
            side->type = act.type;
            side->n = act.n;
            side->doc.read_whole_object(act.type, act.n, side->fields);
          }
          if (act.kind == Kind::commit)
            side->doc.commit_field(act.type, act.n, side->fields, act.field, act.value);
          else
            side->doc.read_object(act.type, act.n, elsewhere);
          if (act.kind == Kind::read_again) {
            EXPECT_EQ(elsewhere, side->fields);
          }
        }
        ASSERT_TRUE(held.doc.copy_usable());
        ASSERT_EQ(held.fields, direct.fields);
        ObjectFields held_read{};
        ObjectFields direct_read{};
        held.doc.read_object(act.type, act.n, held_read);
        direct.doc.read_object(act.type, act.n, direct_read);
        ASSERT_EQ(held_read, direct_read);
        if (looked_up && k % stride == 0)
          same_lookups(held, direct);
      }
      same_lookups(held, direct);
      // The journal has what it had at this moment before: the long case's batches too.
      EXPECT_EQ(journal::parse_journal(read_bytes(held.doc.journal_path())).changes,
                journal::parse_journal(read_bytes(direct.doc.journal_path())).changes);
      std::vector<FieldChange> held_changes;
      std::vector<FieldChange> direct_changes;
      for (std::size_t i = 0; i < held.doc.history().change_count(); ++i)
        held_changes.push_back(held.doc.history().change(i));
      for (std::size_t i = 0; i < direct.doc.history().change_count(); ++i)
        direct_changes.push_back(direct.doc.history().change(i));
      EXPECT_EQ(held_changes, direct_changes);
      for (Side* side : {&held, &direct})
        side->doc.end_step();
      held.doc.hold_writes(false);
      EXPECT_EQ(read_bytes(held.doc.working_copy_path()),
                read_bytes(direct.doc.working_copy_path()));
      EXPECT_EQ(journal::parse_journal(read_bytes(held.doc.journal_path())).changes,
                direct_changes);
      EXPECT_EQ(journal::parse_journal(read_bytes(direct.doc.journal_path())).changes,
                direct_changes);
      ASSERT_TRUE(held.doc.undo() && direct.doc.undo());
      EXPECT_EQ(read_bytes(held.doc.working_copy_path()), at_start);
      EXPECT_EQ(read_bytes(direct.doc.working_copy_path()), at_start);
    }
}

}  // namespace
}  // namespace quarrix
