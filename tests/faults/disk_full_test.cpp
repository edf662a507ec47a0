#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_fixture.h"

namespace quarrix {
namespace {

const char* const k_fatal = "Error - Program execution terminated";

enum class Fault { disk_full, size_limit };

const char* fault_name(Fault f) {
  return f == Fault::disk_full ? "disk full" : "file-size limit";
}

// The row of the screen (25 lines of text) under the fatal message, from the message's
// column on; empty when the message is not there.
std::string line_under_fatal_message(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);)
    rows.push_back(row);
  for (std::size_t r = 0; r + 1 < rows.size(); ++r)
    if (const auto at = rows[r].find(k_fatal); at != std::string::npos)
      return rows[r + 1].size() > at ? rows[r + 1].substr(at) : "";
  return "";
}

// Where a row's files go: the scratch folder, or for the disk-full row a small disk
// mounted in it.
struct Room {
  fs::path dir;
  std::unique_ptr<SmallDisk> disk;  // only for the disk-full row
};

// Nothing when the disk-full row cannot mount its disk here: the row is skipped.
std::optional<Room> room_for(Fault fault, const TempDir& scratch) {
  if (fault != Fault::disk_full)
    return Room{scratch.path(), nullptr};
  Room room{scratch / "disk", nullptr};
  room.disk = std::make_unique<SmallDisk>(room.dir);
  if (!room.disk->mounted()) {
    std::cout << "no tmpfs mount allowed here: the disk-full row is skipped\n";
    return std::nullopt;
  }
  return room;
}

// Making the working copy fails: the program ends through the fatal error path, the map
// as it was and no working copy left.
TEST(DiskFull, WorkingCopyThatCannotBeWrittenEndsThroughTheFatalPath) {
  for (const Fault fault : {Fault::disk_full, Fault::size_limit}) {
    SCOPED_TRACE(fault_name(fault));
    TempDir scratch;
    const std::optional<Room> room = room_for(fault, scratch);
    if (!room)
      continue;
    const fs::path map = room->dir / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    const auto names = fault == Fault::disk_full ? std::vector<std::string>{"MAP.MAP", "filler"}
                                                 : std::vector<std::string>{"MAP.MAP"};
    if (room->disk) {
      ASSERT_TRUE(room->disk->fill());
    }
    Played p{};
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (fault == Fault::size_limit)
        limit = std::make_unique<FileSizeLimit>(original.size() / 2);
      p = play(map.string(), {"Enter"});
    }
    EXPECT_EQ(p.end, ProgramEnd::fatal) << p.screen;
    EXPECT_TRUE(has_text_anywhere(p.screen, k_fatal)) << p.screen;
    // Under it, why.
    EXPECT_EQ(line_under_fatal_message(p.screen),
              fault == Fault::disk_full ? "cannot make the working copy: disk full"
                                        : "cannot make the working copy: file too large")
        << p.screen;
    EXPECT_EQ(p.keys_left, 0u);
    EXPECT_EQ(file_bytes(map), original);
    EXPECT_EQ(names_in(room->dir), names);
  }
}

