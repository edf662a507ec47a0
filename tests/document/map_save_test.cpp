/*
 * Saves an edited working copy to many kinds of target and checks the file written, the document's
 * map_path and the names left in the directory. EditedSample makes a map, opens it, makes the
 * working copy and writes one edit; its saved() works out the bytes a save must give, and save_as
 * returns a result whose reason is empty on success. Failed saves must leave the old file, the
 * working copy and map_path as they were. Tests that change the umask, the current directory, the
 * user or the limits do so inside in_child.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "document/map_document.h"
#include "document_fixture.h"

namespace quarrix {
namespace {

// The sample opened in a fresh directory, with one edit in its working copy.
struct EditedSample {
  // Declared before doc and so destroyed after it: the directory outlives the document whose
  // working copy lies in it.
  TempDir dir;
  MapDocument doc;
  ObjectFields fields{};
  // The map as it was made, read before the edit, to compare saved files with.
  Bytes map;

  explicit EditedSample(const char* what = "sample") {
    // A constructor cannot use GoogleTest's ASSERT macros, and nothing here can be tested without
    // the map, so the program ends.
    if (!make_map(what, dir.file("SAMPLE.MAP")))
      std::abort();
    map = read_bytes(dir.file("SAMPLE.MAP"));
    doc.open_map(dir.file("SAMPLE.MAP"));
    doc.make_working_copy();
    // Reads the whole sector first, since write_object takes the full set of fields; only field 3
    // then differs from the map.
    doc.read_object(ObjectType::sector, 1, fields);
    fields[3] = -1024;  // ceilingz
    doc.write_object(ObjectType::sector, 1, fields);
  }
  // Reads the file afresh at each call, so the result shows the edits made up to then.
  Bytes working_copy() const { return read_bytes(doc.working_copy_path()); }
  // What a save must produce: the working copy with the true header in front.
  Bytes saved() const {
    // Overwrites the first bytes and inserts none, so the length stays that of the working copy.
    Bytes b = working_copy();
    std::copy(doc.true_header.begin(), doc.true_header.end(), b.begin());
    return b;
  }
};

// The expected bytes are taken before the save and kept, because a later edit changes what saved()
// would return.
TEST(SaveAs, ReplacesTheMapWithTheWorkingCopyAndTheTrueHeader) {
  EditedSample s;
  const Bytes expected = s.saved();
  // Makes sure that the edit shows in the bytes; otherwise a save that did nothing would pass. The
  // next check shows that the 22 bytes of the header are still those of the map.
  ASSERT_NE(expected, s.map);
  ASSERT_EQ(Bytes(expected.begin(), expected.begin() + 22),
            Bytes(s.map.begin(), s.map.begin() + 22));
  EXPECT_EQ(s.doc.save_as(s.doc.map_path).reason(), "");
  EXPECT_EQ(read_bytes(s.dir.file("SAMPLE.MAP")), expected);
  EXPECT_EQ(Bytes(expected.end() - 6, expected.end()), Bytes(s.map.end() - 6, s.map.end()))
      << "the trailer is carried along";
  EXPECT_EQ(s.doc.map_path, s.dir.file("SAMPLE.MAP"));
  // Only the map and the document's two own files are there: the save leaves no file of its own
  // behind.
  EXPECT_EQ(names_in(s.dir.path()),
            (std::vector<std::string>{"SAMPLE.MAP", "quarrix.jnl", "quarrix.tmp"}));

  // The working copy goes on receiving edits; the saved map does not.
  s.fields[3] = 0;
  // Puts another value in the same field after the save. If the saved map and the working copy
  // were one file, the last check would see it.
  s.doc.write_object(ObjectType::sector, 1, s.fields);
  EXPECT_TRUE(s.doc.working_copy().usable());
  EXPECT_EQ(read_bytes(s.dir.file("SAMPLE.MAP")), expected);
}

TEST(SaveAs, CutsALongerOldFileAndKeepsItsPermissionBits) {
  EditedSample s;
  for (const mode_t mode : {0640, 0600, 0755, 0200}) {
    // Written anew for each mode, with a filler that would show at the end if the old file were
    // not cut to the new length.
    write_bytes(s.dir.file("OLD.MAP"), Bytes(5000, 'o'));
    ::chmod(s.dir.file("OLD.MAP").c_str(), mode);
    EXPECT_EQ(s.doc.save_as(s.dir.file("OLD.MAP")).reason(), "") << "mode " << std::oct << mode;
    EXPECT_EQ(read_bytes(s.dir.file("OLD.MAP")), s.saved()) << "mode " << std::oct << mode;
    EXPECT_EQ(permission_bits(s.dir.file("OLD.MAP")), mode) << "mode " << std::oct << mode;
  }
}

// The umask and the current directory belong to the whole process, so both are set inside in_child
// and do not reach the other tests.
TEST(SaveAs, NewFileGetsTheUsualModeAndRelativeNamesFollowTheCurrentDirectory) {
  EditedSample s;
  std::filesystem::create_directory(s.dir.file("other"));
  const Bytes expected = s.saved();
  const std::string report = in_child(false, [&]() -> std::string {
    ::umask(027);
    if (::chdir(s.dir.file("other").c_str()) != 0)
      return "chdir";
    // The two leading spaces are part of the name and must be kept, not trimmed.
    const std::string message = s.doc.save_as("  new.map").reason();
    if (!message.empty())
      return message;
    // The relative name must have become a full path, so that map_path still names this file if
    // the current directory changes.
    if (s.doc.map_path != s.dir.file("other/  new.map"))
      return "map_path " + s.doc.map_path;
    return "";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(read_bytes(s.dir.file("other/  new.map")), expected);
  // A new file asks for 0666, and the umask 027 takes away the group's write bit and all bits of
  // others: 0640.
  EXPECT_EQ(permission_bits(s.dir.file("other/  new.map")), 0640);
}

TEST(SaveAs, ThroughALinkReplacesTheLinkedFile) {
  EditedSample s;
  std::filesystem::create_directory(s.dir.file("real"));
  write_bytes(s.dir.file("real/LEVEL.MAP"), Bytes(10, 'r'));
  ::chmod(s.dir.file("real/LEVEL.MAP").c_str(), 0604);
  // A relative link target is resolved from the directory of the link, not from the current
  // directory.
  ASSERT_EQ(::symlink("real/LEVEL.MAP", s.dir.file("LINK.MAP").c_str()), 0);
  EXPECT_EQ(s.doc.save_as(s.dir.file("LINK.MAP")).reason(), "");
  EXPECT_TRUE(std::filesystem::is_symlink(s.dir.file("LINK.MAP")));
  EXPECT_EQ(read_bytes(s.dir.file("real/LEVEL.MAP")), s.saved());
  EXPECT_EQ(permission_bits(s.dir.file("real/LEVEL.MAP")), 0604);
  // The document keeps the name it was given, the link's, although the bytes went to the linked
  // file. The next check finds no leftover beside that file.
  EXPECT_EQ(s.doc.map_path, s.dir.file("LINK.MAP"));
  EXPECT_EQ(names_in(s.dir.file("real")), std::vector<std::string>{"LEVEL.MAP"});
}

TEST(SaveAs, TargetsThatCannotBeWrittenChangeNothing) {
  EditedSample s;
  std::filesystem::create_directory(s.dir.file("folder.map"));
  // Three obstacles: a link to a file that does not exist, a second name for the working copy, and
  // a plain file that a case uses as a directory.
  ASSERT_EQ(::symlink("nowhere/X.MAP", s.dir.file("DANGLING.MAP").c_str()), 0);
  ASSERT_EQ(::symlink("quarrix.tmp", s.dir.file("COPY.MAP").c_str()), 0);
  write_bytes(s.dir.file("plain"), {1});
  // Refused even for root, whom the mode does not bind.
  write_bytes(s.dir.file("READONLY.MAP"), {2});
  ::chmod(s.dir.file("READONLY.MAP").c_str(), 0444);
  const struct {
    std::string target;
    std::string message;
  } cases[] = {
      {s.dir.file("missing/NEW.MAP"), "Cannot save: directory not found"},
      {s.dir.file("plain/NEW.MAP"), "Cannot save: a part of the path is not a directory"},
      {s.dir.file("folder.map"), "Cannot save: that name is a directory"},
      {s.dir.file("DANGLING.MAP"), "Cannot save: the link leads nowhere"},
      {s.dir.file("quarrix.tmp"), "Cannot save: that is the working copy"},
      {s.dir.file("COPY.MAP"), "Cannot save: that is the working copy"},  // through a link
      {s.dir.file("READONLY.MAP"), "Cannot save: the file is read-only"},
      {"/dev/null", "Cannot save: that name is not a plain file"},
      {s.dir.file("sub/"), "Cannot save: no file name"},
      // A name that ends in "." names a directory, not the file before it.
      {s.dir.file("NEW.MAP/."), "Cannot save: no file name"},
      {"", "Cannot save: no file name"},
  };
  // Taken once, before the first case. The cases share one document, so a change made by any of
  // them shows at once and in those that follow.
  const Bytes working = s.working_copy();
  const auto names = names_in(s.dir.path());
  for (const auto& c : cases) {
    const std::string message = s.doc.save_as(c.target).reason();
    EXPECT_EQ(message, c.message) << c.target;
    // Holds the messages to 55 characters. The longest here, for a part of the path that is not a
    // directory, has 50.
    EXPECT_LE(message.size(), 55u) << c.target;
    EXPECT_EQ(s.doc.map_path, s.dir.file("SAMPLE.MAP")) << c.target;
    EXPECT_EQ(s.working_copy(), working) << c.target;
    EXPECT_TRUE(s.doc.working_copy().usable()) << c.target;
    EXPECT_EQ(names_in(s.dir.path()), names) << c.target;
  }
  EXPECT_EQ(read_bytes(s.dir.file("SAMPLE.MAP")), s.map);
  EXPECT_EQ(read_bytes(s.dir.file("READONLY.MAP")), Bytes{2});
}

// Directory modes do not bind root, so the save runs as the child's user, who is given the
// directories and the old map. The map itself is writable (0644); it is the directory's 0555 that
// stops the save, which has to make an entry there.
TEST(SaveAs, ReadOnlyDirectoryLeavesTheOldMapAndTheEdits) {
  TempDir dir;
  give_to_child_user(dir.path().string());
  const std::string locked = dir.file("locked");
  std::filesystem::create_directory(locked);
  ASSERT_TRUE(make_map("nosprites", locked + "/OLD.MAP"));
  give_to_child_user(locked);
  give_to_child_user(locked + "/OLD.MAP");
  ::chmod((locked + "/OLD.MAP").c_str(), 0644);
  ::chmod(locked.c_str(), 0555);
  const Bytes old = read_bytes(locked + "/OLD.MAP");
  const std::string report = in_child(true, [&]() -> std::string {
    if (!make_map("sample", dir.file("SAMPLE.MAP")))
      return "no sample";
    MapDocument doc;
    doc.open_map(dir.file("SAMPLE.MAP"));
    doc.make_working_copy();
    ObjectFields fields{};
    doc.read_object(ObjectType::wall, 3, fields);
    fields[9] = -1;
    doc.write_object(ObjectType::wall, 3, fields);
    // Taken after the edit and before the save, so the comparison below covers the edit too.
    const Bytes working = read_bytes(doc.working_copy_path());
    const std::string message = doc.save_as(locked + "/OLD.MAP").reason();
    if (read_bytes(doc.working_copy_path()) != working || !doc.working_copy().usable())
      return "working copy changed";
    if (doc.map_path != dir.file("SAMPLE.MAP"))
      return "map_path changed";
    return message;
  });
  EXPECT_EQ(report, "Cannot save: permission denied");
  EXPECT_EQ(read_bytes(locked + "/OLD.MAP"), old);
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"OLD.MAP"});
}

// A save that runs into the file-size limit part way, with SIGXFSZ ignored by the
// program or left at its default (which would end the program without the guard).
TEST(SaveAs, FileSizeLimitPartWayLeavesTheOldMap) {
  for (const bool ignore_signal : {true, false}) {
    // Made before the limit is set, as its own files would run into it. The map has to be larger
    // than 100000 bytes for the save to stop part way.
    EditedSample s("largest");
    ASSERT_TRUE(make_map("sample", s.dir.file("OLD.MAP")));
    const Bytes old = read_bytes(s.dir.file("OLD.MAP"));
    const std::string report = in_child(false, [&]() -> std::string {
      if (ignore_signal)
        ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100000, 100000};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return "setrlimit";
      const std::string message = s.doc.save_as(s.dir.file("OLD.MAP")).reason();
      // Passing no new action to sigaction only reads the present one. The save must put back what
      // it found: SIG_IGN in the first round, something else in the second.
      struct sigaction now {};
      ::sigaction(SIGXFSZ, nullptr, &now);
      if ((now.sa_handler == SIG_IGN) != ignore_signal)
        return "signal disposition not restored";
      return message;
    });
    EXPECT_EQ(report, "Cannot save: file too large") << "ignored " << ignore_signal;
    EXPECT_EQ(read_bytes(s.dir.file("OLD.MAP")), old) << "ignored " << ignore_signal;
    // The part already written must be gone: only the two maps and the document's own files
    // remain.
    EXPECT_EQ(names_in(s.dir.path()),
              (std::vector<std::string>{"OLD.MAP", "SAMPLE.MAP", "quarrix.jnl", "quarrix.tmp"}))
        << "ignored " << ignore_signal;
  }
}

TEST(SaveAs, UnusableWorkingCopyIsNotSaved) {
  EditedSample s;
  s.doc.read_object(ObjectType::sprite, 8,
                    s.fields);  // beyond the sprites: the trailer is too short
  // One failed read is enough to make the working copy unusable, with no write involved. The save
  // must then refuse before it creates the new file.
  ASSERT_FALSE(s.doc.working_copy().usable());
  EXPECT_EQ(s.doc.save_as(s.dir.file("NEW.MAP")).reason(),
            "Cannot save: the working copy is not readable");
  EXPECT_FALSE(exists(s.dir.file("NEW.MAP")));
}

}  // namespace
}  // namespace quarrix
