/*
 * Tests three separate pieces of the shell: moving the highlight between fields, finding the map
 * file a typed name means, and reading the command line. Each test calls the functions directly,
 * with no console or open map, and none depends on another.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/browser_loop.h"
#include "shell/command_line.h"
#include "shell/run_program.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

struct MoveCase {
  char key;  // U D L R
  int from;
  int count;
  int to;
};

TEST(FieldSelection, MovesThroughTheGridOfThreeColumns) {
  // Fields are numbered from 1 along rows of three. Up and down stay in their column and wrap,
  // passing over the gap in a short last row: with 23 fields, up from 3 gives 21 because 24
  // doesn't exist. Left and right step by one number and wrap between the first and the last.
  const MoveCase cases[] = {
      {'U', 1, 23, 22}, {'U', 3, 23, 21}, {'U', 2, 23, 23}, {'U', 3, 17, 15}, {'U', 1, 17, 16},
      {'U', 2, 17, 17}, {'U', 5, 23, 2},  {'D', 22, 23, 1}, {'D', 21, 23, 3}, {'D', 20, 23, 23},
      {'D', 15, 17, 3}, {'D', 1, 23, 4},  {'R', 23, 23, 1}, {'R', 17, 17, 1}, {'R', 3, 23, 4},
      {'L', 1, 23, 23}, {'L', 1, 17, 17}, {'L', 4, 17, 3},
  };
  for (const auto& c : cases) {
    // 0 is no field number, so a key without a case would fail the check.
    int got = 0;
    switch (c.key) {
      case 'U':
        got = field_up(c.from, c.count);
        break;
      case 'D':
        got = field_down(c.from, c.count);
        break;
      case 'L':
        got = field_left(c.from, c.count);
        break;
      case 'R':
        got = field_right(c.from, c.count);
        break;
    }
    EXPECT_EQ(got, c.to) << c.key << " from " << c.from << " of " << c.count;
  }
}

TEST(MapArgument, AddsTheExtensionAndMatchesCaseInsensitively) {
  TempDir tmp;
  std::ofstream(tmp.path() / "E1L1.MAP") << "x";
  std::ofstream(tmp.path() / "my map.map") << "x";
  std::filesystem::create_directory(tmp.path() / "dir.map");
  const auto in = [&](const std::string& n) { return (tmp.path() / n).string(); };
  // The name gets its extension and is then matched without regard to case, but the result is
  // spelled as on disk. Outer spaces are dropped, while those inside a name are kept.
  EXPECT_EQ(resolve_map_argument(in("e1l1")), in("E1L1.MAP"));
  EXPECT_EQ(resolve_map_argument("  " + in("E1L1.MAP") + "  "), in("E1L1.MAP"));
  EXPECT_EQ(resolve_map_argument(in("e1l1.Map")), in("E1L1.MAP"));
  EXPECT_EQ(resolve_map_argument(in("my map")), in("my map.map"));
  EXPECT_EQ(resolve_map_argument(in("dir.map")), "") << "a directory is no map";
  EXPECT_EQ(resolve_map_argument(in("none")), "");
  EXPECT_EQ(resolve_map_argument(in("")), "") << "a name ending in the separator";
}

TEST(CommandLine, TakesOptionsAndRefusesUnknownOnes) {
  auto cl = parse_command_line({"--keys", "k.txt", "--headless", "E1L1"});
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->keys_file, "k.txt");
  EXPECT_TRUE(cl->headless);
  EXPECT_EQ(cl->map, "E1L1");
  const auto bogus = parse_command_line({"--bogus"});
  EXPECT_FALSE(bogus);
  // The reason has to name the refused option, so the user can see which one was wrong.
  EXPECT_NE(bogus.reason().find("--bogus"), std::string::npos);
  // Refused because the option needs a file name after it. Two map names are refused further down,
  // since only one can be opened.
  EXPECT_FALSE(parse_command_line({"--keys"}));
  EXPECT_FALSE(parse_command_line({"--headless"})) << "headless needs a script";
  EXPECT_FALSE(parse_command_line({"a.map", "b.map"}));
  cl = parse_command_line({"--seed", "42"});
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->seed, 42u);
}

}  // namespace
}  // namespace quarrix
