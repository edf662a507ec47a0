#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "document/journal_format.h"
#include "document/map_document.h"
#include "document_fixture.h"
#include "support/file_size_limit.h"

namespace quarrix {
namespace {

using Verdict = LeftEdits::Verdict;

// A map open in a document, edited field by field as the value editor does.
struct Session {
  explicit Session(const std::string& map) {
    doc.open_map(map);
    doc.make_working_copy();
  }
  void edit(ObjectType type, int n, int field, std::int32_t value) {
    doc.read_object(type, n, fields);
    ASSERT_NE(fields[field], value) << "no edit";
    doc.commit_field(type, n, fields, field, value);
    ASSERT_TRUE(doc.copy_usable());
  }
  // Every field of every object of a type set to `value`, as one step (a search run).
  void run_over(ObjectType type, std::int32_t value) {
    doc.hold_writes(true);
    doc.begin_step(StepKind::search_run);
    for (int n = 0; n < object_count(doc.map_header, type); ++n)
      for (int f = 1; f <= field_count(type); ++f) {
        doc.read_object(type, n, fields);
        doc.commit_field(type, n, fields, f, value);
      }
    doc.end_step();
    doc.hold_writes(false);
  }
  Bytes copy() {
    doc.flush_writes();
    EXPECT_TRUE(doc.copy_usable());
    return read_bytes(doc.working_copy_path());
  }
  // The program dies here: its journal stays as it is on disk, nothing else does.
  Bytes die() {
    const std::string path = doc.journal_path();
    const Bytes left = read_bytes(path);
    doc.close_map();
    write_bytes(path, left);
    return left;
  }
  MapDocument doc;
  ObjectFields fields{};  // the object being edited
};

struct Folder {
  Folder() {
    if (!make_map("sample", map()))
      std::abort();
    original = read_bytes(map());
  }
  std::string map() const { return dir.file("SAMPLE.MAP"); }
  TempDir dir;
  Bytes original;
};

// How many fields differ between two working copies of one map.
std::size_t fields_differing(const Bytes& a, const Bytes& b, const MapHeader& header) {
  std::size_t n = 0;
  for (const ObjectType type : k_object_types)
    for (int object = 0; object < object_count(header, type); ++object)
      for (int field = 1; field <= field_count(type); ++field) {
        const auto at = static_cast<std::size_t>(object_position(header, type, object) - 1 +
                                                 field_offset(type, field));
        n += !std::equal(a.begin() + static_cast<std::ptrdiff_t>(at),
                         a.begin() + static_cast<std::ptrdiff_t>(at) + field_width(type, field),
                         b.begin() + static_cast<std::ptrdiff_t>(at));
      }
  return n;
}

TEST(Undo, EditsAndRunsGoBackAndForthThroughTheWorkingCopy) {
  Folder f;
  Session s(f.map());
  std::vector<Bytes> states = {s.copy()};
  s.edit(ObjectType::wall, 12, 3, 913);
  states.push_back(s.copy());
  s.edit(ObjectType::sector, 0, 3, -1024);
  states.push_back(s.copy());
  s.run_over(ObjectType::wall, 5);
  states.push_back(s.copy());
  s.run_over(ObjectType::sprite, 3);
  states.push_back(s.copy());
  const StepKind kinds[] = {StepKind::edit, StepKind::edit, StepKind::search_run,
                            StepKind::search_run};
  for (std::size_t i = 4; i > 0; --i) {
    const auto step = s.doc.undo();
    ASSERT_TRUE(step) << i;
    EXPECT_EQ(step->kind, kinds[i - 1]) << i;
    EXPECT_TRUE(s.doc.copy_usable());
    EXPECT_EQ(s.copy(), states[i - 1]) << "undone down to state " << i - 1;
  }
  EXPECT_FALSE(s.doc.undo()) << "nothing left to undo";
  EXPECT_EQ(s.copy(), expected_working_copy(f.original));
  for (std::size_t i = 1; i <= 4; ++i) {
    ASSERT_TRUE(s.doc.redo()) << i;
    EXPECT_EQ(s.copy(), states[i]) << "redone up to state " << i;
  }
  EXPECT_FALSE(s.doc.redo()) << "nothing left to redo";
}

// A run may change one field twice (an object chosen twice by its function): undoing
// it must give the first value back, not the middle one.
TEST(Undo, AFieldChangedTwiceInOneStepGetsItsFirstValueBack) {
  Folder f;
  Session s(f.map());
  const Bytes opened = s.copy();
  s.doc.hold_writes(true);
  s.doc.begin_step(StepKind::search_run);
  for (const std::int32_t v : {111, 222, 333}) {
    s.doc.read_object(ObjectType::sector, 2, s.fields);
    s.doc.commit_field(ObjectType::sector, 2, s.fields, 7, v);
    s.doc.read_object(ObjectType::wall, 0, s.fields);
    s.doc.commit_field(ObjectType::wall, 0, s.fields, 1, v);
  }
  s.doc.end_step();
  s.doc.hold_writes(false);
  const Bytes after = s.copy();
  ASSERT_TRUE(s.doc.undo());
  EXPECT_EQ(s.copy(), opened);
  ASSERT_TRUE(s.doc.redo());
  EXPECT_EQ(s.copy(), after);
}

// "Unsaved changes" is true exactly when the working copy differs from the map as
// last saved or opened, whichever way the history got there.
TEST(Undo, UnsavedChangesFollowTheStateOfTheLastSave) {
  Folder f;
  Session s(f.map());
  EXPECT_FALSE(s.doc.has_unsaved_changes());
  s.edit(ObjectType::wall, 1, 3, 907);
  EXPECT_TRUE(s.doc.has_unsaved_changes());
  s.doc.undo();
  EXPECT_FALSE(s.doc.has_unsaved_changes()) << "back at the opening";
  s.doc.redo();
  ASSERT_EQ(s.doc.save_as(f.map()).reason(), "");
  EXPECT_FALSE(s.doc.has_unsaved_changes());
  s.doc.undo();
  EXPECT_TRUE(s.doc.has_unsaved_changes()) << "the map holds the edit, the copy does not";
  s.doc.redo();
  EXPECT_FALSE(s.doc.has_unsaved_changes()) << "back at the save";
  s.edit(ObjectType::wall, 2, 3, 908);
  s.doc.undo();
  EXPECT_FALSE(s.doc.has_unsaved_changes()) << "undone back to the save";
  s.doc.redo();
  EXPECT_TRUE(s.doc.has_unsaved_changes()) << "redone past it";
  ASSERT_EQ(s.doc.save_as(f.dir.file("OTHER.MAP")).reason(), "");
  EXPECT_FALSE(s.doc.has_unsaved_changes()) << "saved under another name";
  s.doc.undo();
  s.doc.undo();
  s.edit(ObjectType::wall, 3, 3, 909);  // drops the saved state from the history
  s.doc.undo();
  EXPECT_TRUE(s.doc.has_unsaved_changes()) << "no state of the history is the saved one";
  EXPECT_EQ(s.doc.history().step_count(), 1u) << "saving kept the history";
}

TEST(Journal, IsMadeBesideTheWorkingCopyPrivateLockedAndGoesWithIt) {
  Folder f;
  ASSERT_TRUE(make_map("nosprites", f.dir.file("B.MAP")));
  Session a(f.map());
  Session b(f.dir.file("B.MAP"));
  EXPECT_EQ(a.doc.journal_path(), f.dir.file("quarrix.jnl"));
  EXPECT_EQ(b.doc.journal_path(), f.dir.file("quarrix-1.jnl")) << "the next free name";
  for (const std::string& path : {a.doc.journal_path(), b.doc.journal_path()}) {
    EXPECT_EQ(permission_bits(path), 0600u) << path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << path << " is held by its program";
    ::close(fd);
  }
  a.doc.close_map();
  b.edit(ObjectType::wall, 0, 3, 904);
  b.doc.close_map(MapDocument::JournalFate::keep_if_unsaved);
  EXPECT_EQ(names_in(f.dir.path()),
            (std::vector<std::string>{"B.MAP", "SAMPLE.MAP", "quarrix-1.jnl"}))
      << "only a journal with unsaved edits stays after an end by a signal";
  Session c(f.map());
  c.doc.close_map(MapDocument::JournalFate::keep_if_unsaved);
  EXPECT_EQ(names_in(f.dir.path()),
            (std::vector<std::string>{"B.MAP", "SAMPLE.MAP", "quarrix-1.jnl"}));
}

// A symbolic link at the journal's name is never followed, neither to write a journal
// nor to read one at opening, whatever it leads to.
TEST(Journal, NeverFollowsASymbolicLink) {
  Folder f;
  // A genuine left journal of this map, kept elsewhere, and a file that must not change.
  TempDir elsewhere;
  {
    Session s(f.map());
    s.edit(ObjectType::wall, 0, 3, 999);
    write_bytes(elsewhere.file("left.jnl"), read_bytes(s.doc.journal_path()));
  }
  write_bytes(elsewhere.file("victim"), Bytes{'v', 'i', 'c'});
  ::chmod(elsewhere.file("victim").c_str(), 0644);
  for (const std::string& target :
       {elsewhere.file("left.jnl"), elsewhere.file("victim"), elsewhere.file("nothing")}) {
    SCOPED_TRACE(target);
    const Bytes left_before = read_bytes(elsewhere.file("left.jnl"));
    ASSERT_EQ(::symlink(target.c_str(), f.dir.file("quarrix.jnl").c_str()), 0);
    {
      Session s(f.map());
      EXPECT_TRUE(s.doc.find_left_edits().empty()) << "a link is no left journal";
      EXPECT_EQ(s.doc.journal_path(), f.dir.file("quarrix-1.jnl"));
      s.edit(ObjectType::sector, 1, 3, 905);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(f.dir.file("quarrix.jnl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_EQ(read_bytes(elsewhere.file("left.jnl")), left_before);
    EXPECT_EQ(read_bytes(elsewhere.file("victim")), (Bytes{'v', 'i', 'c'}));
    EXPECT_EQ(permission_bits(elsewhere.file("victim")), 0644u);
    EXPECT_FALSE(exists(elsewhere.file("nothing")));
    EXPECT_EQ(names_in(f.dir.path()), (std::vector<std::string>{"SAMPLE.MAP", "quarrix.jnl"}));
    ::unlink(f.dir.file("quarrix.jnl").c_str());
  }
}

TEST(Recovery, ALeftJournalGivesBackItsEditsAndItsHistory) {
  Folder f;
  Bytes at_death;
  std::int64_t before = 0;
  {
    Session s(f.map());
    before = static_cast<std::int64_t>(std::time(nullptr));
    s.edit(ObjectType::wall, 12, 3, 913);
    s.edit(ObjectType::wall, 12, 3, 914);  // the same field again: one value
    s.edit(ObjectType::sector, 0, 3, -1024);
    s.run_over(ObjectType::sprite, 3);
    s.edit(ObjectType::sector, 1, 1, 902);
    s.doc.undo();  // not part of what is recovered, but redoable
    at_death = s.copy();
    s.die();
  }
  Session s(f.map());
  std::vector<LeftEdits> left = s.doc.find_left_edits();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].verdict, Verdict::recoverable);
  EXPECT_EQ(left[0].name, "quarrix.jnl");
  EXPECT_EQ(left[0].values,
            fields_differing(at_death, expected_working_copy(f.original), s.doc.map_header));
  EXPECT_GT(left[0].values, 100u);
  EXPECT_GE(left[0].first_time, before);
  EXPECT_LE(left[0].last_time, static_cast<std::int64_t>(std::time(nullptr)));
  s.doc.recover(left[0]);
  EXPECT_EQ(s.copy(), at_death);
  EXPECT_TRUE(s.doc.has_unsaved_changes());
  EXPECT_EQ(s.doc.journal_path(), f.dir.file("quarrix.jnl")) << "the left journal carries on";
  EXPECT_EQ(names_in(f.dir.path()),
            (std::vector<std::string>{"SAMPLE.MAP", "quarrix.jnl", "quarrix.tmp"}));
  ASSERT_TRUE(s.doc.redo()) << "the undone edit came back as undone";
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(s.doc.undo());
  EXPECT_FALSE(s.doc.undo());
  EXPECT_EQ(s.copy(), expected_working_copy(f.original));
  EXPECT_FALSE(s.doc.has_unsaved_changes());
}

// A mend of the start changes a header entry: it is undone and redone with its step,
// saved with the map, and recovered from a left journal with its objects.
TEST(Recovery, AMendOfTheStartGoesWithItsStepThroughUndoSaveAndRecovery) {
  Folder f;
  const auto mend = [](Session& s) {
    s.doc.hold_writes(true);
    s.doc.begin_step(StepKind::mend);
    s.doc.commit_header(6, 3);
    s.doc.read_object(ObjectType::wall, 11, s.fields);
    s.doc.commit_field(ObjectType::wall, 11, s.fields, 4, -1);
    s.doc.end_step();
    s.doc.hold_writes(false);
  };
  {
    Session s(f.map());
    mend(s);
    EXPECT_EQ(s.doc.map_header[6], 3);
    EXPECT_EQ(s.doc.true_header[18], 3);
    ASSERT_TRUE(s.doc.undo());
    EXPECT_EQ(s.doc.map_header[6], 0);
    EXPECT_EQ(s.doc.true_header[18], 0);
    EXPECT_EQ(s.copy(), expected_working_copy(f.original));
    ASSERT_TRUE(s.doc.redo());
    EXPECT_EQ(s.doc.map_header[6], 3);
    EXPECT_EQ(s.doc.save_as(f.dir.file("SAVED.MAP")).reason(), "");
    const Bytes saved = read_bytes(f.dir.file("SAVED.MAP"));
    EXPECT_EQ(saved[18], 3);
    EXPECT_EQ(saved[19], 0);
    s.doc.close_map();
  }
  std::filesystem::remove(f.dir.file("SAVED.MAP"));
  {
    Session s(f.map());
    mend(s);
    s.die();
  }
  Session s(f.map());
  std::vector<LeftEdits> left = s.doc.find_left_edits();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].verdict, Verdict::recoverable);
  EXPECT_EQ(left[0].values, 2u);
  s.doc.recover(left[0]);
  EXPECT_EQ(s.doc.map_header[6], 3);
  EXPECT_EQ(s.doc.true_header[18], 3);
  ASSERT_TRUE(s.doc.undo());
  EXPECT_EQ(s.doc.map_header[6], 0);
  EXPECT_EQ(s.copy(), expected_working_copy(f.original));
}

// Edits made after a recovery join the journal, and a second death recovers them all.
TEST(Recovery, ARecoveredJournalTakesFurtherEdits) {
  Folder f;
  {
    Session s(f.map());
    s.edit(ObjectType::wall, 1, 3, 901);
    s.die();
  }
  Bytes at_death;
  {
    Session s(f.map());
    auto left = s.doc.find_left_edits();
    ASSERT_EQ(left.size(), 1u);
    s.doc.recover(left[0]);
    s.edit(ObjectType::wall, 2, 3, 902);
    at_death = s.copy();
    s.die();
  }
  Session s(f.map());
  auto left = s.doc.find_left_edits();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].values, 2u);
  s.doc.recover(left[0]);
  EXPECT_EQ(s.copy(), at_death);
}

