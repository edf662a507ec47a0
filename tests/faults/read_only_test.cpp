#include <gtest/gtest.h>
#include <sys/stat.h>

#include "document/document_fixture.h"
#include "faults/fault_fixture.h"

namespace quarrix {
namespace {

// A map in a directory that may not be written, itself read-only (an installed game):
// it opens, its working copy goes to the temporary directory, a save over it says why
// it cannot be done, and the edits can be saved elsewhere. Run as user nobody when the
// tests run as root, so that the permission bits apply.
TEST(ReadOnly, MapInAReadOnlyDirectoryOpensAndSavesElsewhere) {
  TempDir scratch;
  const fs::path maps = scratch / "maps";
  const fs::path out = scratch / "out";
  const fs::path temporary = scratch / "tmp";
  for (const fs::path& d : {maps, out, temporary})
    fs::create_directory(d);
  const fs::path map = maps / "A.MAP";
  ASSERT_TRUE(make_map("sample", map));
  const FileBytes original = file_bytes(map);
  for (const fs::path& p : {scratch.path(), maps, out, temporary, map})
    give_to_child_user(p.string());
  ::chmod(map.c_str(), 0444);
  ::chmod(maps.c_str(), 0555);

  std::string copy;
  std::string message;
  const std::string report = in_child(true, [&]() -> std::string {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const Played p = play(
        map.string(), {edit_keys("5"), [&](ProgramState& ps) { copy = ps.doc.working_copy_path(); },
                       "F3 Enter", [&](ProgramState& ps) { message = ps.console.row_text(14); },
                       "Esc", save_as_keys(map.string(), "../out/B.MAP"), "\"q\""});
    std::string problems;
    if (p.end != ProgramEnd::quit || p.keys_left != 0)
      problems += "the run did not end by its q\n" + p.screen;
    if (copy.rfind(temporary.string() + "/quarrix-", 0) != 0)
      problems += "working copy at " + copy + "\n";
    if (!has_text(message, "Cannot save: the file is read-only"))
      problems += "message: " + message + "\n";
    return problems;
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(file_bytes(map), original);
  EXPECT_EQ(names_in(maps), std::vector<std::string>{"A.MAP"});
  EXPECT_EQ(file_bytes(out / "B.MAP"), with_wallptr(original, 5));
  EXPECT_EQ(names_in(out), std::vector<std::string>{"B.MAP"});
  EXPECT_TRUE(names_in(temporary).empty()) << "the working copy is deleted at the end";
}

// A read-only map in a writable directory: it opens, the working copy goes next to it as
// usual, and the edits are saved under another name.
TEST(ReadOnly, ReadOnlyMapFileOpensAndIsSavedElsewhere) {
  TempDir scratch;
  const fs::path map = scratch / "A.MAP";
  ASSERT_TRUE(make_map("sample", map));
  const FileBytes original = file_bytes(map);
  give_to_child_user(scratch.path().string());
  give_to_child_user(map.string());
  ::chmod(map.c_str(), 0444);
  std::string copy;
  const std::string report = in_child(true, [&]() -> std::string {
    const Played p = play(
        map.string(), {edit_keys("5"), [&](ProgramState& ps) { copy = ps.doc.working_copy_path(); },
                       save_as_keys(map.string(), "B.MAP"), "F3 Enter \"q\""});
    if (p.end != ProgramEnd::quit || p.keys_left != 0)
      return "the run did not end by its q\n" + p.screen;
    if (copy != (scratch / "quarrix.tmp").string())
      return "working copy at " + copy;
    return "";
  });
  EXPECT_EQ(report, "");
  // F3 after the first save proposes B.MAP: the map itself is not written again.
  EXPECT_EQ(file_bytes(map), original);
  EXPECT_EQ(permission_bits(map.string()), 0444u);
  EXPECT_EQ(file_bytes(scratch / "B.MAP"), with_wallptr(original, 5));
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"A.MAP", "B.MAP"}));
}

}  // namespace
}  // namespace quarrix
