// The fatal end: its message where the cursor stands, and under it why, in the same
// colours; the program ends after a key without the save question.
#include <gtest/gtest.h>

#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/browser.h"
#include "shell/shell_screens.h"
#include "state/program_exit.h"

namespace quarrix {
namespace {

TEST(FatalEnd, TheReasonStandsUnderTheMessageInItsColours) {
  // This makes 142 characters. The shown form keeps the first 38 and the last 39 around "...",
  // which is exactly 80, a full row.
  const std::string long_reason =
      "cannot read the working copy /" + std::string(80, 'd') + "/quarrix.tmp: input/output error";
  // The shorter reason has 39 characters: from column 44 it would end at 82, so it starts at 42
  // and ends at 80. The message, 36 long, ends at 79 and stays where the cursor was.
  const struct {
    const char* what;
    int row, col;
    std::string reason;
    int reason_col;
    std::string shown;
  } cases[] = {
      {"under the message", 12, 21, "cannot make the working copy: disk full", 21,
       "cannot make the working copy: disk full"},
      {"moved left to fit", 5, 44, "cannot make the working copy: disk full", 42,
       "cannot make the working copy: disk full"},
      {"longer than the row: its start and its end", 9, 1, long_reason, 1,
       long_reason.substr(0, 38) + "..." + long_reason.substr(long_reason.size() - 39)},
  };
  for (const auto& c : cases) {
    MemoryBackend backend;
    TextConsole con(backend, true);
    // One key only, for the wait after the message: script_empty() below shows that it was taken,
    // and a save question would find no key left.
    con.queue_script(parse_key_script("Space"));
    ProgramState ps(con, shell_screens());
    // Set before the call because fatal_error() is given no colours; both rows must come out in 14
    // on 0.
    con.set_colours(14, 0);
    con.move(c.row, c.col);
    EXPECT_THROW(fatal_error(ps, c.reason), ProgramFatal) << c.what;
    EXPECT_TRUE(con.script_empty()) << c.what;
    const std::string message = "Error - Program execution terminated";
    EXPECT_EQ(con.row_text(c.row).substr(static_cast<std::size_t>(c.col - 1)), message) << c.what;
    EXPECT_EQ(con.row_text(c.row + 1), std::string(c.reason_col - 1, ' ') + c.shown) << c.what;
    EXPECT_LE(con.row_text(c.row + 1).size(), 80u) << c.what;
    EXPECT_EQ(con.cell_attr(c.row, c.col), con.cell_attr(c.row + 1, c.reason_col)) << c.what;
    EXPECT_EQ(con.cell_attr(c.row + 1, c.reason_col), 14) << c.what;
  }
}

}  // namespace
}  // namespace quarrix