// Runs longer than what the journal gathers at once (their changes reach it in several
// records, split where the history's storage is), undone, with new steps after an undo
// dropping what could have been redone: at any death, the journal recovers the
// working copy as it was, and every step back to the map.
TEST(Recovery, LongRunsUndoneAndReplacedAreJournalledAsTheyHappened) {
  TempDir dir;
  const std::string map = dir.file("WALLS.MAP");
  ASSERT_TRUE(make_map("walls 400", map));
  const Bytes original = read_bytes(map);
  using Act = std::function<void(Session&)>;
  const Act run = [](Session& s) { s.run_over(ObjectType::wall, 7); };
  const Act run_again = [](Session& s) { s.run_over(ObjectType::wall, 9); };
  const Act edit = [](Session& s) { s.edit(ObjectType::wall, 5, 1, 1234); };
  const Act undo = [](Session& s) { ASSERT_TRUE(s.doc.undo()); };
  const Act redo = [](Session& s) { ASSERT_TRUE(s.doc.redo()); };
  const struct {
    const char* what;
    std::vector<Act> acts;
    std::size_t steps;  // in effect at the death
  } cases[] = {
      {"a long run", {run}, 1},
      {"a long run undone, then an edit", {run, undo, edit}, 1},
      {"an edit, a run undone, another run", {edit, run, undo, run_again}, 2},
      {"two runs, both undone, one redone, an edit", {run, run_again, undo, undo, redo, edit}, 2},
  };
  for (const auto& c : cases) {
    Bytes at_death;
    {
      Session s(map);
      for (const Act& act : c.acts)
        act(s);
      at_death = s.copy();
      s.die();
    }
    Session s(map);
    auto left = s.doc.find_left_edits();
    ASSERT_EQ(left.size(), 1u) << c.what;
    ASSERT_EQ(left[0].verdict, Verdict::recoverable) << c.what;
    s.doc.recover(left[0]);
    EXPECT_EQ(s.copy(), at_death) << c.what;
    for (std::size_t i = 0; i < c.steps; ++i)
      ASSERT_TRUE(s.doc.undo()) << c.what;
    EXPECT_FALSE(s.doc.undo()) << c.what;
    EXPECT_EQ(s.copy(), expected_working_copy(original)) << c.what;
    s.doc.close_map();
  }
}

