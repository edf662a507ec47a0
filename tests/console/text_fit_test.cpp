/*
 * Checks the helpers that fit text into a limited number of columns: shortening in the middle,
 * wrapping into rows, and fitting a message built from prefix, path and reason. The first two are
 * compared with exact results from literal inputs. The message test, once shortening is needed,
 * checks only properties of the rows.
 */
#include "console/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrix {
namespace {

TEST(TextFit, ShortenInTheMiddleKeepsTheStartAndTheLongerEnd) {
  struct Row {
    const char* text;
    std::size_t width;
    const char* shown;
  };
  // At width 21 the dots leave 18 characters, 6 from the start and 12 from the end; at 20 the 17
  // left split 5 and 12. Width 3 has no room for dots beside text, so only the end remains.
  const Row rows[] = {
      {"/maps/E1L1.MAP", 20, "/maps/E1L1.MAP"},
      {"/maps/E1L1.MAP", 14, "/maps/E1L1.MAP"},
      {"/home/someone/games/maps/E1L1.MAP", 21, "/home/...aps/E1L1.MAP"},
      {"/home/someone/games/maps/E1L1.MAP", 20, "/home...aps/E1L1.MAP"},
      {"abcdefghij", 3, "hij"},
      {"abcdefghij", 0, ""},
  };
  for (const Row& r : rows) {
    const std::string shown = shorten_middle(r.text, r.width);
    EXPECT_EQ(shown, r.shown) << r.text << " in " << r.width;
    EXPECT_LE(shown.size(), r.width) << r.text;
  }
}

TEST(TextFit, WrapBreaksAtBlanksAndInsideLongWords) {
  using Lines = std::vector<std::string>;
  // Both full rows are exactly 30 characters, so a row may fill the width, and the blank at each
  // break is dropped.
  EXPECT_EQ(wrap_text("QUARRIX needs a terminal of at least 80 x 24 - please enlarge it", 30),
            (Lines{"QUARRIX needs a terminal of at", "least 80 x 24 - please enlarge", "it"}));
  EXPECT_EQ(wrap_text("short", 30), (Lines{"short"}));
  // Empty text still gives one row, an empty one.
  EXPECT_EQ(wrap_text("", 30), (Lines{""}));
  EXPECT_EQ(wrap_text("abcdefghij klm", 4), (Lines{"abcd", "efgh", "ij", "klm"}));
}

TEST(TextFit, MessageShortensItsPathBeforeItLosesTheReason) {
  // With the 12-character prefix and 19-character reason, these 58 make 89, more than two rows of
  // 40 hold.
  const std::string path = "/home/someone/games/duke/maps/episode1/levels/old/E1L1.MAP";
  using Lines = std::vector<std::string>;
  // Room enough: wrapped whole.
  EXPECT_EQ(fit_message("cannot open ", "/maps/E1L1.MAP", ": Permission denied", 40, 2),
            (Lines{"cannot open /maps/E1L1.MAP: Permission", "denied"}));
  // Too long for its rows: the path gives way, the reason stays whole.
  const Lines lines = fit_message("cannot open ", path, ": Permission denied", 40, 2);
  ASSERT_EQ(lines.size(), 2u);
  // The joining blank replaces the one lost at a row break, so a reason split between its words
  // still matches.
  const std::string joined = lines[0] + " " + lines[1];
  EXPECT_NE(joined.find("..."), std::string::npos) << joined;
  EXPECT_NE(joined.find("E1L1.MAP"), std::string::npos) << joined;
  EXPECT_EQ(joined.substr(joined.size() - 19), ": Permission denied") << joined;
  for (const auto& line : lines)
    EXPECT_LE(line.size(), 40u);
}

}  // namespace
}  // namespace quarrix
