// The writes a search run holds fail in the middle of the run: the program ends through
// the fatal end at that moment, the map is as it was, and the next opening gives back
// every change of the run up to there from the journal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "document/journal_format.h"
#include "faults/fault_fixture.h"
#include "search/run_keys.h"

namespace quarrix {
namespace {

// The largest map, whose sprites start here (counted from 0).
constexpr std::size_t k_first_sprite = 22 + 1024 * 40 + 2 + 8192 * 32 + 2;
constexpr std::size_t k_sprite_size = 44;
// A page of the sprites that the test's map holds as zeros: a hole in the working copy
// reads as the same bytes, and writing into it needs room on the disk.
constexpr std::size_t k_page_size = 4096;
constexpr std::size_t k_zero_page = 80 * k_page_size;
// The run: field 1 (x) of sprites 500 to 650, "elemx+1", writes held 20 sprites at a
// time. Sprite 558 is the first in the zero page, so the third write fails.
constexpr int k_first = 500;
constexpr int k_last = 650;
constexpr int k_held_sprites = 20;
constexpr int k_changes_made = 60;

std::size_t x_of_sprite(int n) {
  return k_first_sprite + k_sprite_size * static_cast<std::size_t>(n);
}

FileBytes with_x_plus_one(FileBytes map, int first, int count) {
  for (int n = first; n < first + count; ++n) {
    const std::size_t at = x_of_sprite(n);
    std::uint32_t x = 0;
    for (int i = 3; i >= 0; --i)
      x = x << 8 | static_cast<unsigned char>(map[at + static_cast<std::size_t>(i)]);
    ++x;
    for (int i = 0; i < 4; ++i)
      map[at + static_cast<std::size_t>(i)] = static_cast<char>((x >> (8 * i)) & 0xFF);
  }
  return map;
}

enum class Fault { size_limit, disk_full };

TEST(HeldWritesFault, AWriteFailingMidRunEndsTheProgramAndTheNextOpeningRecoversTheRun) {
  ASSERT_LT(x_of_sprite(k_first + 2 * k_held_sprites - 1), k_zero_page);
  ASSERT_GE(x_of_sprite(k_first + 3 * k_held_sprites - 1), k_zero_page);
  for (const Fault fault : {Fault::size_limit, Fault::disk_full}) {
    SCOPED_TRACE(fault == Fault::size_limit ? "file-size limit" : "disk full");
    TempDir scratch;
    fs::path dir = scratch.path();
    std::unique_ptr<SmallDisk> disk;
    if (fault == Fault::disk_full) {
      dir = scratch / "disk";
      disk = std::make_unique<SmallDisk>(dir, "2m");
      if (!disk->mounted()) {
        std::cout << "no tmpfs mount allowed here: the disk-full row is skipped\n";
        continue;
      }
    }
    const fs::path map = dir / "MAP.MAP";
    ASSERT_TRUE(make_map("largest", map));
    FileBytes original = file_bytes(map);
    original.replace(k_zero_page, k_page_size, k_page_size, '\0');
    write_file(map, original);

    std::unique_ptr<FileSizeLimit> limit;
    bool arranged = false;
    const auto take_the_room = [&](ProgramState& ps) {
      ps.doc.set_held_bound(k_held_sprites * k_sprite_size);
      if (fault == Fault::size_limit) {
        limit = std::make_unique<FileSizeLimit>(k_zero_page);
        arranged = true;
        return;
      }
      const int fd = ::open(ps.doc.working_copy_path().c_str(), O_WRONLY | O_CLOEXEC);
      arranged = fd >= 0 && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                        static_cast<off_t>(k_zero_page), k_page_size) == 0;
      if (fd >= 0)
        ::close(fd);
      arranged = arranged && disk->fill();
    };
    const std::string form = replace_function_auto("elemx+1") + only_current_field() +
                             objects_range(std::to_string(k_first), std::to_string(k_last));
    const Played p = play(map.string(), {"Alt+3 F5 " + form, take_the_room, "F5"});
    limit.reset();
    ASSERT_TRUE(arranged);
    EXPECT_EQ(p.end, ProgramEnd::fatal) << p.screen;
    EXPECT_EQ(p.keys_left, 0u);
    EXPECT_TRUE(has_text(p.screen, " *** ERROR - program execution terminated ***")) << p.screen;
    EXPECT_TRUE(file_bytes(map) == original) << "the map as it was";
    if (disk)
      fs::remove(dir / "filler");
    ASSERT_EQ(names_in(dir), (std::vector<std::string>{"MAP.MAP", "quarrix.jnl"}));

    const FileBytes left = file_bytes(dir / "quarrix.jnl");
    const journal::ParsedJournal parsed =
        journal::parse_journal(std::vector<std::uint8_t>(left.begin(), left.end()));
    EXPECT_EQ(parsed.state, journal::JournalState::whole) << parsed.problem;
    EXPECT_EQ(parsed.changes.size(), static_cast<std::size_t>(k_changes_made))
        << "every change up to the write that failed";

    std::string offer;
    const Played next =
        play(map.string(),
             {[&](ProgramState& ps) { offer = ps.console.dump_text(); }, "\"y\" F3 Enter \"q\""});
    EXPECT_EQ(next.end, ProgramEnd::quit) << next.screen;
    EXPECT_TRUE(has_text(offer, "It left unsaved edits: 60 values, made")) << offer;
    EXPECT_TRUE(file_bytes(map) == with_x_plus_one(original, k_first, k_changes_made))
        << "the map with the run's changes up to the failure, byte for byte";
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"MAP.MAP"});
  }
}

}  // namespace
}  // namespace quarrix