// Killed while a record was being written: whatever byte the file ends at, what is
// recovered is every edit before the cut one and nothing else.
TEST(Recovery, AJournalCutInItsLastRecordRecoversEverythingBeforeIt) {
  Folder f;
  Bytes journal;
  Bytes before_last;
  std::size_t last_record_start = 0;
  {
    Session s(f.map());
    s.edit(ObjectType::wall, 4, 3, 40);
    s.edit(ObjectType::sprite, 2, 5, 41);
    before_last = s.copy();
    last_record_start = read_bytes(s.doc.journal_path()).size();
    s.edit(ObjectType::sector, 3, 4, 42);
    journal = s.die();
  }
  ASSERT_GT(journal.size(), last_record_start + 16);
  const std::string path = f.dir.file("quarrix.jnl");
  for (std::size_t cut = last_record_start; cut < journal.size(); ++cut) {
    SCOPED_TRACE(cut);
    write_bytes(path, Bytes(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(cut)));
    Session s(f.map());
    auto left = s.doc.find_left_edits();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].verdict, Verdict::recoverable);
    EXPECT_EQ(left[0].values, 2u);
    s.doc.recover(left[0]);
    ASSERT_EQ(s.copy(), before_last);
    // Carried on after the cut: the torn bytes are gone, so the next edit reads back.
    s.edit(ObjectType::sector, 3, 4, 43);
    const journal::ParsedJournal p = journal::parse_journal(read_bytes(path));
    EXPECT_EQ(p.state, journal::JournalState::whole);
    EXPECT_EQ(p.changes.size(), 3u);
    s.doc.close_map();
  }
}

