#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key_table.h"
#include "state/program_state.h"

namespace quarrix {

// One screen's keys, a line per description.
struct ScreenKeys {
  std::string_view screen;  // as F1's "More keys" page heads them
  std::vector<KeyLine> lines;
};

// Every screen with a key table, in the order of F1's "More keys" page.
std::vector<ScreenKeys> every_screens_keys();

// The rows of F1's "More keys" box: per screen, the keys that came after the first
// screens; a page holds what fits, any key goes on to the next one.
struct MoreKeysRow {
  std::string heading;  // a screen's name, or "" on the rows of its keys
  std::string names;    // as the screen writes them; "" on a description's next rows
  std::string text;
};
std::vector<std::vector<MoreKeysRow>> more_keys_pages();
// F1's second box, after the help box: the pages of more_keys_pages() in turn, any key
// going on to the next; Esc closes it at once.
void show_more_keys(ProgramState& ps);

// The lines of --help that list the browser's keys.
std::string browser_keys_help_text();

}  // namespace quarrix
