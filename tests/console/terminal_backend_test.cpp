/*
 * Runs TerminalBackend in a child process on a pseudo-terminal and checks from outside what it
 * draws, which keys it decodes and how it ends on signals, a hang-up or an unusable terminal.
 * Drawings come back through the terminal and report lines through a pipe of their own, so the
 * arrival of one does not prove that the other has been read. Before a test types, resizes or
 * sends a signal it waits for a report that the child has its terminal open. The last test needs
 * no child: it checks the colour mapping alone.
 */
#include "console/terminal_backend.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "console/braille.h"
#include "console/pty_child.h"
#include "platform/signals.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;

// The prefix keeps scan codes and character codes apart, as both are plain numbers: "q" gives "key
// 113", the up arrow "ext 72".
std::string key_text(const Key& k) {
  return (k.extended ? "ext " : "key ") + std::to_string(k.code);
}

// User and system time of the whole calling process, so a difference of two calls made in the
// child leaves out its start-up and the test process.
long cpu_microseconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec +
         u.ru_stime.tv_usec;
}

// A grid with `text` (code page 437) written at row 1, column 1 in `attr`.
ScreenGrid grid_with(const std::string& text, std::uint8_t attr = 0x07) {
  ScreenGrid g;
  // The cast to an unsigned byte keeps codes above 127 from turning negative where char is signed.
  for (std::size_t i = 0; i < text.size(); ++i)
    g.at(1, 1 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), attr};
  return g;
}

// The child draws a grid, says "ready", then reports every key until 'x'.
int report_keys_until_x(int report, const ScreenGrid& grid) {
  TerminalBackend term;
  term.present(grid, 1, 1);
  PtyChild::report_line(report, "ready");
  for (;;) {
    const auto k = term.read_key(-1);
    // A wait without limit may still come back without a key; that is no reason to end or to
    // report.
    if (!k)
      continue;
    // The closing key is not reported itself, so a test can compare the reports exactly: "ready",
    // its own keys, "done".
    if (k->is('x'))
      break;
    PtyChild::report_line(report, key_text(*k));
  }
  PtyChild::report_line(report, "done");
  return 0;
}

TEST(TerminalBackend, IdleKeyWaitBlocksWithoutUsingCpu) {
  PtyChild child([](int report) {
    TerminalBackend term;
    term.present(grid_with("waiting"), 1, 1);
    PtyChild::report_line(report, "ready");
    // Both clocks start after the drawing and its report, so only the key wait is measured.
    const long before = cpu_microseconds();
    const auto started = std::chrono::steady_clock::now();
    const auto k = term.read_key(-1);
    const auto waited = std::chrono::steady_clock::now() - started;
    const long used = cpu_microseconds() - before;
    PtyChild::report_line(report, k ? key_text(*k) : "none");
    PtyChild::report_line(report, "waited_ms " + std::to_string(waited / 1ms));
    PtyChild::report_line(report, "cpu_us " + std::to_string(used));
    return 0;
  });
  ASSERT_TRUE(child.wait_for_report("ready"));
  // Three seconds without input; the child's output is still read meanwhile.
  child.idle(3s);
  child.type("q");
  ASSERT_TRUE(child.wait_for_report("key 113")) << child.reports();
  // The two measurements are reported after the key, so the reports are complete only once the
  // child has ended and the rest of the pipe is read.
  const ChildEnd end = child.wait_end();
  ASSERT_TRUE(end.exited_in_time);
  const std::string& r = child.reports();
  // 10 and 7 are the lengths of the two labels; stol stops at the line's end.
  const long waited = std::stol(r.substr(r.find("waited_ms ") + 10));
  const long cpu = std::stol(r.substr(r.find("cpu_us ") + 7));
  // The child starts its clock just after reporting "ready", so the test's 3 s may begin a little
  // earlier than the child's; 100 ms allow for that.
  EXPECT_GE(waited, 2900);
  // 50000 microseconds are under 2 % of the 3 s: a wait that kept polling in a tight loop would
  // use far more.
  EXPECT_LT(cpu, 50000) << "CPU time in a 3 s key wait, microseconds";
}