TEST(Recovery, AJournalForAChangedMapIsKeptAsideNeverApplied) {
  Folder f;
  Bytes journal;
  {
    Session s(f.map());
    s.edit(ObjectType::wall, 0, 3, 907);
    journal = s.die();
  }
  const struct {
    const char* what;
    std::function<Bytes(Bytes)> change;
  } cases[] = {
      {"one byte of a wall",
       [](Bytes m) {
         m[200] ^= 1;
         return m;
       }},
      {"the trailer",
       [](Bytes m) {
         m.back() ^= 1;
         return m;
       }},
      {"one byte longer",
       [](Bytes m) {
         m.push_back(0);
         return m;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(f.map(), c.change(f.original));
    write_bytes(f.dir.file("quarrix.jnl"), journal);
    const Bytes changed = read_bytes(f.map());
    {
      Session s(f.map());
      auto left = s.doc.find_left_edits();
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0].verdict, Verdict::map_changed);
      EXPECT_EQ(s.doc.keep_left_edits_aside(left[0]), "quarrix-kept-1.jnl");
      EXPECT_EQ(s.copy(), expected_working_copy(changed)) << "nothing applied";
      EXPECT_FALSE(s.doc.has_unsaved_changes());
    }
    EXPECT_EQ(read_bytes(f.dir.file("quarrix-kept-1.jnl")), journal);
    EXPECT_EQ(read_bytes(f.map()), changed);
    EXPECT_EQ(names_in(f.dir.path()),
              (std::vector<std::string>{"SAMPLE.MAP", "quarrix-kept-1.jnl"}));
    ::unlink(f.dir.file("quarrix-kept-1.jnl").c_str());
  }
}

