/*
 * Exercises MapDocument against real files: open_map takes a path and fills the header,
 * make_working_copy then writes a separate private file next to the map, and object reads and
 * writes go to that file. Closing the document, destroying it or opening another map deletes the
 * copy, while the map's own bytes must stay as they were. Each test builds its maps in a temporary
 * directory, so the names and bytes left on disk can be compared exactly. Checks that change
 * process-wide state, such as the current directory, the environment or resource limits, run
 * through in_child and report back as a string.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "document/map_document.h"
#include "document_fixture.h"

namespace quarrix {
namespace {

// An empty result means the map opened. Only IoError is turned into text; another exception type
// escapes and fails the calling test.
std::string open_error(const std::string& path) {
  MapDocument doc;
  try {
    doc.open_map(path);
  } catch (const IoError& e) {
    return e.what();
  }
  return "";
}

// How many descriptors of this process lead to `path`.
int descriptors_on(const std::string& path) {
  // Each entry in /proc/self/fd is a link to the file a descriptor has open. The comparison is on
  // exact text, so `path` must be absolute, and a file already deleted is not counted because the
  // system adds a suffix to its link.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // With the error code, an entry whose link cannot be read is skipped instead of ending the
    // count with an exception.
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target == path)
      ++count;
  }
  return count;
}

TEST(OpenMap, RefusesWhatIsNotAPlainReadableFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("rooms.map"));
  // Opening a pipe for reading normally waits until a writer appears. None ever does here, so the
  // refusal must come without such a wait, or the test would hang.
  ASSERT_EQ(::mkfifo(dir.file("pipe.map").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.file("rooms.map"), "not a map file: " + dir.file("rooms.map") + " is a directory"},
      {dir.file("pipe.map"), "not a map file: " + dir.file("pipe.map") + " is a pipe"},
      {"/dev/null", "not a map file: /dev/null is a device"},
      {dir.file("missing.map"),
       "cannot open " + dir.file("missing.map") + ": " + std::strerror(ENOENT)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(open_error(c.path), c.message) << c.path;
}

TEST(OpenMap, FileWithoutReadPermissionIsRefused) {
  TempDir dir;
  // Root passes permission checks whatever the mode bits say, so the refusal can only be seen by
  // an ordinary user. The directory and the file are handed to that user, and the open is done
  // through in_child.
  give_to_child_user(dir.path().string());
  ASSERT_TRUE(make_map("sample", dir.file("locked.map")));
  ::chmod(dir.file("locked.map").c_str(), 0);
  give_to_child_user(dir.file("locked.map"));
  const std::string expected =
      "cannot open " + dir.file("locked.map") + ": " + std::strerror(EACCES);
  EXPECT_EQ(in_child(true, [&] { return open_error(dir.file("locked.map")); }), expected);
}

TEST(OpenMap, ReadsTheHeaderAndMakesThePathAbsolute) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
  std::filesystem::create_directory(dir.file("sub"));
  // The current directory belongs to the whole process, so it is changed in the child and later
  // tests keep theirs. A failed chdir returns a word that cannot equal the expected path.
  const std::string report = in_child(false, [&] {
    if (::chdir(dir.path().c_str()) != 0)
      return std::string("chdir");
    MapDocument doc;
    doc.open_map("./sub/../SAMPLE.MAP");
    return doc.map_path;
  });
  // ".." stays: through a linked directory it is not the textual parent.
  EXPECT_EQ(report, dir.file("sub/../SAMPLE.MAP"));

  MapDocument doc;
  doc.open_map(dir.file("SAMPLE.MAP"));
  // The last three entries are the counts of sectors, walls and sprites: 4, 20 and 8. The fourth
  // works out to 8192 - 10240 = -2048, so negative values must survive the read. Reading the
  // header creates no working copy.
  EXPECT_EQ(doc.map_header, (MapHeader{7, -1900, -300, 8192 - 40 * 256, 1536, 0, 4, 20, 8}));
  EXPECT_FALSE(doc.has_working_copy());
}

TEST(OpenMap, DamagedHeadersFollowTheFailureRuleWithNothingOfTheMapBefore) {
  // The entry that cannot be read is 0 and so is every entry after it, whichever map
  // was open before: a count of another map would show objects this one does not have.
  TempDir dir;
  for (const char* what : {"sample", "truncated", "bigversion", "short21", "empty"})
    ASSERT_TRUE(make_map(what, dir.file(std::string(what) + ".map")));
  // In "truncated" the count of 10 sectors is readable and is kept although the file ends among
  // them; the wall and sprite counts come later, so both are 0. In "short21" the sector count is
  // already lost, so all three counts are 0.
  const struct {
    const char* map;
    MapHeader expected;
  } cases[] = {
      {"truncated", {7, -1900, -300, 8192 - 40 * 256, 1536, 0, 10, 0, 0}},
      {"bigversion", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"short21", {7, -1900, -300, 8192 - 40 * 256, 1536, 0, 0, 0, 0}},
      {"empty", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    MapDocument fresh;
    fresh.open_map(dir.file(std::string(c.map) + ".map"));
    EXPECT_EQ(fresh.map_header, c.expected) << c.map << " opened first";
    // The sample leaves 20 walls and 8 sprites in the header. Had open_map not cleared old
    // entries, "truncated" would still show these two counts here, while the freshly made document
    // above would hide the mistake.
    MapDocument after;
    after.open_map(dir.file("sample.map"));
    after.open_map(dir.file(std::string(c.map) + ".map"));
    EXPECT_EQ(after.map_header, c.expected) << c.map << " opened after the sample";
  }
}

TEST(WorkingCopy, IsTheMapWithTwentyTwoLettersFInFront) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
  const Bytes map = read_bytes(dir.file("SAMPLE.MAP"));
  ASSERT_EQ(map.size(), 1184u);
  // These six bytes close the sample. Checking them first makes sure that the comparison of the
  // whole copy below also covers data at the very end of the map.
  ASSERT_EQ(Bytes(map.end() - 6, map.end()), (Bytes{0x51, 0x52, 0x58, 0x00, 0xFF, 0x07}));
  MapDocument doc;
  doc.open_map(dir.file("SAMPLE.MAP"));
  doc.make_working_copy();
  EXPECT_EQ(doc.working_copy_path(), dir.file("quarrix.tmp"));
  EXPECT_EQ(read_bytes(doc.working_copy_path()), expected_working_copy(map)) << "trailer included";
  // The map's real first bytes are kept in memory in true_header, since the copy on disk starts
  // with the letters instead.
  EXPECT_TRUE(std::equal(doc.true_header.begin(), doc.true_header.end(), map.begin()));
  EXPECT_EQ(permission_bits(doc.working_copy_path()), 0600);
  EXPECT_EQ(descriptors_on(dir.file("SAMPLE.MAP")), 0) << "the map is closed once copied";
  // The one descriptor left is the document's own, kept open for object reads and writes and for
  // the lock on the copy.
  EXPECT_EQ(descriptors_on(dir.file("quarrix.tmp")), 1);
  EXPECT_EQ(read_bytes(dir.file("SAMPLE.MAP")), map);
}

TEST(WorkingCopy, ReceivesReadsAndEditsInsteadOfTheMap) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
  const Bytes map = read_bytes(dir.file("SAMPLE.MAP"));
  MapDocument doc;
  doc.open_map(dir.file("SAMPLE.MAP"));
  doc.make_working_copy();

  // Fields are numbered from 1, in the order they have in the record; index 0 is not a field.
  ObjectFields fields{};
  doc.read_object(ObjectType::wall, 1, fields);
  EXPECT_EQ(fields[1], -1024);
  EXPECT_EQ(fields[2], -512);
  EXPECT_EQ(fields[3], 2) << "point2";
  EXPECT_EQ(fields[4], 11) << "nextwall into room 1";
  EXPECT_EQ(fields[5], 1) << "nextsector";
  doc.read_object(ObjectType::sprite, 7, fields);
  EXPECT_EQ(fields[1], 1800);
  EXPECT_EQ(fields[14], 3) << "sectnum";
  EXPECT_EQ(fields[15], 3) << "statnum";
  EXPECT_EQ(fields[23], -1) << "extra, signed";

  fields[6] = -8;  // shade
  doc.write_object(ObjectType::sprite, 7, fields);
  ASSERT_TRUE(doc.working_copy().usable());
  // object_position counts bytes from 1, hence the - 1 for a vector index. Shade follows x, y and
  // z (4 bytes each), cstat and picnum (2 each), so it lies 12 + 4 = 16 bytes into the sprite.
  const std::size_t shade_offset =
      static_cast<std::size_t>(object_position(doc.map_header, ObjectType::sprite, 7) - 1) + 16;
  Bytes expected = expected_working_copy(map);
  // -8 in one signed byte is 256 - 8 = 248, or 0xF8. The whole record was written back, so a match
  // everywhere else shows that the unchanged fields, the signed -1 included, return to the same
  // bytes.
  expected[shade_offset] = 0xF8;
  EXPECT_EQ(read_bytes(doc.working_copy_path()), expected);
  EXPECT_EQ(read_bytes(dir.file("SAMPLE.MAP")), map);
}

// The record operation itself: a read past the end of the file marks it unusable, and
// the fields after the one that failed keep their values.
TEST(WorkingCopy, ObjectBeyondATruncatedFileMakesItUnusable) {
  TempDir dir;
  ASSERT_TRUE(make_map("truncated", dir.file("T.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("T.MAP"));
  doc.make_working_copy();
  ObjectFields fields{};
  // 55 marks fields the read never touched, which zeros could not do because a failed field is
  // itself set to 0.
  fields.fill(55);
  // This is the free function, not the member of the same name: the member allows for a map that
  // ends early, while this one just reads and fails.
  quarrix::read_object(doc.working_copy(), doc.map_header, ObjectType::sector, 3, fields);
  EXPECT_FALSE(doc.working_copy().usable());
  EXPECT_EQ(fields[1], 16) << "wallptr: the 17 bytes present are read";
  EXPECT_EQ(fields[6], 2) << "floorstat";
  EXPECT_EQ(fields[7], 0) << "ceilpicnum at offset 16 lacks its second byte";
  EXPECT_EQ(fields[8], 55);
}

// A map that ends before its header's counts: the document reads an object that the end
// cuts as far as it goes, its missing fields 0, and the working copy stays usable; the
// object is never written, so nothing is added past the end.
TEST(WorkingCopy, ObjectsCutByTheMapsEndAreReadAsFarAsTheyGo) {
  struct Row {
    const char* map;
    ObjectType type;
    int object;
    int present;  // fields wholly inside the map
    int cut_off;  // objects of the type cut, in part or whole
  };
  // Objects count from 0. In "truncated" the header promises 10 sectors and sector 3 is the first
  // one cut, so sectors 3 to 9 give 7 cut off. In the same way walls 7 to 19 of 20 give 13, and
  // sprites 5 to 7 of 8 give 3.
  const Row rows[] = {
      {"truncated", ObjectType::sector, 2, 23, 7},
      {"truncated", ObjectType::sector, 3, 6, 7},  // 17 bytes: ceilpicnum lacks a byte
      {"truncated", ObjectType::sector, 9, 0, 7},
      {"cut-walls", ObjectType::wall, 6, 17, 13},
      {"cut-walls", ObjectType::wall, 7, 3, 13},  // 10 bytes: x, y, point2
      {"cut-walls", ObjectType::wall, 19, 0, 13},
      {"cut-walls", ObjectType::sector, 3, 23, 0},
      {"cut-sprites", ObjectType::sprite, 4, 23, 3},
      {"cut-sprites", ObjectType::sprite, 5, 9, 3},  // 20 bytes: up to filler
      {"cut-sprites", ObjectType::sprite, 7, 0, 3},
      {"cut-sprites", ObjectType::wall, 19, 17, 0},
      {"sample", ObjectType::sprite, 7, 23, 0},
  };
  // Each row gets its own directory and document, because a refused write leaves the working copy
  // unusable for anything after it.
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.map) + " object " + std::to_string(r.object));
    TempDir dir;
    ASSERT_TRUE(make_map(r.map, dir.file("M.MAP")));
    MapDocument doc;
    doc.open_map(dir.file("M.MAP"));
    doc.make_working_copy();
    EXPECT_EQ(doc.fields_present(r.type, r.object), r.present);
    EXPECT_EQ(doc.object_complete(r.type, r.object), r.present == field_count(r.type));
    EXPECT_EQ(doc.objects_cut_off(r.type), r.cut_off);
    ObjectFields fields{};
    // The fill shows that missing fields are actively set to 0 and not merely left as they were.
    fields.fill(55);
    doc.read_object(r.type, r.object, fields);
    ASSERT_TRUE(doc.working_copy().usable());
    for (int k = r.present + 1; k <= field_count(r.type); ++k)
      EXPECT_EQ(fields[k], 0) << "field " << k;
    if (r.present > 0 && r.present < field_count(r.type)) {
      EXPECT_NE(fields[1], 55) << "the fields present are read";
      // Writing it would add bytes past the end: refused, and the copy keeps its length.
      const auto size = std::filesystem::file_size(doc.working_copy_path());
      // This must come last for the row, since the refusal marks the copy unusable.
      doc.write_object(r.type, r.object, fields);
      EXPECT_FALSE(doc.working_copy().usable());
      EXPECT_EQ(std::filesystem::file_size(doc.working_copy_path()), size);
    }
  }
}

// Cut short behind the program's back, the working copy still fails at the next read of
// an object the map held whole.
TEST(WorkingCopy, ACopyCutShortAfterOpeningStillFails) {
  TempDir dir;
  ASSERT_TRUE(make_map("cut-sprites", dir.file("M.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("M.MAP"));
  doc.make_working_copy();
  // 500 bytes end before sprite 5 begins. The map itself held 20 bytes of that sprite, so the
  // document expects them, and their absence counts as a failure instead of a known cut.
  std::filesystem::resize_file(doc.working_copy_path(), 500);
  ObjectFields fields{};
  doc.read_object(ObjectType::sprite, 5, fields);  // the part the map holds is gone too
  EXPECT_FALSE(doc.working_copy().usable());
}

TEST(WorkingCopy, MapShorterThanItsHeaderIsAnErrorAndLeavesNoFile) {
  TempDir dir;
  // open_map accepts both files and reports zeros for what is missing; the error comes only when
  // the copy is made. No partly written file may remain beside the map after it.
  for (const char* what : {"empty", "short21"}) {
    ASSERT_TRUE(make_map(what, dir.file("S.MAP")));
    MapDocument doc;
    doc.open_map(dir.file("S.MAP"));
    EXPECT_THROW(doc.make_working_copy(), IoError) << what;
    EXPECT_FALSE(doc.has_working_copy()) << what;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"S.MAP"}) << what;
  }
}

TEST(WorkingCopy, LeftoverFileIsReplaced) {
  TempDir dir;
  ASSERT_TRUE(make_map("nosprites", dir.file("A.MAP")));
  // The old content and the wider mode are there to be noticed: any stale byte or a mode still at
  // 0644 would fail the comparisons below.
  write_bytes(dir.file("quarrix.tmp"), Bytes(5000, 'x'));
  ::chmod(dir.file("quarrix.tmp").c_str(), 0644);
  MapDocument doc;
  doc.open_map(dir.file("A.MAP"));
  doc.make_working_copy();
  EXPECT_EQ(doc.working_copy_path(), dir.file("quarrix.tmp"));
  EXPECT_EQ(read_bytes(dir.file("quarrix.tmp")),
            expected_working_copy(read_bytes(dir.file("A.MAP"))));
  EXPECT_EQ(permission_bits(dir.file("quarrix.tmp")), 0600);
}

TEST(WorkingCopy, NeverFollowsALinkPlantedAtItsName) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("A.MAP")));
  const Bytes victim(3000, 'v');
  write_bytes(dir.file("victim"), victim);
  ::chmod(dir.file("victim").c_str(), 0644);
  // Writing through this link would overwrite the victim, and deleting the link would remove
  // something the document did not make. So the name counts as taken and the next one,
  // quarrix-1.tmp, is used.
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("quarrix.tmp").c_str()), 0);
  {
    MapDocument doc;
    doc.open_map(dir.file("A.MAP"));
    doc.make_working_copy();
    EXPECT_EQ(doc.working_copy_path(), dir.file("quarrix-1.tmp"));
    EXPECT_EQ(read_bytes(doc.working_copy_path()),
              expected_working_copy(read_bytes(dir.file("A.MAP"))));
    doc.close_map();
  }
  EXPECT_EQ(read_bytes(dir.file("victim")), victim);
  EXPECT_EQ(permission_bits(dir.file("victim")), 0644);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("quarrix.tmp")));
  // After closing, quarrix-1.tmp is gone, but the link and its target both remain.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A.MAP", "quarrix.tmp", "victim"}));
}

TEST(WorkingCopy, TakesTheNextNameWhileAnotherProgramHoldsOne) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("A.MAP")));
  ASSERT_TRUE(make_map("nosprites", dir.file("B.MAP")));
  const Bytes expected_a = expected_working_copy(read_bytes(dir.file("A.MAP")));
  const Bytes expected_b = expected_working_copy(read_bytes(dir.file("B.MAP")));
  // flock locks belong to an open file, not to a process, so two documents in one process conflict
  // just as two programs would.
  MapDocument first;
  first.open_map(dir.file("A.MAP"));
  first.make_working_copy();
  {
    MapDocument second;
    second.open_map(dir.file("B.MAP"));
    second.make_working_copy();
    EXPECT_EQ(second.working_copy_path(), dir.file("quarrix-1.tmp"));
    EXPECT_EQ(read_bytes(dir.file("quarrix-1.tmp")), expected_b);
    EXPECT_EQ(read_bytes(dir.file("quarrix.tmp")), expected_a) << "the first copy is untouched";
  }
  EXPECT_FALSE(exists(dir.file("quarrix-1.tmp"))) << "the destructor deletes its own copy";
  EXPECT_EQ(read_bytes(dir.file("quarrix.tmp")), expected_a);

  // The lock is held by the first document until it closes.
  const int probe = ::open(dir.file("quarrix.tmp").c_str(), O_RDONLY);
  // The probe opens the file separately and so competes for the lock. LOCK_NB makes it fail at
  // once; without it the call would wait for a lock this same thread holds.
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  first.close_map();
  EXPECT_FALSE(exists(dir.file("quarrix.tmp")));
  ::close(probe);
}

TEST(WorkingCopy, CloseDeletesOnlyTheFileItMade) {
  TempDir dir;
  ASSERT_TRUE(make_map("sample", dir.file("A.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("A.MAP"));
  doc.make_working_copy();
  write_bytes(dir.file("other"), {1, 2, 3});
  // The rename puts a different file under the copy's name, while the document still holds the
  // original open. Closing must therefore compare the file itself, not just the name, before
  // deleting.
  ASSERT_EQ(::rename(dir.file("other").c_str(), dir.file("quarrix.tmp").c_str()), 0);
  doc.close_map();
  EXPECT_EQ(read_bytes(dir.file("quarrix.tmp")), (Bytes{1, 2, 3}));
  EXPECT_FALSE(doc.has_working_copy());
  EXPECT_FALSE(doc.working_copy().is_open());
}

TEST(WorkingCopy, OpeningAnotherMapDeletesThePreviousCopy) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("b"));
  ASSERT_TRUE(make_map("sample", dir.file("A.MAP")));
  ASSERT_TRUE(make_map("nosprites", dir.file("b/B.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("A.MAP"));
  doc.make_working_copy();
  doc.open_map(dir.file("b/B.MAP"));
  // The old copy goes as soon as the second map is opened, before a new copy is requested. The
  // next one is placed beside the new map, in b.
  EXPECT_FALSE(exists(dir.file("quarrix.tmp")));
  doc.make_working_copy();
  EXPECT_EQ(doc.working_copy_path(), dir.file("b/quarrix.tmp"));
}

TEST(WorkingCopy, GoesToTheTemporaryDirectoryWhenTheMapsDirectoryIsReadOnly) {
  TempDir dir;
  give_to_child_user(dir.path().string());
  const std::string maps = dir.file("maps");
  const std::string temporary = dir.file("tmp");
  std::filesystem::create_directory(maps);
  std::filesystem::create_directory(temporary);
  ASSERT_TRUE(make_map("sample", maps + "/A.MAP"));
  // Both directories go to the user the child runs as, so only the mode 0555 set next keeps that
  // user from creating a file beside the map. Root would not be stopped by it.
  give_to_child_user(maps);
  give_to_child_user(temporary);
  ::chmod(maps.c_str(), 0555);
  const Bytes expected = expected_working_copy(read_bytes(maps + "/A.MAP"));
  // The child returns a description of the first thing wrong, or an empty string, because a test
  // failure recorded in another process would not reach this one. TMPDIR is also changed only
  // there.
  const std::string report = in_child(true, [&]() -> std::string {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    MapDocument doc;
    doc.open_map(maps + "/A.MAP");
    doc.make_working_copy();
    const std::string path = doc.working_copy_path();
    // In the temporary directory only the start and end of the name are checked, as the middle may
    // vary. The length test comes before substr, since size() - 4 would wrap around on a shorter
    // path.
    if (path.rfind(temporary + "/quarrix-", 0) != 0 || path.size() < 4 ||
        path.substr(path.size() - 4) != ".tmp")
      return "working copy at " + path;
    if (read_bytes(path) != expected)
      return "wrong bytes";
    if (permission_bits(path) != 0600)
      return "mode " + std::to_string(permission_bits(path));
    doc.close_map();
    if (exists(path))
      return "not deleted";
    return "";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(names_in(maps), std::vector<std::string>{"A.MAP"});
  EXPECT_TRUE(names_in(temporary).empty());
}

TEST(WorkingCopy, FileSizeLimitIsAnErrorNotTheEndOfTheProgram) {
  TempDir dir;
  ASSERT_TRUE(make_map("largest", dir.file("BIG.MAP")));
  const std::string report = in_child(false, [&]() -> std::string {
    // The limit is 100000 bytes for any file the process writes. It is set in the child because an
    // ordinary process cannot raise its hard limit again.
    const rlimit limit{100000, 100000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return "setrlimit";
    MapDocument doc;
    doc.open_map(dir.file("BIG.MAP"));
    try {
      doc.make_working_copy();
    } catch (const IoError& e) {
      // Going over the limit also sends SIGXFSZ, which ends a process by default. EFBIG can be
      // reported only if that signal does not kill the program first.
      return std::to_string(e.error_number);
    }
    return "no error";
  });
  EXPECT_EQ(report, std::to_string(EFBIG));
  // The part of the copy written before the limit must be deleted too.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"BIG.MAP"});
}

}  // namespace
}  // namespace quarrix