TEST(TerminalBackend, DecodesKeysTypedIntoARealTerminal) {
  // The byte strings of an xterm in keypad mode, each typed on its own.
  struct Typed {
    const char* bytes;
    const char* expected;  // empty: no key at all
  };
  // Esc and a digit are written as two literals because a hex escape takes in every hex digit
  // after it. "\xB2" is the digit 2 (0x32) with its eighth bit set, and must give the same key as
  // Esc and 2.
  const std::vector<Typed> typed = {
      {"\x1BOA", "ext 72"},
      {"\x1BOP", "ext 59"},
      {"\x1B[15~", "ext 63"},
      {"\x1B[21~", "ext 68"},
      {"\x1BOH", "ext 71"},
      {"\x1BOF", "ext 79"},
      {"\x1B[5~", "ext 73"},
      {"\x1B[6~", "ext 81"},
      {"\x1B[2~", "ext 82"},
      {"\x1B[3~", "ext 83"},
      {"\x7F", "key 8"},
      {"\x08", "key 8"},
      {"\r", "key 13"},
      {"\t", "key 9"},
      {"\x1B[Z", "ext 15"},
      {"\x03", "key 3"},
      {"\x1B"
       "1",
       "ext 120"},
      {"\x1B"
       "2",
       "ext 121"},
      {"\x1B"
       "3",
       "ext 122"},
      {"\x1BO", "ext 24"},
      {"\x1Bo", "ext 24"},
      {"\xB2", "ext 121"},
      {"\x1B[1;2A", ""},
      {"\x1B[1;5P", ""},
      {"\x1B", "key 27"},
      {"+", "key 43"},
  };
  PtyChild child([](int report) { return report_keys_until_x(report, ScreenGrid{}); });
  ASSERT_TRUE(child.wait_for_report("ready"));
  // Each string is typed once the one before it was read: bytes that arrive together
  // are one sequence to the terminal (Esc and "+" make Alt++), as with a real keyboard.
  std::string expected;
  for (const Typed& t : typed) {
    child.type(t.bytes);
    if (!*t.expected) {
      // With no report to wait for, a pause keeps these bytes apart from the next string. A key
      // reported by mistake shows in the comparison at the end.
      child.idle(120ms);
      continue;
    }
    expected += std::string(t.expected) + "\n";
    // Waits for the length, not the text: after the first string "ready\n" and "ext 72\n" make 13
    // bytes. A wrong key of the same length thus lets the test go on, and the final comparison
    // shows it.
    EXPECT_TRUE(child.pump_until(
        [&] { return child.reports().size() >= std::string("ready\n").size() + expected.size(); },
        k_pty_wait_limit))
        << child.reports();
  }
  child.type("x");
  ASSERT_TRUE(child.wait_for_report("done")) << child.reports();
  EXPECT_EQ(child.reports(), "ready\n" + expected + "done\n");
}

TEST(TerminalBackend, DrawsCodePage437GlyphsAndPaletteColours) {
  // Yellow on blue: palette 14 is bright yellow, palette 1 blue (not red).
  const ScreenGrid g = grid_with("\xC9\xCD\xB5 Q  U \xB1\x10\x18\xF9", 0x1E);
  PtyChild child([&](int report) { return report_keys_until_x(report, g); });
  ASSERT_TRUE(child.wait_for_report("ready"));
  // Codes 0x10 and 0x18 lie in the control range, yet must appear as the code page's arrow glyphs,
  // not reach the terminal as control bytes.
  EXPECT_TRUE(child.wait_for_output("\u2554\u2550\u2561 Q  U \u2592\u25BA\u2191\u2219"))
      << child.screen_output();
  // Palette 14 is terminal colour 11, the bright form of 3, hence 93; palette 1 is terminal colour
  // 4, hence background 44.
  EXPECT_NE(child.screen_output().find("\x1B[93m"), std::string::npos) << "bright yellow";
  EXPECT_NE(child.screen_output().find("\x1B[44m"), std::string::npos) << "blue background";
  EXPECT_NE(child.screen_output().find("\x1B[?25l"), std::string::npos) << "cursor hidden";
  child.type("x");
  EXPECT_TRUE(child.wait_end().exited_in_time);
}