TEST(Recovery, ADamagedJournalIsKeptAsideUnderAFreeName) {
  Folder f;
  Bytes journal;
  {
    Session s(f.map());
    s.edit(ObjectType::wall, 0, 3, 907);
    s.edit(ObjectType::wall, 1, 3, 908);
    journal = s.die();
  }
  Bytes damaged = journal;
  damaged[damaged.size() - 20] ^= 0x10;  // inside the last record: no cut, a wrong byte
  write_bytes(f.dir.file("quarrix.jnl"), damaged);
  write_bytes(f.dir.file("quarrix-kept-1.jnl"), Bytes{'o', 'l', 'd'});
  Session s(f.map());
  auto left = s.doc.find_left_edits();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].verdict, Verdict::damaged);
  EXPECT_FALSE(left[0].problem.empty());
  EXPECT_EQ(s.doc.keep_left_edits_aside(left[0]), "quarrix-kept-2.jnl");
  EXPECT_EQ(read_bytes(f.dir.file("quarrix-kept-1.jnl")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(read_bytes(f.dir.file("quarrix-kept-2.jnl")), damaged);
  EXPECT_EQ(s.copy(), expected_working_copy(f.original));
}

// Saved over the map, edited further, then killed: the map on disk holds the saved
// state, and the journal recovers what came after it, with the history before it.
TEST(Recovery, AfterASaveTheEditsSinceTheSaveAreRecovered) {
  Folder f;
  Bytes at_death;
  {
    Session s(f.map());
    s.edit(ObjectType::wall, 5, 3, 950);
    ASSERT_EQ(s.doc.save_as(f.map()).reason(), "");
    s.edit(ObjectType::wall, 6, 3, 960);
    at_death = s.copy();
    s.die();
  }
  const Bytes saved = read_bytes(f.map());
  Session s(f.map());
  auto left = s.doc.find_left_edits();
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(left[0].verdict, Verdict::recoverable);
  EXPECT_EQ(left[0].values, 1u) << "only the edit after the save";
  s.doc.recover(left[0]);
  EXPECT_EQ(s.copy(), at_death);
  ASSERT_TRUE(s.doc.undo());
  EXPECT_FALSE(s.doc.has_unsaved_changes()) << "back at the save";
  EXPECT_EQ(s.copy(), expected_working_copy(saved));
  ASSERT_TRUE(s.doc.undo());
  EXPECT_EQ(s.copy(), expected_working_copy(f.original)) << "before the save";
  EXPECT_TRUE(s.doc.has_unsaved_changes());
}

TEST(Recovery, JournalsOfOtherMapsAreLeftAloneAndEmptyOnesGo) {
  Folder f;
  ASSERT_TRUE(make_map("nosprites", f.dir.file("B.MAP")));
  Bytes of_b;
  {
    Session a(f.map());
    Session b(f.dir.file("B.MAP"));
    b.edit(ObjectType::wall, 0, 3, 901);
    a.edit(ObjectType::wall, 0, 3, 902);
    a.doc.undo();  // a's journal changes nothing in the end
    const Bytes of_a = a.die();
    of_b = b.die();
  }
  {
    Session a(f.map());
    auto left = a.doc.find_left_edits();
    ASSERT_EQ(left.size(), 1u) << "b's journal is not a's";
    EXPECT_EQ(left[0].name, "quarrix.jnl");
    EXPECT_EQ(left[0].verdict, Verdict::nothing_to_recover);
    a.doc.delete_left_edits(left[0]);
  }
  EXPECT_EQ(names_in(f.dir.path()),
            (std::vector<std::string>{"B.MAP", "SAMPLE.MAP", "quarrix-1.jnl"}));
  EXPECT_EQ(read_bytes(f.dir.file("quarrix-1.jnl")), of_b);
  Session b(f.dir.file("B.MAP"));
  auto left = b.doc.find_left_edits();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].verdict, Verdict::recoverable);
}

