#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/map_builder.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// F2 on the screens whose keys are tables: the legend on the bottom row, text for text
// (the arrows as the terminal shows them).
TEST(Legends, EachScreenShowsItsKeysOnTheBottomRow) {
  const struct {
    const char* screen;
    const char* keys;  // from the browser on sector 0 of a map of sectors only
    const char* legend;
  } rows[] = {
      {"browser", "F2",
       "+ -  pgup pgdn  J G  ← → ↑ ↓  ENTER  E  ESC  Q  ALT1 ALT2 ALT3  F1 F2 F3 F5"},
      {"no walls", "Alt+2 F2", "ESC  Q  ALT1 ALT2 ALT3  F1 F2 F3"},
      {"jump prompt", "\"j\" F2", "0 1 2 3 4 5 6 7 8 9  ←  DEL  BCKSPC  ENTER  ESC  Q  F1 F2 F3"},
      {"search form", "F5 F2", "→ ↑ ↓  TAB  SPACE  ENTER  ESC  Q  F2 F5"},
      {"check list", "F4 F2", "↑ ↓  pgup pgdn  home end  ENTER  M A  ESC  Q  F1 F2"},
      {"tag partners", "Down Down Down Down Down Down Down Right Right G F2",
       "↑ ↓  pgup pgdn  home end  ENTER  ESC  Q  F1 F2"},
      {"decimal editing", "Down Enter F2",
       "0123456789  -  ←  TAB SPACE  DEL  BCKSPC  ENTER  P  ESC  Q  F1 F2 F3 F5"},
      {"binary editing", "Down Enter Tab F2",
       "0 1  -  ← →  TAB  SPACE  DEL  BCKSPC  ENTER  ESC  Q  F1 F2 F3"},
  };
  TempDir tmp;
  MapBuilder(2, 0, 0).write(tmp.path() / "S.MAP");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.screen);
    CurrentDirGuard cwd;
    MemoryBackend backend;
    TextConsole con(backend, true);
    con.queue_script(parse_key_script(r.keys));
    ProgramState ps(con, shell_screens());
    EXPECT_EQ(run_program(ps, (tmp.path() / "S.MAP").string()), ProgramEnd::script_exhausted);
    const std::string bottom = con.row_text(24);
    EXPECT_EQ(bottom.substr(std::min(bottom.find_first_not_of(' '), bottom.size())), r.legend);
  }
}

}  // namespace
}  // namespace quarrix