TEST(TerminalBackend, DrawsLineDrawingLookAlikesWithoutUtf8) {
  // The literal is split before "A", which the hex escape would otherwise take as a third digit.
  const ScreenGrid g = grid_with(
      "\xC9\xCD\xB5"
      "A",
      0x07);
  PtyOptions options;
  options.locale = "C";
  PtyChild child([&](int report) { return report_keys_until_x(report, g); }, options);
  ASSERT_TRUE(child.wait_for_report("ready"));
  // xterm's alternate character set: l q u are the corner, line and tee.
  EXPECT_TRUE(child.wait_for_output("lqu")) << child.screen_output();
  EXPECT_EQ(child.screen_output().find("\u2554"), std::string::npos);
  child.type("x");
  EXPECT_TRUE(child.wait_end().exited_in_time);
}

// A grid with braille cells of these dot patterns at row 1 from column 1, after "dots:".
ScreenGrid grid_with_braille(const std::vector<std::uint8_t>& patterns) {
  ScreenGrid g = grid_with("dots:");
  // "dots:" fills columns 1 to 5, so the first pattern goes to column 6.
  for (std::size_t i = 0; i < patterns.size(); ++i)
    g.at(1, 6 + static_cast<int>(i)) = braille_cell(patterns[i], 0x07);
  return g;
}

TEST(TerminalBackend, DrawsBrailleCellsAsBrailleOrAsLookAlikesWithoutUtf8) {
  // A level stroke, a column, both slants and a single dot.
  const std::vector<std::uint8_t> patterns = {0x09, 0x47, 0x11, 0x0A, 0x04};
  const ScreenGrid g = grid_with_braille(patterns);
  {
    PtyChild child([&](int report) { return report_keys_until_x(report, g); });
    ASSERT_TRUE(child.wait_for_report("ready"));
    // The Unicode braille character is U+2800 plus the pattern: 0x47 gives U+2847.
    EXPECT_TRUE(child.wait_for_output("dots:\u2809\u2847\u2811\u280A\u2804"))
        << child.screen_output();
    child.type("x");
    EXPECT_TRUE(child.wait_end().exited_in_time);
  }
  PtyOptions options;
  options.locale = "C";
  PtyChild child([&](int report) { return report_keys_until_x(report, g); }, options);
  ASSERT_TRUE(child.wait_for_report("ready"));
  // One look-alike for each pattern in order: 0x09 "-", 0x47 "|", 0x11 "\", 0x0A "/" and 0x04 ".".
  EXPECT_TRUE(child.wait_for_output("dots:-|\\/.")) << child.screen_output();
  EXPECT_EQ(child.screen_output().find("\u2809"), std::string::npos);
  child.type("x");
  EXPECT_TRUE(child.wait_end().exited_in_time);
}

TEST(TerminalBackend, EightColourTerminalShowsBrightColoursInBold) {
  const ScreenGrid g = grid_with("bright", 0x1E);
  PtyOptions options;
  // This type has eight colours, so bright yellow has no number of its own and must come out as
  // yellow (33) with bold.
  options.term = "xterm";
  PtyChild child([&](int report) { return report_keys_until_x(report, g); }, options);
  ASSERT_TRUE(child.wait_for_report("ready"));
  ASSERT_TRUE(child.wait_for_output("bright"));
  const std::string& out = child.screen_output();
  EXPECT_NE(out.find("33m"), std::string::npos) << "yellow: " << out;
  EXPECT_NE(out.find("44m"), std::string::npos) << "blue background: " << out;
  // The 1 must be a whole parameter, alone or among others: "0;1" matches, "21" does not.
  EXPECT_TRUE(std::regex_search(out, std::regex("\x1B\\[([0-9]+;)*1(;[0-9]+)*m")))
      << "bold: " << out;
  child.type("x");
  EXPECT_TRUE(child.wait_end().exited_in_time);
}

// Walls of braille dots: rows 3 and 20 from `left` for 41 columns, and columns left,
// left + 20 and left + 40 between them.
ScreenGrid sparse_plan(int left) {
  ScreenGrid g;
  for (int c = left; c <= left + 40; ++c)
    g.at(3, c) = g.at(20, c) = braille_cell(0x24, 0x0F);
  for (int r = 4; r < 20; ++r)
    for (int c = left; c <= left + 40; c += 20)
      g.at(r, c) = braille_cell(0x47, 0x04);
  return g;
}