// Journals whose records are whole and whose identity is this map's, but whose changes
// do not fit it: a change that does not start where the one before left the field is
// damage; one that does not start from the map's value, or names an object the map does
// not have, belongs to another state of the map.
TEST(Recovery, ChangesThatDoNotFitTheMapAreNeverApplied) {
  Folder f;
  journal::MapIdentity identity;
  std::int32_t point2 = 0;
  {
    Session s(f.map());
    identity = s.doc.identity();
    s.doc.read_object(ObjectType::wall, 0, s.fields);
    point2 = s.fields[3];
  }
  auto change = [](int wall, std::int32_t from, std::int32_t to) {
    return FieldChange{FieldChange::place_of(ObjectType::wall, wall, 3), from, to};
  };
  const struct {
    const char* what;
    std::vector<FieldChange> edits;
    Verdict verdict;
  } cases[] = {
      {"following on", {change(0, point2, 5), change(0, 5, 7)}, Verdict::recoverable},
      {"a gap between two changes", {change(0, point2, 5), change(0, 6, 7)}, Verdict::damaged},
      {"not from the map's value", {change(0, point2 + 1, 5)}, Verdict::map_changed},
      {"wall 20 of 20", {change(20, 0, 5)}, Verdict::map_changed},
  };
  for (const auto& c : cases) {
    Bytes bytes(journal::k_mark.begin(), journal::k_mark.end());
    journal::append_record(bytes, journal::RecordKind::opened,
                           journal::identity_payload(1, identity));
    for (const FieldChange& e : c.edits) {
      Bytes p = journal::time_payload(2);
      p.push_back(static_cast<std::uint8_t>(StepKind::edit));
      journal::put_change(p, e);
      journal::append_record(bytes, journal::RecordKind::step, p);
    }
    write_bytes(f.dir.file("quarrix.jnl"), bytes);
    Session s(f.map());
    auto left = s.doc.find_left_edits();
    ASSERT_EQ(left.size(), 1u) << c.what;
    EXPECT_EQ(left[0].verdict, c.verdict) << c.what;
    s.doc.delete_left_edits(left[0]);
  }
}