// A save that cannot be written says so in the dialog; the old file stays byte for byte,
// no half-made file is left, and the edits can still be saved elsewhere.
TEST(DiskFull, SaveThatCannotBeWrittenKeepsTheOldFileAndTheEdits) {
  for (const Fault fault : {Fault::disk_full, Fault::size_limit}) {
    SCOPED_TRACE(fault_name(fault));
    TempDir scratch;
    const fs::path map = scratch / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    const std::optional<Room> room = room_for(fault, scratch);
    if (!room)
      continue;
    const fs::path& target_dir = room->dir;
    const std::unique_ptr<SmallDisk>& disk = room->disk;
    // Typed in the dialog: the map's directory is current.
    const std::string target_name = disk ? "disk/OLD.MAP" : "OLD.MAP";
    const fs::path target = target_dir / "OLD.MAP";
    ASSERT_TRUE(make_map("nosprites", target));
    const FileBytes old_target = file_bytes(target);
    if (disk) {
      ASSERT_TRUE(disk->fill());
    }
    const auto names = names_in(target_dir);

    std::unique_ptr<FileSizeLimit> limit;
    std::string message;
    const Played p = play(map.string(), {edit_keys("5"),
                                         [&](ProgramState&) {
                                           if (fault == Fault::size_limit)
                                             limit = std::make_unique<FileSizeLimit>(100);
                                         },
                                         save_as_keys(map.string(), target_name) + " \"y\"",
                                         [&](ProgramState& ps) {
                                           message = ps.console.row_text(14);
                                           limit.reset();
                                         },
                                         "Esc", save_as_keys(map.string(), "ELSE.MAP"), "\"q\""});
    EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
    EXPECT_EQ(p.keys_left, 0u);
    const std::string reason = fault == Fault::disk_full ? "disk full" : "file too large";
    EXPECT_TRUE(has_text(message, "Cannot save: " + reason)) << message;
    EXPECT_EQ(file_bytes(target), old_target);
    if (fault == Fault::disk_full) {
      EXPECT_EQ(names_in(target_dir), names);
    }
    EXPECT_EQ(file_bytes(map), original);
    EXPECT_EQ(file_bytes(scratch / "ELSE.MAP"), with_wallptr(original, 5));
    for (const std::string& name : names_in(scratch.path()))
      EXPECT_EQ(name.find("quarrix"), std::string::npos) << name;
  }
}

// The journal cannot grow while a map is edited (its disk full, or the file-size limit
// reached): the edit or the run ends the program the way a failed write of the working
// copy does; the map is as it was and neither the working copy nor the journal is left.
TEST(DiskFull, JournalThatCannotGrowEndsTheProgramAsAFailedWriteDoes) {
  // A replace of every field of every wall: about 4 KB of journal, more than the page
  // that a full disk still gives the journal's first records.
  const std::string run = "Alt+2 F5 Space Up Space \"elemx+1\" Enter Up Up Space F5";
  const struct {
    const char* what;
    Fault fault;
    std::string keys;
  } cases[] = {
      {"disk full, a search run", Fault::disk_full, run},
      {"file-size limit, a search run", Fault::size_limit, run},
      {"file-size limit, one edit", Fault::size_limit, edit_keys("5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const std::optional<Room> room = room_for(c.fault, scratch);
    if (!room)
      continue;
    const fs::path map = room->dir / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    std::unique_ptr<FileSizeLimit> limit;
    bool filled = false;
    // The working copy and the journal's first records are made; then the room goes.
    const auto take_the_room = [&](ProgramState& ps) {
      if (room->disk) {
        filled = room->disk->fill();
        return;
      }
      struct stat st {};
      ::stat(ps.doc.journal_path().c_str(), &st);
      // One edit: the journal as it is; a run: above the working copy, which must stay
      // writable wherever the run writes.
      const auto at = c.keys == run ? static_cast<rlim_t>(original.size() + 300)
                                    : static_cast<rlim_t>(st.st_size);
      limit = std::make_unique<FileSizeLimit>(at);
    };
    const Played p = play(map.string(), {take_the_room, c.keys, "Space \"q\""});
    limit.reset();
    if (room->disk) {
      EXPECT_TRUE(filled);
    }
    EXPECT_EQ(p.end, ProgramEnd::fatal) << p.screen;
    EXPECT_TRUE(has_text_anywhere(p.screen, " *** ERROR - program execution terminated ***"))
        << p.screen;
    EXPECT_EQ(file_bytes(map), original);
    const auto names = room->disk ? std::vector<std::string>{"MAP.MAP", "filler"}
                                  : std::vector<std::string>{"MAP.MAP"};
    EXPECT_EQ(names_in(room->dir), names);
  }
}

}  // namespace
}  // namespace quarrix
