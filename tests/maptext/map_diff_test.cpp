/*
 * Runs the program's --diff mode on pairs of map files and checks the exit status, the report and
 * the error text. Each test has the map maker write maps into its own directory, and two of them
 * patch the bytes of a copy at known offsets before the comparison. The report is then held
 * against exact lines in file order. Equal maps end with status 0, maps that differ with 1, and an
 * error with 2.
 */
#include <gtest/gtest.h>

#include "maptext_fixture.h"

namespace quarrix {
namespace {

using Diff = MapTextTest;

// Stores the low `width` bytes of `value`, lowest byte first, over what is there. The cast to
// unsigned comes before the shift so that a negative value gives its two's complement bytes: -1024
// in 4 bytes becomes 00 fc ff ff. The string must already reach to at + width, since operator[]
// does not extend it.
void put(std::string& map, std::size_t at, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i)
    map[at + static_cast<std::size_t>(i)] =
        static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// The sample: sectors at 22, numsprites at 824, sprites at 826, six trailer bytes at 1178.
constexpr std::size_t k_numsprites = 824;
// A sprite takes 44 bytes, so the eight of the sample end at 826 + 8 * 44 = 1178, where the
// trailer begins.
constexpr std::size_t k_sprites = 826;

TEST_F(Diff, OneEditedFieldADeletedSpriteAndAChangedTrailer) {
  const std::string sample = file_bytes(make("sample"));
  // The offsets below hold only for a map of this size (1178 + 6 trailer bytes), so the test stops
  // here if the sample changes.
  ASSERT_EQ(sample.size(), 1184u);
  std::string copy = sample;
  // Skips the 40 bytes of sector[0] and the two 2-byte fields before ceilingz, which puts the
  // value at byte 66.
  put(copy, 22 + 40 + 4, -1024, 4);  // sector[1].ceilingz
  // Takes out the last sprite, bytes 1134 to 1177. The count must go down with it: with 8 left
  // there, the trailer would be read as the start of sprite[7].
  copy.erase(k_sprites + 7 * 44, 44);
  put(copy, k_numsprites, 7, 2);
  copy.back() = '\x08';
  write_file(path("COPY.MAP"), copy);

  ProgramRun r = program("--diff SAMPLE.MAP COPY.MAP");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "sector[1].ceilingz: -20480 -> -1024\n"
            "numsprites: 8 -> 7\n"
            "- sprite[7]\n"
            "trailer at byte 0: 51525800ff07 -> 51525800ff08\n");

  // The other way round the sprite is added, with its fields.
  r = program("--diff COPY.MAP SAMPLE.MAP");
  EXPECT_EQ(r.status, 1);
  const std::string added =
      "sector[1].ceilingz: -1024 -> -20480\n"
      "numsprites: 7 -> 8\n"
      "+ sprite[7]\n"
      "  sprite[7].x-coord = 1800\n"
      "  sprite[7].y-coord = -400\n"
      "  sprite[7].z-coord = 7680\n";
  EXPECT_EQ(r.out.substr(0, added.size()), added);
  EXPECT_TRUE(
      r.out.ends_with("  sprite[7].hitag = 0\n  sprite[7].extra = -1\n"
                      "trailer at byte 0: 51525800ff08 -> 51525800ff07\n"))
      << r.out;
  // The checks above pin only the first and last field lines of the added sprite; this count shows
  // that the rest are there too, one for each of its 23 fields.
  std::size_t field_lines = 0;
  for (std::size_t at = r.out.find("\n  sprite[7]."); at != std::string::npos;
       at = r.out.find("\n  sprite[7].", at + 1))
    ++field_lines;
  EXPECT_EQ(field_lines, 23u);
}

TEST_F(Diff, EqualMapsHaveNoDifferences) {
  make("largest");
  fs::copy_file(path("LARGEST.MAP"), path("COPY.MAP"));
  const ProgramRun r = program("--diff LARGEST.MAP COPY.MAP");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// Header values, the counts between the record blocks, every value of a changed object
// that differs and no other, and trailers of different lengths, in file order.
TEST_F(Diff, HeaderCountsAndTrailersOfOtherLengths) {
  const std::string sample = file_bytes(make("sample"));
  const std::string longer = file_bytes(make("trailer"));
  std::string copy = longer;
  put(copy, 0, 8, 4);                   // mapversion
  put(copy, 16, 0, 2);                  // angle
  // The walls start at 184 and take 32 bytes each, so wall[3] is at 280 and its point2 at 288.
  put(copy, 184 + 3 * 32 + 8, 7, 2);    // wall[3].point2 (0 in the sample)
  put(copy, 184 + 3 * 32 + 20, -3, 1);  // wall[3].shade
  write_file(path("COPY.MAP"), copy);
  const ProgramRun r = program("--diff SAMPLE.MAP COPY.MAP");
  EXPECT_EQ(r.status, 1);
  const std::string tail = longer.substr(1178);
  ASSERT_EQ(tail.size(), 100u);
  // The loop variable is unsigned so that a byte such as 0xff gives the indexes 15 and 15; as a
  // negative char it would index before the digits.
  const auto hex = [](const std::string& bytes) {
    std::string h;
    for (unsigned char c : bytes) {
      h += "0123456789abcdef"[c >> 4];
      h += "0123456789abcdef"[c & 15];
    }
    return h;
  };
  // The trailers are compared in pieces of 32 bytes. The sample's 6 bytes are set against the
  // first piece, and the other 68 bytes of the longer trailer are additions of 32, 32 and 4.
  EXPECT_EQ(r.out,
            "mapversion: 7 -> 8\n"
            "angle: 1536 -> 0\n"
            "wall[3].point2: 0 -> 7\n"
            "wall[3].shade: 3 -> -3\n"
            "trailer at byte 0: 51525800ff07 -> " +
                hex(tail.substr(0, 32)) + "\n+ trailer at byte 32: " + hex(tail.substr(32, 32)) +
                "\n+ trailer at byte 64: " + hex(tail.substr(64, 32)) +
                "\n+ trailer at byte 96: " + hex(tail.substr(96)) + "\n");
}

TEST_F(Diff, AnErrorEndsWithStatusTwoBeforeAnyDifference) {
  make("sample");
  make("truncated");
  make("version6");
  const struct {
    std::string args, error;
  } cases[] = {
      {"SAMPLE.MAP TRUNCATED.MAP", "TRUNCATED.MAP: the map ends early, in sector[3].ceilpicnum"},
      {"TRUNCATED.MAP SAMPLE.MAP", "TRUNCATED.MAP: the map ends early, in sector[3].ceilpicnum"},
      {"VERSION6.MAP SAMPLE.MAP", "VERSION6.MAP: map version 6 is not 7, 8 or 9"},
      {"SAMPLE.MAP MISSING.MAP", "MISSING.MAP: cannot open: no such file"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = program("--diff " + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    // Damage in the second map counts as much as in the first: nothing may be printed before both
    // are known to be readable.
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, "quarrix: " + c.error + "\n") << c.args;
  }
}

}  // namespace
}  // namespace quarrix
