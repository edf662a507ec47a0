#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>

#include "faults/fault_fixture.h"

namespace quarrix {
namespace {

std::string lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool no_working_copy_in(const fs::path& dir) {
  for (const std::string& name : names_in(dir))
    if (name.rfind("quarrix", 0) == 0 || name.rfind(".quarrix", 0) == 0)
      return false;
  return true;
}

// The map is read only when it is opened: deleting it afterwards loses nothing, and a
// save writes it again from the working copy.
TEST(Tampering, MapDeletedWhileOpenIsWrittenAgainBySave) {
  TempDir scratch;
  const fs::path map = scratch / "MAP.MAP";
  ASSERT_TRUE(make_map("sample", map));
  const FileBytes original = file_bytes(map);
  const Played p = play(
      map.string(), {edit_keys("5"), [&](ProgramState&) { fs::remove(map); }, "F3 Enter \"q\""});
  EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
  EXPECT_EQ(p.keys_left, 0u);
  EXPECT_EQ(file_bytes(map), with_wallptr(original, 5));
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"MAP.MAP"});
}

// Another program puts a different map under the name: quitting without a save leaves
// it alone; a save writes this program's own edits over it, never a mix of the two.
TEST(Tampering, MapReplacedWhileOpenKeepsEachSideApart) {
  const struct {
    const char* what;
    bool rename_over;  // a new file renamed over the map, else the old file overwritten
    bool save;
  } cases[] = {
      {"renamed over, no save", true, false},
      {"renamed over, saved", true, true},
      {"overwritten in place, no save", false, false},
      {"overwritten in place, saved", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path map = scratch / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    ASSERT_TRUE(make_map("nosprites", scratch / "OTHER"));
    const FileBytes original = file_bytes(map);
    const FileBytes other = file_bytes(scratch / "OTHER");
    auto replace = [&](ProgramState&) {
      if (c.rename_over)
        fs::rename(scratch / "OTHER", map);
      else
        write_file(map, other);
    };
    const Played p = play(map.string(), {edit_keys("5"), replace, "\"+\" \"-\"",
                                         c.save ? "F3 Enter \"q\"" : "\"q\" \"n\""});
    EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
    EXPECT_EQ(p.keys_left, 0u);
    EXPECT_EQ(file_bytes(map), c.save ? with_wallptr(original, 5) : other);
    EXPECT_TRUE(no_working_copy_in(scratch.path()));
  }
}

// The working copy cut short behind the program's back: the next read of an object that
// is gone fails, and the program ends through the fatal error path, asking nothing; the
// map stays as it was and the working copy is deleted. The journal of the edit stays for
// the next opening.
TEST(Tampering, WorkingCopyCutShortEndsThroughTheFatalPath) {
  const struct {
    const char* what;
    const char* keys;  // after the cut
  } cases[] = {
      {"next object", "\"+\" \"+\""},
      {"last object", "\"-\" \"-\""},
      {"walls", "Alt+2 Alt+2"},
      {"sprites", "Alt+3 Alt+3"},
      {"jump", "\"j\" \"3\" Enter \"+\""},
      {"search run", "F5 F5 Enter Enter"},
      {"edit then next object", "Down Enter Enter \"+\" \"+\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path map = scratch / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    std::string copy;
    const Played p = play(map.string(), {edit_keys("5"),
                                         [&](ProgramState& ps) {
                                           copy = ps.doc.working_copy_path();
                                           fs::resize_file(copy, 30);
                                         },
                                         c.keys, "Enter Enter"});
    EXPECT_EQ(p.end, ProgramEnd::fatal) << p.screen;
    EXPECT_TRUE(has_text_anywhere(lower(p.screen), "program execution terminated")) << p.screen;
    EXPECT_FALSE(has_text(p.screen, "Save Current File")) << p.screen;
    EXPECT_EQ(copy, (scratch / "quarrix.tmp").string());
    EXPECT_EQ(file_bytes(map), original);
    EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"MAP.MAP", "quarrix.jnl"}));
  }
}

