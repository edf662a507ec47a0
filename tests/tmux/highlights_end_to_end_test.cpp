// Every highlight of every screen stands out from the cells around it under each colour
// level the terminal may offer: 16 colours, 8 colours (bright colours in bold) and none.
// The program runs in tmux told another terminal type; the looks are read back from the
// pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tmux/screen_looks.h"
#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

using testing::CellLook;
using testing::TmuxSession;

namespace fs = std::filesystem;

struct Place {
  int row;
  int col;
};

// One highlight: the keys that bring it up, a text to wait for, where it is and where
// the cells beside it are that it must not look like.
struct Highlight {
  const char* what;
  const char* keys;  // tmux key names
  const char* wait_for;
  Place highlight;
  std::vector<Place> neighbours;
};

// The journey over the screens; the sample map is open, and OTHER.MAP lies beside it.
const std::vector<Highlight>& journey() {
  static const std::vector<Highlight> steps = {
      {"browser: the selected field's value", "Down", "wallptr", {10, 20}, {{10, 46}, {11, 20}}},
      {"value editor: the present value", "Enter", "Present Value", {19, 21}, {{20, 21}, {19, 4}}},
      {"value editor: the selected bit", "Tab", "^0", {20, 60}, {{20, 59}, {20, 45}, {19, 60}}},
      {"search form: the current item", "Escape F5", "SEARCH:", {5, 30}, {{6, 30}, {7, 30}}},
      {"search form: the bit under the pattern's cursor",
       "Down Down Down Down Enter",
       "^0",
       {9, 59},
       {{9, 58}, {9, 44}}},
      {"file dialog: the Open File field with the focus",
       "Escape Escape Escape",
       "Open File",
       {4, 36},
       {{5, 36}, {4, 22}}},
      {"file dialog: the highlighted file", "Tab", "OTHER.MAP", {9, 25}, {{10, 25}, {11, 25}}},
      {"file dialog: the highlighted directory", "Tab", "[-/-]", {9, 45}, {{10, 45}, {11, 45}}},
      {"file dialog: the OK button with the focus", "Tab", "OK", {19, 49}, {{21, 48}, {18, 49}}},
      {"file dialog: the CANCEL button with the focus", "Tab", "CANCEL", {21, 48}, {{19, 49}}},
  };
  return steps;
}

std::string describe(const CellLook& c) {
  return "\"" + c.glyph + "\" text " + std::to_string(c.text_colour()) + " on " +
         std::to_string(c.paper_colour()) + (c.bold ? " bold" : "") +
         (c.underline ? " underlined" : "");
}

struct Level {
  const char* term;
  const char* colours;
};

void PrintTo(const Level& level, std::ostream* out) {
  *out << level.term << " (" << level.colours << " colours)";
}

class Highlights : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!testing::have_tmux())
      GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(Highlights, EveryHighlightStandsOutFromTheCellsBesideIt) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  fs::copy_file(t.map(), t.dir() / "OTHER.MAP");
  t.use_term(GetParam().term);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  for (const Highlight& h : journey()) {
    SCOPED_TRACE(h.what);
    // One key at a time: an Esc followed at once by a key is that key with Alt.
    std::istringstream keys(h.keys);
    for (std::string key; keys >> key;)
      t.keys(key);
    ASSERT_TRUE(t.wait_for(h.wait_for)) << t.screen();
    const auto looks = testing::screen_looks(t.coloured_screen());
    const auto at = [&looks](Place p) -> const CellLook* {
      const auto row = static_cast<std::size_t>(p.row - 1);
      const auto col = static_cast<std::size_t>(p.col - 1);
      return row < looks.size() && col < looks[row].size() ? &looks[row][col] : nullptr;
    };
    const CellLook* lit = at(h.highlight);
    ASSERT_NE(lit, nullptr) << t.screen();
    EXPECT_NE(lit->text_colour(), lit->paper_colour()) << "unreadable: " << describe(*lit);
    for (const Place& p : h.neighbours) {
      const CellLook* other = at(p);
      ASSERT_NE(other, nullptr) << "row " << p.row << " column " << p.col;
      // Bold alone does not make a highlight: its colours, or reverse video, must differ.
      EXPECT_TRUE(lit->text_colour() != other->text_colour() ||
                  lit->paper_colour() != other->paper_colour())
          << describe(*lit) << " looks like " << describe(*other) << " at row " << p.row
          << " column " << p.col;
    }
  }
  t.keys("Escape");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

INSTANTIATE_TEST_SUITE_P(ColourLevels,
                         Highlights,
                         ::testing::Values(Level{"tmux-256color", "sixteen"},
                                           Level{"xterm-256color", "sixteen"},
                                           Level{"xterm", "eight"},
                                           Level{"screen", "eight"},
                                           Level{"linux", "eight"},
                                           Level{"vt100", "none"},
                                           Level{"xterm-mono", "none"}),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-')
                               c = '_';
                           return std::string(info.param.colours) + "_" + name;
                         });

}  // namespace
}  // namespace quarrix
