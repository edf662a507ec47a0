/*
 * Checks that a map turned into text and back is the same byte for byte, and that the text itself
 * has the right values, order and line layout. Some tests run the program through the shell on
 * files from the map maker; others build maps field by field and call the library through dump_of
 * and undump_of. Further tests cut maps short or damage them and check how far the dump goes and
 * which message ends it. The last one checks that the text modes leave the map and its directory
 * alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "maptext_fixture.h"
#include "support/map_builder.h"

namespace quarrix {
namespace {

using RoundTrip = MapTextTest;

// Every map the map maker writes that is whole, through the program as a user runs it:
// the text through a pipe, read in order, and from a file, which a large text is read
// from in parts at once.
TEST_F(RoundTrip, EveryWholeMapOfTheMapMakerComesBackByteForByte) {
  const struct {
    std::string kind, n;
  } maps[] = {{"sample", ""},    {"largest", ""},   {"trailer", ""}, {"noobjects", ""},
              {"nosectors", ""}, {"nosprites", ""}, {"walls", "5"},  {"v8limits", ""}};
  for (const auto& m : maps) {
    const fs::path map = make(m.kind, m.n);
    const std::string name = map.filename().string();
    // The shell gives the status of the last command in the pipe, so a failing --dump would not
    // show in it. It shows in the error text, because the fixture's braces send the standard error
    // of both programs to the same file.
    const ProgramRun r =
        program("--dump " + name + " | " + QUARRIX_PROGRAM + " --undump - OUT.MAP");
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, "") << name;
    // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of two whole maps.
    EXPECT_TRUE(file_bytes(path("OUT.MAP")) == file_bytes(map)) << name;
    // Without --force, --undump refuses an output that exists, so the file has to go before the
    // second run and before the next map.
    fs::remove(path("OUT.MAP"));
    // Here && passes on a failure of --dump, and the second command gets a named file in place of
    // a pipe.
    const ProgramRun from_file = program("--dump " + name + " > MAP.TXT && " + QUARRIX_PROGRAM +
                                         " --undump MAP.TXT OUT.MAP");
    EXPECT_EQ(from_file.status, 0) << name << ": " << from_file.err;
    EXPECT_EQ(from_file.err, "") << name;
    EXPECT_TRUE(file_bytes(path("OUT.MAP")) == file_bytes(map)) << name << ", from a file";
    fs::remove(path("OUT.MAP"));
    fs::remove(path("MAP.TXT"));
  }
}

// Every field at the lowest and at the highest value it holds; versions 8 and 9.
TEST_F(RoundTrip, FieldsAtTheEndsOfTheirRangesAndVersionsEightAndNine) {
  for (int version : {8, 9}) {
    // 0 stands for the lowest value of each field, 1 for the highest.
    for (int end : {0, 1}) {
      MapBuilder b(2, 3, 2);
      // The version is set apart from the other header values because it cannot go to the ends of
      // its width: only 7, 8 and 9 are read.
      b.header(1, version);
      for (int e = 2; e <= 6; ++e) {
        const auto& h = header_info(e);
        // The number of values the width can hold. Two bytes give 65536, so a signed field runs
        // from -32768 to 32767 and an unsigned one from 0 to 65535. The sum needs 64 bits, since
        // four bytes already give 2^32.
        const std::int64_t span = std::int64_t{1} << (8 * h.width);
        b.header(
            e, end == 0 ? (h.is_signed ? -span / 2 : 0) : (h.is_signed ? span / 2 - 1 : span - 1));
      }
      for (const ObjectType type : k_object_types)
        for (int k = 1; k <= field_count(type); ++k) {
          const std::int64_t span = std::int64_t{1} << (8 * field_width(type, k));
          const bool s = field_signed(type, k);
          // Only object 1 of each type gets the extreme values; object 0 keeps what the builder
          // gave it, so a value written to the wrong object would change the bytes.
          b.set(type, 1, k, end == 0 ? (s ? -span / 2 : 0) : (s ? span / 2 - 1 : span - 1));
        }
      // The length is given because the first byte is NUL; without it the string would end there
      // and be empty.
      b.trailer(std::string("\x00\xff\x80\x7f", 4));
      const std::string map = b.bytes();
      // Starts as something other than an empty string, so that the check below passes only if
      // dump_of has stored its result.
      std::string problem = "not run";
      const std::string text = dump_of(map, &problem);
      EXPECT_EQ(problem, "");
      const MapTextResult back = undump_of(text);
      EXPECT_EQ(back.error, "") << "line " << back.line;
      EXPECT_TRUE(bytes_of(back.bytes()) == map) << "version " << version << ", end " << end;
    }
  }
}

// Each value as the field stores it: the same bytes read signed or unsigned as the
// field catalogue says, lowest and highest values included.
TEST(Dump, ValuesAreShownSignedOrUnsignedAsTheFieldCatalogueSays) {
  // One map has every bit of its fields set, the other only the top bit. All ones in two bytes
  // read as -1 signed and 65535 unsigned; the top bit alone reads as -32768 or 32768. A field
  // shown with the wrong sign is thus caught by either map. The version is left alone, as neither
  // pattern is a version that can be read.
  MapBuilder all_ones(1, 1, 1);
  MapBuilder sign_bits(1, 1, 1);
  for (int e = 2; e <= 6; ++e) {
    all_ones.header(e, -1);
    sign_bits.header(e, std::int64_t{1} << (8 * header_info(e).width - 1));
  }
  for (const ObjectType type : k_object_types)
    for (int k = 1; k <= field_count(type); ++k) {
      all_ones.set(type, 0, k, -1);
      sign_bits.set(type, 0, k, std::int64_t{1} << (8 * field_width(type, k) - 1));
    }
  const std::string ones = dump_of(all_ones.bytes());
  const std::string signs = dump_of(sign_bits.bytes());
  const struct {
    const std::string& text;
    std::string line;
  } cases[] = {
      {ones, "startx = -1\n"},
      {ones, "angle = 65535\n"},
      {ones, "cursectnum = 65535\n"},
      {ones, "sector[0].wallptr = 65535\n"},
      {ones, "sector[0].ceilingz = -1\n"},
      {ones, "sector[0].ceilstat = 65535\n"},
      {ones, "sector[0].ceilshade = -1\n"},
      {ones, "sector[0].ceilpal = 255\n"},
      {ones, "sector[0].filler = -1\n"},
      {ones, "sector[0].extra = -1\n"},
      {ones, "wall[0].x-coord = -1\n"},
      {ones, "wall[0].point2 = 65535\n"},
      {ones, "wall[0].nextwall = -1\n"},
      {ones, "wall[0].cstat = -1\n"},
      {ones, "wall[0].xrepeat = 255\n"},
      {ones, "sprite[0].z-coord = -1\n"},
      {ones, "sprite[0].filler = 255\n"},
      {ones, "sprite[0].xoffset = -1\n"},
      {ones, "sprite[0].sectnum = 65535\n"},
      {ones, "sprite[0].statnum = -1\n"},
      {signs, "startz = -2147483648\n"},
      {signs, "angle = 32768\n"},
      {signs, "sector[0].floorz = -2147483648\n"},
      {signs, "sector[0].ceilheinum = -32768\n"},
      {signs, "sector[0].visibility = -128\n"},
      {signs, "sector[0].floorxpan = 128\n"},
      {signs, "wall[0].y-coord = -2147483648\n"},
      {signs, "wall[0].nextsector = -32768\n"},
      {signs, "wall[0].overpicnum = 32768\n"},
      {signs, "wall[0].shade = -128\n"},
      {signs, "sprite[0].x-coord = -2147483648\n"},
      {signs, "sprite[0].cstat = -32768\n"},
      {signs, "sprite[0].clipdist = 128\n"},
      {signs, "sprite[0].yoffset = -128\n"},
      {signs, "sprite[0].owner = -32768\n"},
      {signs, "sprite[0].lotag = 32768\n"},
  };
  // The line is searched for with a newline on both sides, so it has to match from its first
  // character to its last and not as part of a longer one.
  for (const auto& c : cases)
    EXPECT_NE(c.text.find("\n" + c.line), std::string::npos) << c.line;
}

TEST_F(RoundTrip, TheTextBeginsWithItsFormatAndFollowsTheFileOrder) {
  const std::string text = program("--dump " + make("sample").filename().string()).out;
  const std::string head =
      "# quarrix map text 1\n"
      "mapversion = 7\n"
      "startx = -1900\n"
      "starty = -300\n"
      "startz = -2048\n"
      "angle = 1536\n"
      "cursectnum = 0\n"
      "# numsectors = 4\n"
      "sector[0].wallptr = 0\n"
      "sector[0].wallnum = 8\n"
      "sector[0].ceilingz = -16384\n";
  // The counts appear as comments, because the reader works them out from the objects present and
  // refuses a count given as a value.
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Each piece spans the end of one block, the count line and the start of the next, so a block
  // out of order or a line in between would break the match.
  for (const char* between : {"sector[3].extra = -1\n# numwalls = 20\nwall[0].x-coord = -2048\n",
                              "wall[19].extra = -1\n# numsprites = 8\nsprite[0].x-coord = -1900\n",
                              "sprite[7].extra = -1\ntrailer = 51525800ff07\n"})
    EXPECT_NE(text.find(between), std::string::npos) << between;
  EXPECT_TRUE(text.ends_with("trailer = 51525800ff07\n"));

  // The trailer in lines of 32 bytes, the last one shorter.
  const std::string longer = program("--dump " + make("trailer").filename().string()).out;
  std::vector<std::size_t> widths;
  // The search text is 11 characters with its newline, so the distance to the line's end less 11
  // is the number of hex digits. A trailer of 100 bytes gives three lines of 64 digits and one of
  // 8. Going on from at + 1 keeps the same line from being found again.
  for (std::size_t at = longer.find("\ntrailer = "); at != std::string::npos;
       at = longer.find("\ntrailer = ", at + 1))
    widths.push_back(longer.find('\n', at + 1) - at - 11);
  EXPECT_EQ(widths, (std::vector<std::size_t>{64, 64, 64, 8}));
  EXPECT_NE(longer.find("\ntrailer = 00ff"), std::string::npos);
}

// A map cut short at a place: the dump shows every whole value before it, then the
// name of the first value that is not whole, and ends with status 1.
TEST_F(RoundTrip, AMapThatEndsEarlyIsShownAsFarAsItGoes) {
  const std::string sample = file_bytes(make("sample"));
  // The sample: 4 sectors, 20 walls (numwalls at 182), 8 sprites (numsprites at 824).
  const struct {
    // The cuts fall both between values and inside them. For example 22 + 40 + 5 = 67 leaves one
    // byte of sector[1].ceilingz, which starts at 66, while 182 ends just before numwalls and 183
    // leaves half of it. A value of which some bytes are there must be named as missing, not
    // shown.
    std::size_t length;
    std::string last_line, missing;
  } cases[] = {
      {0, "", "mapversion"},
      {3, "", "mapversion"},
      {21, "cursectnum = 0", "numsectors"},
      {22 + 40 + 5, "sector[1].wallnum = 4", "sector[1].ceilingz"},
      {182, "sector[3].extra = -1", "numwalls"},
      {183, "sector[3].extra = -1", "numwalls"},
      {184 + 2 * 32 + 4, "wall[2].x-coord = -1024", "wall[2].y-coord"},
      {825, "wall[19].extra = -1", "numsprites"},
      {826 + 44 + 15, "sprite[1].cstat = 257", "sprite[1].picnum"},
      {826 + 8 * 44 - 1, "sprite[7].hitag = 0", "sprite[7].extra"},
  };
  for (const auto& c : cases) {
    write_file(path("CUT.MAP"), sample.substr(0, c.length));
    const ProgramRun r = program("--dump CUT.MAP");
    EXPECT_EQ(r.status, 1) << c.length;
    EXPECT_EQ(r.err, "quarrix: CUT.MAP: the map ends early, in " + c.missing + "\n") << c.length;
    // With no whole version value, nothing is printed, not even the heading line.
    if (c.last_line.empty()) {
      EXPECT_EQ(r.out, "") << c.length;
    } else {
      EXPECT_TRUE(r.out.ends_with("\n" + c.last_line + "\n")) << c.length << ": " << r.out;
      EXPECT_TRUE(r.out.starts_with("# quarrix map text 1\nmapversion = 7\n")) << c.length;
      // Everything that is there: the same lines as the whole map's dump up to the cut.
      const std::string whole = dump_of(sample);
      // The dump of the cut map must be an exact beginning of the full one, so no value may be
      // made up or changed near the cut.
      EXPECT_EQ(whole.substr(0, r.out.size()), r.out) << c.length;
    }
  }
}

TEST_F(RoundTrip, MapsOfOtherVersionsAndDamagedMapsAreRefused) {
  const struct {
    std::string kind, message;
  } cases[] = {
      {"version6", "map version 6 is not 7, 8 or 9"},
      {"bigversion", "map version 4294967295 is not 7, 8 or 9"},
      {"truncated", "the map ends early, in sector[3].ceilpicnum"},
      {"short21", "the map ends early, in numsectors"},
      {"empty", "the map ends early, in mapversion"},
  };
  for (const auto& c : cases) {
    const std::string name = make(c.kind).filename().string();
    const ProgramRun r = program("--dump " + name);
    // A map that cannot be read ends --dump with 1, whereas --diff keeps 1 for maps that differ
    // and ends with 2.
    EXPECT_EQ(r.status, 1) << c.kind;
    EXPECT_EQ(r.err, "quarrix: " + name + ": " + c.message + "\n") << c.kind;
  }
  EXPECT_EQ(program("--dump MISSING.MAP").err, "quarrix: MISSING.MAP: cannot open: no such file\n");
  fs::create_directory(path("DIR.MAP"));
  EXPECT_EQ(program("--dump DIR.MAP").err, "quarrix: DIR.MAP: is a directory\n");
}

// The text modes read maps only: no working copy, no other file, the map untouched.
TEST_F(RoundTrip, TheTextModesNeverWriteTheMapOrMakeAWorkingCopy) {
  const fs::path map = make("sample");
  make("trailer");
  const std::string before = file_bytes(map);
  // Taking away write permission makes an attempt to open the map for writing fail for an ordinary
  // user. Root is not stopped by it, so the times, mode and bytes are compared as well.
  ASSERT_EQ(::chmod(map.c_str(), 0444), 0);
  struct stat st_before {};
  ASSERT_EQ(::stat(map.c_str(), &st_before), 0);
  // Taken after both maps are made. The fixture's own stdin, stdout and stderr files are not in
  // the list, or the first run would change it.
  const auto names_before = names();
  EXPECT_EQ(program("--dump SAMPLE.MAP").status, 0);
  EXPECT_EQ(program("--diff SAMPLE.MAP TRAILER.MAP").status, 1);
  EXPECT_EQ(names(), names_before);
  struct stat st_after {};
  ASSERT_EQ(::stat(map.c_str(), &st_after), 0);
  EXPECT_EQ(st_after.st_mtim.tv_sec, st_before.st_mtim.tv_sec);
  // Seconds alone would miss a rewrite within the same second as the map was made.
  EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
  EXPECT_EQ(st_after.st_mode & 0777, 0444u);
  EXPECT_TRUE(file_bytes(map) == before);
}

}  // namespace
}  // namespace quarrix