TEST(TerminalBackend, APictureMovedAsOneIsDrawnWholeAndASmallChangeCostsLittle) {
  // The plan at column 5, the same plan 20 columns further right, and that plan with one character
  // added at a blank place.
  const std::vector<ScreenGrid> grids = {sparse_plan(5), sparse_plan(25), [] {
                                           ScreenGrid g = sparse_plan(25);
                                           g.at(10, 60) = Cell{'x', 0x07};
                                           return g;
                                         }()};
  PtyChild child([&](int report) {
    TerminalBackend term;
    for (std::size_t i = 0; i < grids.size(); ++i) {
      // Asked for before the second grid only, so the third shows whether the request has worn
      // off.
      if (i == 1)
        term.repaint_whole();
      term.present(grids[i], 1, 1);
      PtyChild::report_line(report, "shown " + std::to_string(i));
      // Holds the picture until the test types a key. The wait is also where the child meets the
      // resizes made while the second grid is shown.
      while (!term.read_key(-1))
        ;
    }
    return 0;
  });
  ASSERT_TRUE(child.wait_for_report("shown 0"));
  // The report can overtake the drawing, so the rest of the output is read before its size is
  // noted; otherwise bytes of the first grid would count towards the second.
  child.idle(200ms);
  std::size_t before = child.screen_output().size();
  child.type("k");
  ASSERT_TRUE(child.wait_for_report("shown 1"));
  child.idle(200ms);
  const std::string moved = child.screen_output().substr(before);
  // The same screen drawn whole by the terminal library itself: after a resize and back.
  child.resize(35, 80);
  child.idle(200ms);
  // Noted after the enlargement has been drawn, so that only the return to 25 rows is measured.
  before = child.screen_output().size();
  child.resize(25, 80);
  child.idle(200ms);
  const std::string repaint = child.screen_output().substr(before);
  before = child.screen_output().size();
  child.type("k");
  ASSERT_TRUE(child.wait_for_report("shown 2"));
  child.idle(200ms);
  const std::string small_change = child.screen_output().substr(before);
  EXPECT_NE(moved.find("\x1B[2J"), std::string::npos) << "not cleared: " << moved;
  // Shows that the resize really made the library redraw the plan, which gives the next comparison
  // its meaning.
  EXPECT_GT(repaint.size(), 300u);
  EXPECT_LE(moved.size(), repaint.size()) << moved << "\n----\n" << repaint;
  // Asked for once: the next change is drawn cell by cell again.
  EXPECT_EQ(small_change.find("\x1B[2J"), std::string::npos) << small_change;
  // Enough for a cursor move, colours and one character, but far below the 300 bytes that a whole
  // drawing exceeds.
  EXPECT_LT(small_change.size(), 60u) << small_change;
  child.type("k");
  EXPECT_TRUE(child.wait_end().exited_in_time);
}

TEST(TerminalBackend, SmallTerminalShowsTheNoticeUntilEnlargedThenRepaints) {
  PtyOptions options;
  // Too small both ways: 20 rows of the 24 needed, 60 columns of the 80.
  options.rows = 20;
  options.cols = 60;
  PtyChild child([](int report) { return report_keys_until_x(report, grid_with("HELLO")); },
                 options);
  ASSERT_TRUE(child.wait_for_report("ready"));
  // Wrapped at a blank onto the next row: nothing of it is lost.
  EXPECT_TRUE(child.wait_for_output("QUARRIX needs a terminal of at least 80 x 24 - please"))
      << child.screen_output();
  EXPECT_TRUE(child.wait_for_output("enlarge it")) << child.screen_output();
  EXPECT_EQ(child.screen_output().find("HELLO"), std::string::npos);
  child.type("a");  // unseen screen: the key must not act
  child.idle(200ms);
  child.resize(25, 80);
  EXPECT_TRUE(child.wait_for_output("HELLO")) << child.screen_output();
  child.type("b");
  child.idle(100ms);
  // One column short is enough to bring the notice back, though the rows suffice.
  child.resize(24, 79);
  child.idle(200ms);
  const auto second_notice = child.screen_output().rfind("QUARRIX needs");
  const auto hello = child.screen_output().rfind("HELLO");
  EXPECT_GT(second_notice, hello) << "the notice again after shrinking";
  child.resize(24, 80);  // 24 rows are enough: row 25 is never used
  child.idle(200ms);
  // Ends the child only if the key acts again, which proves that 24 by 80 counts as large enough.
  child.type("x");
  ASSERT_TRUE(child.wait_for_report("done"));
  // Key 98 is the "b" typed while the screen was visible; the "a" (97) typed under the notice must
  // be missing.
  EXPECT_EQ(child.reports(), "ready\nkey 98\ndone\n");
}

