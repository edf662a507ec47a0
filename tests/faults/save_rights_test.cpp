#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iostream>

#include "document/document_fixture.h"
#include "faults/fault_fixture.h"

namespace quarrix {
namespace {

constexpr uid_t k_root = 0;
constexpr uid_t k_other_user = 1000;

// An access list that lets user nobody read and write a file besides its mode.
std::string acl_for_nobody() {
  // Binary value of the system.posix_acl_access attribute, lowest byte first: a version, then
  // entries of tag, permissions and id, 4 + 5 * 8 = 44 bytes in all.
  std::string blob;
  const auto put = [&blob](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      blob += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  // In order: owner, named user, owning group, mask, others. The mask caps what a named user gets,
  // so it must hold 6 as well, or the 6 of user nobody would not allow writing.
  const struct {
    std::uint16_t tag, perm;
    std::uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF},
                 {0x02, 6, k_nobody},
                 {0x04, 4, 0xFFFFFFFF},
                 {0x10, 6, 0xFFFFFFFF},
                 {0x20, 4, 0xFFFFFFFF}};
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return blob;
}

struct Target {
  const char* what;
  const char* folder;  // "shared" (mode 0777) or "sticky" (mode 1777), both root's
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool twin;            // a second hard link beside it
  bool acl;             // an access list entry lets nobody write it
  const char* refusal;  // "" when the save goes through
};

// A target without any write bit is refused as read-only, even to its owner; where a write bit
// exists but does not help user nobody, the refusal is permission denied. In the sticky folder
// even 0666 is not enough, as only the owner of the file or of the folder, or root, may rename or
// remove a file there.
constexpr Target k_targets[] = {
    {"own 0644", "shared", k_nobody, k_nobody, 0644, false, false, ""},
    {"own 0444", "shared", k_nobody, k_nobody, 0444, false, false,
     "Cannot save: the file is read-only"},
    {"root's 0444", "shared", k_root, k_root, 0444, false, false,
     "Cannot save: the file is read-only"},
    {"root's 0644", "shared", k_root, k_root, 0644, false, false, "Cannot save: permission denied"},
    {"root's 0666", "shared", k_root, k_root, 0666, false, false, ""},
    {"root's 0660, group nobody's", "shared", k_root, k_nobody, 0660, false, false, ""},
    {"root's 0640, group nobody's", "shared", k_root, k_nobody, 0640, false, false,
     "Cannot save: permission denied"},
    {"root's 0644 with an access list for nobody", "shared", k_root, k_root, 0644, false, true, ""},
    {"own 0644 with two hard links", "shared", k_nobody, k_nobody, 0644, true, false, ""},
    {"root's 0666 with two hard links", "shared", k_root, k_root, 0666, true, false, ""},
    {"own 0644 in a sticky folder", "sticky", k_nobody, k_nobody, 0644, false, false, ""},
    {"another user's 0666 in a sticky folder", "sticky", k_other_user, k_other_user, 0666, false,
     false, "Cannot save: permission denied"},
    {"another user's 0644 in a sticky folder", "sticky", k_other_user, k_other_user, 0644, false,
     false, "Cannot save: permission denied"},
};

struct Seen {
  std::string message;  // row 14 of the box once the save is done
  bool unsaved = false;
  std::string map_path;
};

// Found by saving as user nobody over files of other owners in a folder everyone may
// write: each target, named directly or through a symbolic link, is saved or refused;
// afterwards it has the bytes it must have and the owner, group, mode and links it had;
// a refused save is refused before the question of replacing the file, and leaves the
// edits unsaved and nothing behind.
TEST(SaveRights, AsAnOrdinaryUserEveryTargetKeepsWhatItHad) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make files of other owners and to become user nobody";
  for (const Target& t : k_targets) {
    for (const bool through_link : {false, true}) {
      const std::string row = std::string(t.what) + (through_link ? ", through a link" : "");
      SCOPED_TRACE(row);
      TempDir scratch;
      ::chmod(scratch.path().c_str(), 0755);
      const fs::path home = scratch / "home", shared = scratch / "shared",
                     sticky = scratch / "sticky";
      for (const fs::path& d : {home, shared, sticky})
        fs::create_directory(d);
      ::chmod(shared.c_str(), 0777);
      ::chmod(sticky.c_str(), 01777);
      const fs::path map = home / "SAMPLE.MAP";
      ASSERT_TRUE(make_map("sample", map));
      give_to_child_user(home.string());
      give_to_child_user(map.string());
      const FileBytes sample = file_bytes(map);

      const fs::path folder = scratch / t.folder;
      const fs::path target = folder / "TARGET.MAP";
      const FileBytes old = "the old bytes of " + row;
      write_file(target, old);
      ASSERT_EQ(::chown(target.c_str(), t.owner, t.group), 0);
      ASSERT_EQ(::chmod(target.c_str(), t.mode), 0);
      if (t.twin) {
        ASSERT_EQ(::link(target.c_str(), (folder / "TWIN.MAP").c_str()), 0);
      }
      if (t.acl) {
        const std::string acl = acl_for_nobody();
        if (::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
          std::cout << "no access lists on this file system: row \"" << row << "\" skipped\n";
          continue;
        }
      }
      fs::path named = target;
      if (through_link) {
        named = shared / "LINK.MAP";
        ASSERT_EQ(::symlink(target.c_str(), named.c_str()), 0);
      }
      struct stat before {};
      ASSERT_EQ(::stat(target.c_str(), &before), 0);
      const auto names = names_in(folder);
      const auto shared_names = names_in(shared);

      const bool refused = std::string(t.refusal) != "";
      Seen seen;
      const std::string report = in_child(true, [&]() -> std::string {
        const auto look = [&seen](ProgramState& ps) {
          seen.message = ps.console.row_text(14);
          seen.unsaved = ps.doc.has_unsaved_changes();
          seen.map_path = ps.doc.map_path;
        };
        // "File exists - replace it?" is asked only when the save can be made; a refusal
        // comes at once, with no question before it.
        const Played p = play(
            map.string(), {edit_keys("5"), save_as_keys(map.string(), named.string()),
                           refused ? "" : "\"y\"", look, refused ? "Esc \"q\" \"n\"" : "\"q\""});
        if (p.end != ProgramEnd::quit || p.keys_left != 0)
          return "the run did not end by its q\n" + p.screen;
        std::string problems;
        const std::string box_line = refused ? std::string("\xE2\x95\x91 ") + t.refusal : "";
        if (seen.message.find(box_line) == std::string::npos ||
            (!refused && seen.message.find("Cannot save") != std::string::npos))
          problems += "row 14: " + seen.message + "\n";
        if (seen.unsaved != refused)
          problems +=
              std::string("edits counted as ") + (seen.unsaved ? "unsaved" : "saved") + "\n";
        if (seen.map_path != (refused ? map : named).string())
          problems += "current file " + seen.map_path + "\n";
        return problems;
      });
      EXPECT_EQ(report, "");

      EXPECT_EQ(file_bytes(target), refused ? old : with_wallptr(sample, 5));
      struct stat after {};
      ASSERT_EQ(::stat(target.c_str(), &after), 0);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
      EXPECT_EQ(after.st_nlink, before.st_nlink);
      if (t.twin) {
        EXPECT_EQ(file_bytes(folder / "TWIN.MAP"), file_bytes(target));
      }
      if (t.acl) {
        EXPECT_GT(::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0), 0)
            << "the access list is kept";
      }
      if (through_link) {
        EXPECT_TRUE(fs::is_symlink(named));
      }
      EXPECT_EQ(names_in(folder), names) << "nothing left behind, nothing removed";
      EXPECT_EQ(names_in(shared), shared_names);
      EXPECT_EQ(file_bytes(map), sample);
    }
  }
}

}  // namespace
}  // namespace quarrix