// A map that ends inside wall 7: a journal that would change a field past its end fits
// no state of this map (such a field cannot be edited), and is refused, never replayed
// into an object that cannot be written.
TEST(Recovery, AChangeToAFieldCutOffByTheMapsEndIsNeverApplied) {
  TempDir dir;
  const std::string map = dir.file("CUT.MAP");
  ASSERT_TRUE(make_map("cut-walls", map));
  journal::MapIdentity identity;
  int cut_field = 0;
  {
    Session s(map);
    identity = s.doc.identity();
    cut_field = s.doc.fields_present(ObjectType::wall, 7) + 1;
    ASSERT_LE(cut_field, field_count(ObjectType::wall)) << "wall 7 is whole";
  }
  const struct {
    const char* what;
    int wall;
    int field;
  } cases[] = {
      {"the first field wall 7 lacks", 7, cut_field},
      {"the last field of wall 7", 7, field_count(ObjectType::wall)},
      {"a wall wholly past the end", 8, 1},
  };
  for (const auto& c : cases) {
    Bytes bytes(journal::k_mark.begin(), journal::k_mark.end());
    journal::append_record(bytes, journal::RecordKind::opened,
                           journal::identity_payload(1, identity));
    Bytes p = journal::time_payload(2);
    p.push_back(static_cast<std::uint8_t>(StepKind::edit));
    journal::put_change(
        p, FieldChange{FieldChange::place_of(ObjectType::wall, c.wall, c.field), 0, 5});
    journal::append_record(bytes, journal::RecordKind::step, p);
    write_bytes(dir.file("quarrix.jnl"), bytes);
    Session s(map);
    auto left = s.doc.find_left_edits();
    ASSERT_EQ(left.size(), 1u) << c.what;
    EXPECT_EQ(left[0].verdict, Verdict::map_changed) << c.what;
    EXPECT_TRUE(s.doc.copy_usable()) << c.what;
    s.doc.delete_left_edits(left[0]);
  }
}

// The journal reaches the file-size limit (set above the map's size, so the working copy
// is made): the edit that cannot be journalled makes the working copy unusable, as a
// failed write does, so the program ends the fatal way; the journal holds no more than
// the limit.
TEST(Journal, AWriteBeyondTheFileSizeLimitMakesTheWorkingCopyUnusable) {
  Folder f;
  const auto limit = static_cast<rlim_t>(f.original.size() + 300);
  const std::string report = in_child(false, [&]() -> std::string {
    FileSizeLimit lower(limit);
    Session s(f.map());
    for (int i = 0; i < 100; ++i) {
      s.doc.read_object(ObjectType::wall, i % 20, s.fields);
      s.doc.commit_field(ObjectType::wall, i % 20, s.fields, 1, 10000 + i);
      if (!s.doc.copy_usable()) {
        struct stat st {};
        ::stat(s.doc.journal_path().c_str(), &st);
        if (static_cast<rlim_t>(st.st_size) > limit || st.st_size + 40 < static_cast<off_t>(limit))
          return "the journal stopped at " + std::to_string(st.st_size);
        return "";
      }
    }
    return "every edit went on";
  });
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace quarrix