class SignalEndsTheKeyWait : public ::testing::TestWithParam<int> {};

TEST_P(SignalEndsTheKeyWait, RestoresTheTerminalAndDiesByTheSignal) {
  const int sig = GetParam();
  PtyChild child([](int report) {
    int caught = 0;
    {
      // The inner block destroys the backend before the child kills itself, since a death by
      // signal runs no destructors.
      TerminalBackend term;
      term.present(grid_with("busy"), 1, 1);
      PtyChild::report_line(report, "ready");
      try {
        term.read_key(-1);
      } catch (const SignalReceived& s) {
        caught = s.signal_number;
      }
      term.restore();
      PtyChild::report_line(report, "caught " + std::to_string(caught));
    }
    // Without a caught signal the child exits normally with 0, and the check for a death by signal
    // fails.
    if (caught != 0)
      die_by_signal(caught);
    return 0;
  });
  ASSERT_TRUE(child.wait_for_report("ready"));
  ASSERT_TRUE(child.wait_for_output("busy"));
  ::kill(child.pid(), sig);
  const ChildEnd end = child.wait_end();
  ASSERT_TRUE(end.exited_in_time);
  EXPECT_EQ(child.reports(), "ready\ncaught " + std::to_string(sig) + "\n");
  // The parent must see a real death by the signal, not an exit with some status, as a shell tells
  // the two apart.
  ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
  EXPECT_EQ(WTERMSIG(end.status), sig);
  // Out of the alternate screen, after the last drawing.
  const std::string& out = child.screen_output();
  EXPECT_GT(out.rfind("\x1B[?1049l"), out.rfind("busy")) << out;
}

// Each signal gets a test and a child of its own, because the child does not survive it.
INSTANTIATE_TEST_SUITE_P(HupTermIntQuit,
                         SignalEndsTheKeyWait,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT));

TEST(TerminalBackend, SignalDuringAPauseEndsIt) {
  PtyChild child([](int report) {
    TerminalBackend term;
    PtyChild::report_line(report, "ready");
    try {
      // The pause is as long as the default wait limit, so the test waits with a shorter limit of
      // 10 s: a report within it can only come from the signal.
      term.pause_seconds(30);
      PtyChild::report_line(report, "slept");
    } catch (const SignalReceived& s) {
      PtyChild::report_line(report, "caught " + std::to_string(s.signal_number));
    }
    return 0;
  });
  ASSERT_TRUE(child.wait_for_report("ready"));
  ::kill(child.pid(), SIGTERM);
  // Well before the 30 s the pause would last.
  EXPECT_TRUE(child.wait_for_report("caught " + std::to_string(SIGTERM), 10s)) << child.reports();
}

TEST(TerminalBackend, HangUpEndsTheKeyWait) {
  PtyChild child([](int report) {
    TerminalBackend term;
    PtyChild::report_line(report, "ready");
    try {
      term.read_key(-1);
      PtyChild::report_line(report, "key");
    } catch (const SignalReceived& s) {
      PtyChild::report_line(report, "caught " + std::to_string(s.signal_number));
    }
    // A second restore must do no harm, even with the terminal already gone.
    term.restore();
    term.restore();
    return 0;
  });
  ASSERT_TRUE(child.wait_for_report("ready"));
  // Closing the master side hangs up the child's terminal. Its reports still arrive, since they
  // use the pipe.
  child.close_master();
  EXPECT_TRUE(child.wait_for_report("caught " + std::to_string(SIGHUP))) << child.reports();
  const ChildEnd end = child.wait_end();
  ASSERT_TRUE(end.exited_in_time);
  // Status 0 rules out both a death by SIGHUP and an exception that left the body, which would
  // give 99.
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
}

