// The journal through the whole program: recovery at opening (the box, Y and N), a
// journal that does not fit the map, a journal cut short, and the journal written
// before a change reaches the screen. A program killed at some key wait is played by
// taking the journal's bytes at that moment and putting them back after the run.
#include <gtest/gtest.h>

#include "document/journal_format.h"
#include "faults/fault_fixture.h"

namespace quarrix {
namespace {

const char* const k_question = "Recover these edits? (Y/N)";

// A run's journal as it is at one key wait, to be put back after the run as if the
// program had been killed there.
struct Snapshot {
  fs::path path;
  FileBytes bytes;
  Step take() {
    return Step([this](ProgramState& ps) {
      path = ps.doc.journal_path();
      bytes = file_bytes(path);
    });
  }
  void put_back() const { write_file(path, bytes); }
};

// sector 0: wallptr (field 1), wallnum (field 2), ceilingz (field 3)
std::string sector_0_edits(int count) {
  const char* const edits[] = {"Down Enter Del \"5\" Enter", "Right Enter Del \"77\" Enter",
                               "Right Enter Del \"1024-\" Enter"};
  std::string keys;
  for (int i = 0; i < count; ++i)
    keys += std::string(edits[i]) + " ";
  return keys;
}

FileBytes with_sector_0(FileBytes map, int count) {
  map = with_wallptr(map, 5);
  if (count >= 2) {
    map[24] = 77;
    map[25] = 0;
  }
  if (count >= 3) {
    const std::uint32_t v = static_cast<std::uint32_t>(-1024);
    for (int i = 0; i < 4; ++i)
      map[26 + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return map;
}

struct Killed {
  TempDir scratch;
  fs::path map = scratch / "MAP.MAP";
  FileBytes original;
  Snapshot journal;

  // The program edits `count` fields and is killed after them.
  explicit Killed(int count) {
    if (!make_map("sample", map))
      std::abort();
    original = file_bytes(map);
    const Played p = play(map.string(), {sector_0_edits(count), journal.take(), "\"q\" \"n\""});
    if (p.end != ProgramEnd::quit || journal.bytes.empty())
      std::abort();
    journal.put_back();
  }
};

Step screen_into(std::string& screen) {
  return Step([&screen](ProgramState& ps) { screen = ps.console.dump_text(); });
}

TEST(Recovery, TheBoxOffersTheEditsYesGivesThemBackNoDeletesThem) {
  const struct {
    const char* what;
    const char* keys;  // answering the box, then what follows it
    bool recovered;
  } cases[] = {
      {"yes", "\"y\" F3 Enter \"q\"", true},
      {"Esc and other keys do not answer; then yes", "Esc Space \"x\" \"Y\" F3 Enter \"q\"", true},
      {"no", "\"n\" \"q\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Killed k(2);
    std::string box;
    const Played p = play(k.map.string(), {screen_into(box), c.keys});
    EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
    EXPECT_EQ(p.keys_left, 0u);
    EXPECT_TRUE(has_text(box, k_question)) << box;
    EXPECT_TRUE(has_text(box, "It left unsaved edits: 2 values, made")) << box;
    EXPECT_EQ(file_bytes(k.map), c.recovered ? with_sector_0(k.original, 2) : k.original);
    EXPECT_EQ(names_in(k.scratch.path()), std::vector<std::string>{"MAP.MAP"});
    // Nothing is offered any more.
    std::string next;
    const Played again = play(k.map.string(), {screen_into(next), "\"q\""});
    EXPECT_EQ(again.end, ProgramEnd::quit);
    EXPECT_FALSE(has_text(next, k_question)) << next;
  }
}

// After a recovery the edits are unsaved changes of this map: leaving asks, and undo
// takes them back one by one to the map as it is on disk.
TEST(Recovery, RecoveredEditsAreUnsavedAndCanBeUndone) {
  Killed k(3);
  std::string after_y;
  std::string after_undo;
  std::string at_the_end;
  const Played p =
      play(k.map.string(), {"\"y\"", screen_into(after_y), "\"u\"", screen_into(after_undo),
                            "\"u\" \"u\" \"u\"", screen_into(at_the_end), "\"q\""});
  EXPECT_EQ(p.end, ProgramEnd::quit) << "no question after undoing back to the map";
  EXPECT_EQ(p.keys_left, 0u);
  EXPECT_TRUE(has_text(after_y, "Recovered: 3 values")) << after_y;
  EXPECT_TRUE(has_text(after_undo, "Undone: sector 0 ceilingz back to -16384")) << after_undo;
  EXPECT_TRUE(has_text(at_the_end, "Nothing to undo")) << at_the_end;
  EXPECT_EQ(file_bytes(k.map), k.original);

  Killed again(1);
  const Played leave = play(again.map.string(), {"\"y\" \"q\"", screen_into(after_y), "\"n\""});
  EXPECT_TRUE(has_text(after_y, "Save Current File ?")) << after_y;
  EXPECT_EQ(leave.end, ProgramEnd::quit);
}

TEST(Recovery, AJournalThatDoesNotFitIsRefusedKeptAsideAndTheMapOpensAsItIs) {
  const struct {
    const char* what;
    std::function<void(Killed&)> spoil;
    const char* reason;
  } cases[] = {
      {"the map changed since", [](Killed& k) { write_file(k.map, with_wallptr(k.original, 9)); },
       "but the map has changed since, so it was not applied."},
      {"the journal damaged",
       [](Killed& k) {
         FileBytes b = k.journal.bytes;
         b[b.size() / 2] ^= 0x20;
         write_file(k.journal.path, b);
       },
       "but it is damaged, so it was not applied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Killed k(2);
    c.spoil(k);
    const FileBytes map_before = file_bytes(k.map);
    const FileBytes journal_before = file_bytes(k.journal.path);
    std::string notice;
    const Played p = play(k.map.string(), {screen_into(notice), "Space \"q\""});
    EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
    EXPECT_EQ(p.keys_left, 0u) << "the notice takes one key; nothing is unsaved";
    EXPECT_TRUE(has_text(notice, c.reason)) << notice;
    EXPECT_TRUE(has_text(notice, "It is kept as quarrix-kept-1.jnl.")) << notice;
    EXPECT_EQ(file_bytes(k.map), map_before);
    EXPECT_EQ(names_in(k.scratch.path()),
              (std::vector<std::string>{"MAP.MAP", "quarrix-kept-1.jnl"}));
    EXPECT_EQ(file_bytes(k.scratch / "quarrix-kept-1.jnl"), journal_before);
  }
}

// Killed while writing the journal's last record: cut at any byte of that record, the
// next run offers and gives back every edit before it, and nothing else.
TEST(Recovery, AJournalCutInItsLastRecordGivesBackEveryEditBeforeIt) {
  Killed three(3);
  const FileBytes& full = three.journal.bytes;
  // Where the last record begins: the end of the whole records of a journal one byte short.
  const std::size_t last_record =
      journal::parse_journal(std::vector<std::uint8_t>(full.begin(), full.end() - 1)).whole_length;
  ASSERT_GT(full.size(), last_record + 16);
  for (std::size_t cut = last_record; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    write_file(three.journal.path, FileBytes(full.begin(), full.begin() + static_cast<long>(cut)));
    write_file(three.map, three.original);
    std::string box;
    const Played p = play(three.map.string(), {screen_into(box), "\"y\" F3 Enter \"q\""});
    ASSERT_EQ(p.end, ProgramEnd::quit) << p.screen;
    ASSERT_TRUE(has_text(box, "It left unsaved edits: 2 values, made")) << box;
    ASSERT_EQ(file_bytes(three.map), with_sector_0(three.original, 2));
    ASSERT_EQ(names_in(three.scratch.path()), std::vector<std::string>{"MAP.MAP"});
  }
}

// A prompted search-and-replace holds its writes back until an object is done; still,
// when a hit's prompt waits for its key, the changes before it are in the journal.
TEST(Journal, AChangeIsInTheJournalBeforeItIsShown) {
  TempDir scratch;
  const fs::path map = scratch / "MAP.MAP";
  ASSERT_TRUE(make_map("sample", map));
  std::vector<std::size_t> journalled;
  const Step count([&](ProgramState& ps) {
    const journal::ParsedJournal j = journal::parse_journal([&] {
      const FileBytes b = file_bytes(ps.doc.journal_path());
      return std::vector<std::uint8_t>(b.begin(), b.end());
    }());
    journalled.push_back(j.state == journal::JournalState::whole ? j.changes.size() : 999);
  });
  const Played p =
      play(map.string(), {"Alt+2 F5 Space Up Space \"elemx+1\" Enter F5", count, "Enter", count,
                          "Enter", count, "Space", count, "Esc Space \"q\" \"n\""});
  EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
  EXPECT_EQ(p.keys_left, 0u);
  EXPECT_EQ(journalled, (std::vector<std::size_t>{0, 1, 2, 2})) << "a skipped hit changes nothing";
}

}  // namespace
}  // namespace quarrix