// A link planted at the working copy's name is never followed: the file it leads to is
// untouched (also when it is the map itself, or leads nowhere), the link stays, and the
// program works on a copy of another name that it deletes at the end.
TEST(Tampering, LinkPlantedAtTheWorkingCopyNameIsNeverFollowed) {
  const struct {
    const char* what;
    const char* target;  // in the map's directory
    bool save;
  } cases[] = {
      {"to another file, saved", "victim", true},
      {"to another file, not saved", "victim", false},
      {"to the map itself, not saved", "MAP.MAP", false},
      {"to the map itself, saved", "MAP.MAP", true},
      {"to nothing", "absent", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path map = scratch / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    const FileBytes victim(3000, 'v');
    write_file(scratch / "victim", victim);
    ::chmod((scratch / "victim").c_str(), 0644);
    fs::create_symlink(c.target, scratch / "quarrix.tmp");
    std::string copy;
    const Played p = play(
        map.string(), {edit_keys("5"), [&](ProgramState& ps) { copy = ps.doc.working_copy_path(); },
                       c.save ? "F3 Enter \"q\"" : "\"q\" \"n\""});
    EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
    EXPECT_EQ(copy, (scratch / "quarrix-1.tmp").string());
    EXPECT_EQ(file_bytes(scratch / "victim"), victim);
    struct stat st {};
    ASSERT_EQ(::stat((scratch / "victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_TRUE(fs::is_symlink(scratch / "quarrix.tmp"));
    EXPECT_EQ(fs::read_symlink(scratch / "quarrix.tmp"), fs::path(c.target));
    EXPECT_FALSE(fs::exists(scratch / "absent"));
    EXPECT_FALSE(fs::exists(scratch / "quarrix-1.tmp"));
    EXPECT_EQ(file_bytes(map), c.save ? with_wallptr(original, 5) : original);
    EXPECT_EQ(names_in(scratch.path()),
              (std::vector<std::string>{"MAP.MAP", "quarrix.tmp", "victim"}));
  }
}

// A symbolic link at the journal's name is never followed: not to write this program's
// journal, and not to read a left journal at opening, even one that would fit the map.
TEST(Tampering, LinkPlantedAtTheJournalNameIsNeverFollowed) {
  for (const char* target : {"victim", "MAP.MAP", "absent", "elsewhere/left.jnl"}) {
    SCOPED_TRACE(target);
    TempDir scratch;
    const fs::path map = scratch / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    // A genuine left journal of this map, moved out of the way.
    fs::create_directory(scratch / "elsewhere");
    FileBytes left;
    play(map.string(),
         {edit_keys("7"), [&](ProgramState& ps) { left = file_bytes(ps.doc.journal_path()); },
          "\"q\" \"n\""});
    ASSERT_FALSE(left.empty());
    write_file(scratch / "elsewhere/left.jnl", left);
    const FileBytes victim(3000, 'v');
    write_file(scratch / "victim", victim);
    ::chmod((scratch / "victim").c_str(), 0644);
    fs::create_symlink(target, scratch / "quarrix.jnl");

    std::string journal;
    const Played p = play(
        map.string(), {edit_keys("5"), [&](ProgramState& ps) { journal = ps.doc.journal_path(); },
                       "F3 Enter \"q\""});
    EXPECT_EQ(p.end, ProgramEnd::quit) << p.screen;
    EXPECT_EQ(p.keys_left, 0u) << "no recovery was offered";
    EXPECT_EQ(journal, (scratch / "quarrix-1.jnl").string());
    EXPECT_EQ(file_bytes(map), with_wallptr(original, 5));
    EXPECT_EQ(file_bytes(scratch / "victim"), victim);
    struct stat st {};
    ASSERT_EQ(::stat((scratch / "victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(file_bytes(scratch / "elsewhere/left.jnl"), left);
    EXPECT_EQ(fs::read_symlink(scratch / "quarrix.jnl"), fs::path(target));
    EXPECT_FALSE(fs::exists(scratch / "absent"));
    EXPECT_EQ(names_in(scratch.path()),
              (std::vector<std::string>{"MAP.MAP", "elsewhere", "quarrix.jnl", "victim"}));
  }
}

}  // namespace
}  // namespace quarrix
