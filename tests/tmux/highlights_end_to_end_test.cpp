// Every highlight of every screen stands out from the cells around it under each colour
// level the terminal may offer: 16 colours, 8 colours (bright colours in bold) and none.
// The program runs in tmux told another terminal type; the looks are read back from the
// pane.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tmux/screen_looks.h"
#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

struct Place {
  int row;
  int col;
};

// A key (a tmux key name) and, after a lone Escape, the text that goes with the screen it
// leaves: the next key is sent once that text is gone, or the two reach the program
// together as Alt+key.
struct Press {
  const char* key;
  const char* gone = nullptr;
};

// One highlight: the keys that bring it up, a text to wait for, where it is and where
// the cells beside it are that it must not look like.
struct Highlight {
  const char* what;
  std::vector<Press> keys;
  const char* wait_for;
  Place highlight;
  std::vector<Place> neighbours;
};

// The journey over the screens; a map with two problems is open (the check list has
// entries to tell apart), and OTHER.MAP lies beside it.
const std::vector<Highlight>& journey() {
  static const std::vector<Highlight> steps = {
      {"check list: the chosen problem", {{"F4"}}, "Map check:", {7, 4}, {{8, 4}, {9, 4}, {19, 4}}},
      {"browser: the selected field's value",
       {{"Escape", "Map check:"}, {"Down"}},
       "-> wall 0",
       {10, 20},
       {{10, 46}, {11, 20}}},
      {"value editor: the present value",
       {{"Enter"}},
       "Present Value",
       {19, 21},
       {{20, 21}, {19, 4}}},
      {"value editor: the selected bit", {{"Tab"}}, "^0", {20, 60}, {{20, 59}, {20, 45}, {19, 60}}},
      {"search form: the current item",
       {{"Escape", "Present Value"}, {"F5"}},
       "SEARCH:",
       {5, 30},
       {{6, 30}, {7, 30}}},
      {"search form: the bit under the pattern's cursor",
       {{"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Enter"}},
       "^0",
       {9, 59},
       {{9, 58}, {9, 44}}},
      {"file dialog: the Open File field with the focus",
       {{"Escape", "^0"}, {"Escape", "SEARCH:"}, {"Escape"}},
       "Open File",
       {4, 36},
       {{5, 36}, {4, 22}}},
      // Highlighting a file puts its name into the Open File field.
      {"file dialog: the highlighted file",
       {{"Tab"}},
       "Open File   : MAP.MAP",
       {9, 25},
       {{10, 25}, {11, 25}}},
      {"file dialog: the highlighted directory", {{"Tab"}}, "[-/-]", {9, 45}, {{10, 45}, {11, 45}}},
      {"file dialog: the OK button with the focus",
       {{"Tab"}},
       "OK",
       {19, 49},
       {{21, 48}, {18, 49}}},
      {"file dialog: the CANCEL button with the focus", {{"Tab"}}, "CANCEL", {21, 48}, {{19, 49}}},
  };
  return steps;
}

// What keeps the highlight from standing out on this screen; empty when nothing does.
std::vector<std::string> faults(const std::string& coloured_screen, const Highlight& h) {
  const auto looks = screen_looks(coloured_screen);
  const auto at = [&looks](Place p) -> const CellLook* {
    const auto row = static_cast<std::size_t>(p.row - 1);
    const auto col = static_cast<std::size_t>(p.col - 1);
    return row < looks.size() && col < looks[row].size() ? &looks[row][col] : nullptr;
  };
  const CellLook* lit = at(h.highlight);
  if (lit == nullptr)
    return {"no cell at the highlight"};
  std::vector<std::string> found;
  if (lit->text_colour() == lit->paper_colour())
    found.push_back("unreadable: " + describe(*lit));
  for (const Place& p : h.neighbours) {
    const CellLook* other = at(p);
    if (other == nullptr) {
      found.push_back("no cell at row " + std::to_string(p.row) + " column " +
                      std::to_string(p.col));
      continue;
    }
    // Bold alone does not make a highlight: its colours, or reverse video, must differ.
    if (lit->text_colour() == other->text_colour() && lit->paper_colour() == other->paper_colour())
      found.push_back(describe(*lit) + " looks like " + describe(*other) + " at row " +
                      std::to_string(p.row) + " column " + std::to_string(p.col));
  }
  return found;
}

class Highlights : public ColourLevelTest {};

TEST_P(Highlights, EveryHighlightStandsOutFromTheCellsBesideIt) {
  TmuxSession t("bad-point2");
  ASSERT_TRUE(t.made_map());
  int made = -1;
  run_command(
      shell_quote(QUARRIX_MAKE_MAPS) + " sample " + shell_quote((t.dir() / "OTHER.MAP").string()),
      &made);
  ASSERT_EQ(made, 0);
  t.use_term(GetParam().term);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  for (const Highlight& h : journey()) {
    SCOPED_TRACE(h.what);
    for (const Press& press : h.keys) {
      t.keys(press.key);
      if (press.gone != nullptr) {
        ASSERT_TRUE(t.wait_gone(press.gone)) << t.screen();
      }
    }
    ASSERT_TRUE(t.wait_for(h.wait_for)) << t.screen();
    // The text may be there before the key's colours are: the screen is read again until
    // the highlight stands out or the wait is over.
    const auto end = std::chrono::steady_clock::now() + k_screen_wait_limit;
    std::string screen = t.coloured_screen();
    while (!faults(screen, h).empty() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = t.coloured_screen();
    }
    for (const std::string& fault : faults(screen, h))
      ADD_FAILURE() << fault << "\n" << t.screen();
  }
  t.keys("Escape");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

INSTANTIATE_TEST_SUITE_P(ColourLevels,
                         Highlights,
                         ::testing::Values(ColourLevel{"tmux-256color", "sixteen"},
                                           ColourLevel{"xterm-256color", "sixteen"},
                                           ColourLevel{"xterm", "eight"},
                                           ColourLevel{"screen", "eight"},
                                           ColourLevel{"linux", "eight"},
                                           ColourLevel{"vt100", "none"},
                                           ColourLevel{"xterm-mono", "none"}),
                         colour_level_name);

}  // namespace
}  // namespace quarrix
