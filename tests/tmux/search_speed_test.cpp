#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;
using testing::run_command;
using testing::shell_quote;
using testing::TmuxSession;

// The whole replace run of the benchmark: Types All, Values All, Elements All, Objects
// All, Auto Replace with use Function "elemx+1", then quit without saving.
const char* const k_run_keys =
    "F5 Space Up Space \"elemx+1\" Enter Up Up Space Down Down Down "
    "Down Down Down Down Down Down Down Down Down Down Down Space "
    "F5 Space \"q\" \"n\"\n";

// A long automatic run in a real terminal is not slowed by drawing: the terminal gets
// at most about 30 frames a second, not one per hit.
TEST(SearchSpeed, ARunInATerminalTakesAtMostHalfAsLongAgainAsHeadless) {
  if (!testing::have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession t("largest");
  ASSERT_TRUE(t.made_map());
  std::ofstream(t.dir() / "run.keys") << k_run_keys;
  const std::string original = testing::file_bytes(t.map());

  const auto headless_run = [&] {
    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    run_command("cd " + shell_quote(t.dir().string()) + " && " + shell_quote(QUARRIX_PROGRAM) +
                    " --headless --keys run.keys MAP.MAP >headless.txt",
                &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::file_bytes(t.map()), original);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
  };
  // Headless before and after the terminal run, so a change of load on the machine
  // does not tip the comparison.
  const auto headless_before = headless_run();
  const auto terminal_start = std::chrono::steady_clock::now();
  ASSERT_TRUE(t.start(80, 25, "--keys run.keys MAP.MAP"));
  ASSERT_TRUE(t.wait_for(
      "EXIT=0", std::chrono::duration_cast<std::chrono::milliseconds>(headless_before * 3 + 10s)))
      << t.screen();
  const std::chrono::duration<double> terminal = std::chrono::steady_clock::now() - terminal_start;
  const auto headless = (headless_before + headless_run()) / 2;
  EXPECT_LE(terminal.count(), 1.5 * headless.count())
      << "terminal " << terminal.count() << " s, headless " << headless.count() << " s";
  EXPECT_EQ(testing::file_bytes(t.map()), original);
}

}  // namespace
}  // namespace quarrix