TEST(TerminalBackend, TimedReadReturnsNothingWhenNoKeyComes) {
  PtyChild child([](int report) {
    TerminalBackend term;
    const auto started = std::chrono::steady_clock::now();
    // The limit is in milliseconds; the later read with 0 must come back at once and equally
    // empty.
    const auto k = term.read_key(300);
    const auto waited = (std::chrono::steady_clock::now() - started) / 1ms;
    const auto none = term.read_key(0);
    // A key from either read spoils the result. "late" stands for any time outside 290 to 999 ms,
    // so for a return too early as well.
    PtyChild::report_line(report, std::string(k || none ? "key" : "nothing") + " " +
                                      (waited >= 290 && waited < 1000 ? "on time" : "late"));
    return 0;
  });
  EXPECT_TRUE(child.wait_for_report("nothing on time")) << child.reports();
}

TEST(TerminalBackend, RefusesWhatIsNoUsableTerminal) {
  PtyOptions options;
  options.term = "no-such-terminal-type";
  PtyChild unknown(
      [](int report) {
        // Caught here so that the report names this error; any other exception leaves the body and
        // is reported as "exception".
        try {
          TerminalBackend term;
          PtyChild::report_line(report, "opened");
        } catch (const TerminalError&) {
          PtyChild::report_line(report, "refused");
        }
        return 0;
      },
      options);
  EXPECT_TRUE(unknown.wait_for_report("refused")) << unknown.reports();

  PtyChild not_a_tty([](int report) {
    // The terminal type is a good one this time: only standard input is no terminal, and that
    // alone must lead to the refusal.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    try {
      TerminalBackend term;
      PtyChild::report_line(report, "opened");
    } catch (const TerminalError&) {
      PtyChild::report_line(report, "refused");
    }
    return 0;
  });
  EXPECT_TRUE(not_a_tty.wait_for_report("refused")) << not_a_tty.reports();
}

// A terminal that cannot place the cursor would show nothing but the last row while the
// keys act unseen: it is refused by its type and what it lacks, as an unknown type is.
TEST(TerminalBackend, RefusesATerminalWithoutCursorAddressing) {
  TempDir terminfo;
  // A terminal that can clear and move one step at a time, but not to a place.
  const std::string source = (terminfo.path() / "nocup.ti").string();
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before tic reads it.
  std::ofstream(source) << "quarrix-nocup|no cursor addressing,\n"
                           "\tam, cols#80, lines#25,\n"
                           "\tbel=^G, clear=\\E[H\\E[2J, cr=\\r, cub1=^H, cud1=\\n,\n"
                           "\tcuf1=\\E[C, cuu1=\\E[A, home=\\E[H, ind=\\n,\n";
  // Compiles the description into the temporary directory. If this failed, the type would be
  // unknown and refused for another reason, so the test stops here.
  ASSERT_EQ(std::system(("tic -x -o " + terminfo.path().string() + " " + source).c_str()), 0);
  // Only the second type is compiled above; "dumb" has to come from the system's own descriptions.
  for (const char* type : {"dumb", "quarrix-nocup"}) {
    SCOPED_TRACE(type);
    PtyOptions options;
    options.term = type;
    const std::string dir = terminfo.path().string();
    // TERMINFO is set in the child alone, before the backend opens, so the test process keeps its
    // environment.
    PtyChild child(
        [&dir](int report) {
          ::setenv("TERMINFO", dir.c_str(), 1);
          try {
            TerminalBackend term;
            PtyChild::report_line(report, "opened");
          } catch (const TerminalError& e) {
            PtyChild::report_line(report, e.what());
          }
          return 0;
        },
        options);
    EXPECT_TRUE(child.wait_for_report(std::string("cannot use the terminal type \"") + type +
                                      "\": it has no cursor addressing"))
        << child.reports();
    EXPECT_TRUE(child.wait_end().exited_in_time);
  }
  // A terminal that has it is taken.
  PtyOptions vt100;
  vt100.term = "vt100";
  PtyChild child(
      [](int report) {
        TerminalBackend term;
        PtyChild::report_line(report, "opened");
        return 0;
      },
      vt100);
  EXPECT_TRUE(child.wait_for_report("opened")) << child.reports();
}

// The mapping swaps bits 0 and 2 and keeps green and brightness: 1 becomes 4, 3 becomes 6, 14
// becomes 11, while 5 and 10 stay as they are.
TEST(TerminalBackend, PaletteOrderIsNotTheTerminalsColourOrder) {
  // The palette counts blue, green, cyan, red; the terminal's numbers count red first.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(curses_colour(pc), expected[pc]) << "palette colour " << pc;
}

}  // namespace
}  // namespace quarrix
