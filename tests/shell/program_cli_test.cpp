/*
 * Runs the built program as a child process and checks what a caller sees: exit status, standard
 * output, standard error and the files left behind. The build has to define QUARRIX_PROGRAM and
 * QUARRIX_MAKE_MAPS as the paths of the program and of the tool that makes the test maps. Each
 * test gets its own temporary directory with a new SAMPLE.MAP. Standard output comes back through
 * a pipe, while standard error goes to err.txt there, which the next run overwrites, so err() has
 * to be read before that.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "shell/command_line.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// status is the exit status, or -1 if the shell did not end by exiting. out holds standard output
// alone.
struct RunResult {
  int status;
  std::string out;
};

// Runs a shell command; its standard output and exit status.
RunResult run_shell(const std::string& cmd) {
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  // Reads until fread returns 0 at the end of the output. Closing the pipe earlier could cut off a
  // child that is still writing.
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
    out.append(buf.data(), n);
  // pclose waits for the child and returns a wait status, not the exit status itself; the macros
  // in the next line take it apart.
  const int st = ::pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// Runs the built program through the shell; standard error is kept apart.
RunResult run(const std::string& args, const std::string& err_file) {
  // The redirection comes last, so args may bring one of its own for standard output. Both strings
  // go to the shell as they are, and paths in them must already be quoted.
  return run_shell(std::string(QUARRIX_PROGRAM) + " " + args + " 2>" + err_file);
}

class ProgramCli : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without its map.
  void SetUp() override {
    const std::string cmd =
        std::string(QUARRIX_MAKE_MAPS) + " sample " + (tmp.path() / "SAMPLE.MAP").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The single quotes make the path one word for the shell even if it contains blanks. An empty
  // name gives the directory itself, which some cases use as a path that is not a file.
  std::string in(const std::string& n) const {
    std::string quoted = "'";  // appended apart: GCC 12 -O3 sees "'" + text as an overlap
    quoted += (tmp.path() / n).string();
    quoted += '\'';
    return quoted;
  }
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the program is started. An existing script of that name is replaced.
  void script(const std::string& name, const std::string& text) const {
    std::ofstream(tmp.path() / name) << text;
  }
  std::string err() const { return file_bytes(tmp.path() / "err.txt"); }
  RunResult go(const std::string& args) const { return run(args, in("err.txt")); }
  // The working copy is looked for beside the map; a run that ends in an orderly way must not
  // leave it there.
  bool left_working_copy() const { return std::filesystem::exists(tmp.path() / "quarrix.tmp"); }

  TempDir tmp;
};

TEST_F(ProgramCli, HelpAndVersionPrintAndSucceed) {
  auto r = go("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--keys FILE"), std::string::npos);
  EXPECT_NE(r.out.find("F6                the plan view: the map from above"), std::string::npos);
  // The line break and two blanks tie the match to the start of a help line, so a G inside a word
  // does not count.
  for (const char* key : {"\n  G ", "\n  Backspace "})
    EXPECT_NE(r.out.find(key), std::string::npos) << "keys of the browser: " << key;
  r = go("--version");
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the word.
  EXPECT_EQ(r.out.rfind("quarrix ", 0), 0u);
}

TEST_F(ProgramCli, BadCommandLinesExitWithStatusTwoAndOpenNothing) {
  // The first key is valid and the second is not. The whole script has to be refused before the
  // map is opened, not when the bad key's turn comes.
  script("bad.keys", "Enter Shift+Up\n");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--bogus " + in("SAMPLE.MAP"), "unknown option"},
      {"--headless --keys " + in("bad.keys") + " " + in("SAMPLE.MAP"), "Shift+Up"},
      {"--headless --keys " + in("missing.keys") + " " + in("SAMPLE.MAP"), "cannot read"},
      {"--headless --keys " + in("") + " " + in("SAMPLE.MAP"), "cannot read"},
  };
  for (const auto& c : cases) {
    const auto r = go(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(err().find(c.message), std::string::npos) << c.args << ": " << err();
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_FALSE(left_working_copy()) << c.args;
  }
}

// A mistyped option is answered with one line and how to call the program, not the
// whole help, which would push the line out of sight.
TEST_F(ProgramCli, ABadCommandLineShowsItsReasonAndTheUsageLinesOnly) {
  for (const char* args : {"--bogus", "-x E1L1", "--seed"}) {
    const auto r = go(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    const std::string e = err();
    // Takes the first line with its line break, and the rest must equal the usage lines exactly.
    // Without any line break npos + 1 wraps to 0, first is empty, and the comparison still covers
    // the whole text.
    const std::string first = e.substr(0, e.find('\n') + 1);
    EXPECT_EQ(e, first + usage_lines()) << args;
  }
  go("--bogus");
  EXPECT_EQ(err(), "quarrix: unknown option --bogus\n" + usage_lines());
}

// "--" ends the options: a map whose name begins with "-" opens.
TEST_F(ProgramCli, AMapNamedLikeAnOptionOpensAfterTheEndOfTheOptions) {
  ASSERT_EQ(std::system(("cp " + in("SAMPLE.MAP") + " " + in("-x.map")).c_str()), 0);
  script("q.keys", "\"q\"");
  // The program has to start inside the directory so that its argument really begins with "-"; a
  // path from in() would begin with a slash. The title shows the full path, so the relative name
  // has been resolved.
  const auto r = run_shell("cd " + in("") + " && " + QUARRIX_PROGRAM + " --headless --keys " +
                           in("q.keys") + " -- -x.map 2>" + in("err.txt"));
  EXPECT_EQ(r.status, 0) << err();
  EXPECT_NE(r.out.find("Current File = " + (tmp.path() / "-x.map").string()), std::string::npos)
      << r.out;
}

TEST_F(ProgramCli, HeadlessPrintsTheFinalScreenAndExitsThreeWhenKeysRunOut) {
  // Alt+2 and + lead to wall 1. The # starts a comment that runs to the end of the script line.
  script("k.keys", "Alt+2 \"+\" # wall 1\n");
  const auto r = go("--headless --keys " + in("k.keys") + " " + in("SAMPLE.MAP"));
  // Status 3 tells a script that ran out from one that quit, which gives 0. The final screen is
  // printed all the same, one line for each of its 25 rows.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find(" WALL Number 1 :"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  EXPECT_FALSE(left_working_copy());
}

TEST_F(ProgramCli, HeadlessQuitExitsZeroAndAnEmptyScriptIsValid) {
  script("q.keys", "\"q\"");
  EXPECT_EQ(go("--headless --keys " + in("q.keys") + " " + in("SAMPLE.MAP")).status, 0);
  // An empty file is a valid script whose keys run out at once, hence 3. A script that cannot be
  // read gives 2 instead.
  script("none.keys", "");
  EXPECT_EQ(go("--headless --keys " + in("none.keys") + " " + in("SAMPLE.MAP")).status, 3);
  EXPECT_FALSE(left_working_copy());
}

// Started in a directory that has been deleted, the map argument cannot be resolved: the
// program ends through the fatal end, with its message on the screen and status 1.
TEST_F(ProgramCli, StartedInADeletedDirectoryEndsThroughTheFatalEnd) {
  script("k.keys", "Enter");
  // The shell may remove the empty directory it stands in, and the program then starts with a
  // current directory that no longer has a path. The script and err.txt are named by full paths
  // and can still be reached.
  const auto r = run_shell("mkdir " + in("gone") + " && cd " + in("gone") + " && rmdir " +
                           in("gone") + " && " + QUARRIX_PROGRAM + " --headless --keys " +
                           in("k.keys") + " e1l1 2>" + in("err.txt"));
  EXPECT_EQ(r.status, 1) << r.out << err();
  EXPECT_NE(
      r.out.find("Error - Program execution terminated\nthe current folder no longer exists\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25) << r.out;
}

// A report or screen that could not be written is no result: the mode says so and fails,
// as --dump and --diff do, instead of ending as if all had been seen.
TEST_F(ProgramCli, AStandardOutputThatCannotBeWrittenIsAFailure) {
  const std::string cmd =
      std::string(QUARRIX_MAKE_MAPS) + " bad-point2 " + (tmp.path() / "BAD.MAP").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  script("q.keys", "\"q\"");
  // The status for a failed write depends on the mode: 2 for --check, --diff and --repair, 1 for
  // the others. The message is the same for all of them.
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"--check " + in("SAMPLE.MAP"), 2},
      {"--check " + in("BAD.MAP"), 2},
      {"--check " + in("SAMPLE.MAP") + " " + in("MISSING.MAP"), 2},
      {"--headless --keys " + in("q.keys") + " " + in("SAMPLE.MAP"), 1},
      {"--dump " + in("SAMPLE.MAP"), 1},
      {"--diff " + in("SAMPLE.MAP") + " " + in("BAD.MAP"), 2},
      {"--repair " + in("BAD.MAP"), 2},
      {"--help", 1},
      {"--version", 1},
      {"--tags " + in("SAMPLE.MAP"), 1},
  };
  for (const auto& c : cases) {
    // Writes to /dev/full fail as on a full disk. The program's standard error still goes to
    // err.txt, so the message can be read.
    const auto r = go(c.args + " >/dev/full");
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(err().find("quarrix: cannot write to standard output: disk full\n"),
              std::string::npos)
        << c.args << ": " << err();
    EXPECT_FALSE(left_working_copy()) << c.args;
  }
}

// --repair: what it prints, what it writes and when, and its statuses.
TEST_F(ProgramCli, RepairPrintsEachValueWritesOnlyOutAndSaysWhatIsLeft) {
  // A fatal assertion needs a function that returns void and leaves only that function, here the
  // lambda and not the test.
  const auto make = [this](const std::string& kind, const std::string& name) {
    const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " " + kind + " " + in(name);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  };
  make("one-sided", "ONE.MAP");
  make("bad-point2", "BAD.MAP");
  const std::string damaged = file_bytes(tmp.path() / "ONE.MAP");
  const std::string one = (tmp.path() / "ONE.MAP").string();
  // The two fields of wall 11 get a line each but count as one mend. The note on the 6 extra bytes
  // is information and is counted neither as an error nor as a warning.
  const std::string report = one + ": wall 11 nextwall: -1 -> 1: the wall along it in reverse\n" +
                             one + ": wall 11 nextsector: -1 -> 0: the wall along it in reverse\n" +
                             one + ": file: information: 6 bytes after the last sprite; they are " +
                             "kept as they are\n" + one +
                             ": 1 mended; 0 errors and 0 warnings left\n";

  // A dry run prints the same and writes nothing.
  auto r = go("--repair " + in("ONE.MAP"));
  EXPECT_EQ(r.status, 0) << err();
  EXPECT_EQ(r.out, report);
  EXPECT_EQ(file_bytes(tmp.path() / "ONE.MAP"), damaged);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "OUT.MAP"));

  r = go("--repair " + in("ONE.MAP") + " " + in("OUT.MAP"));
  EXPECT_EQ(r.status, 0) << err();
  EXPECT_EQ(r.out, report);
  // The mended map equals the sample byte for byte, so the repair put back just the two values and
  // kept the bytes after the last sprite.
  EXPECT_EQ(file_bytes(tmp.path() / "OUT.MAP"), file_bytes(tmp.path() / "SAMPLE.MAP"));
  r = run_shell(std::string(QUARRIX_PROGRAM) + " --diff " + in("ONE.MAP") + " " + in("OUT.MAP"));
  EXPECT_EQ(r.out, "wall[11].nextwall: -1 -> 1\nwall[11].nextsector: -1 -> 0\n");

  // An existing OUT, MAP itself included, only with --force.
  r = go("--repair " + in("ONE.MAP") + " " + in("BAD.MAP"));
  // The refusal comes before any report is printed, so standard output is empty and the reason
  // stands on standard error.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(err().find("BAD.MAP exists (--force replaces it)"), std::string::npos) << err();
  EXPECT_EQ(file_bytes(tmp.path() / "ONE.MAP"), damaged);
  // The same file is read and replaced, so all of it has to be read before the new one takes its
  // place.
  r = go("--repair --force " + in("ONE.MAP") + " " + in("ONE.MAP"));
  EXPECT_EQ(r.status, 0) << err();
  EXPECT_EQ(file_bytes(tmp.path() / "ONE.MAP"), file_bytes(tmp.path() / "SAMPLE.MAP"));

  // Errors left: status 1; a MAP that cannot be read or an OUT that cannot be written: 2.
  r = go("--repair " + in("BAD.MAP"));
  // Status 1 means that the repair ran but errors remain; failing to read or write gives 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("BAD.MAP: 0 mended; 2 errors and 0 warnings left\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(go("--repair " + in("MISSING.MAP")).status, 2);
  EXPECT_NE(err().find("MISSING.MAP: cannot read: no such file"), std::string::npos) << err();
  EXPECT_EQ(go("--repair " + in("BAD.MAP") + " " + in("no/such/dir/OUT.MAP")).status, 2);
  EXPECT_NE(err().find("OUT.MAP: "), std::string::npos) << err();
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "MISSING.MAP"));
}

// --tags on the tagged maps of the map maker in the three versions; maps it cannot read.
TEST_F(ProgramCli, TagsListsEachValueInUseThenTheLowestFreeHitag) {
  // The lines go by rising value with lotags and hitags mixed, up to 65535, so tags are read as
  // unsigned 16-bit numbers. The last line gives 2 although a lotag 2 is in use: the sector that
  // holds it does not take that number from the hitags.
  const std::string expected =
      "hitag 1: sprite 4 (SECTOREFFECTOR 7), sprite 5 (SECTOREFFECTOR 7)\n"
      "lotag 2: sector 2 (underwater)\n"
      "lotag 3: sprite 6 (RESPAWN)\n"
      "hitag 5: wall 2 (LIGHTSWITCH), sprite 0 (SECTOREFFECTOR 12), sprite 2 (ACTIVATOR), "
      "sprite 7 (MASTERSWITCH), sprite 3\n"
      "lotag 7: wall 0, wall 6, wall 12, wall 18, sprite 4 (SECTOREFFECTOR 7), sprite 5 "
      "(SECTOREFFECTOR 7)\n"
      "lotag 12: sprite 0 (SECTOREFFECTOR 12)\n"
      "lotag 20: sector 1 (door that opens upward)\n"
      "hitag 30: sprite 7 (MASTERSWITCH)\n"
      "lotag 74: sprite 1 (MUSICANDSFX)\n"
      "hitag 1680: sprite 6 (RESPAWN)\n"
      "lotag 32767: sector 3 (secret place)\n"
      "hitag 65535: sector 2 (underwater), wall 0, wall 9, wall 18\n"
      "lowest free hitag: 2\n";
  // The three kinds must give the same list, so the version of a map makes no difference to the
  // output. Each round overwrites T.MAP.
  for (const char* kind : {"tags", "tags8", "tags9"}) {
    const std::string cmd =
        std::string(QUARRIX_MAKE_MAPS) + " " + kind + " " + (tmp.path() / "T.MAP").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto r = go("--tags " + in("T.MAP"));
    EXPECT_EQ(r.status, 0) << kind << ": " << err();
    EXPECT_EQ(r.out, expected) << kind;
    EXPECT_EQ(err(), "") << kind;
    EXPECT_FALSE(left_working_copy());
  }
  // The sample's own tags: only values that hold no channel, and no special sprite.
  const auto sample = go("--tags " + in("SAMPLE.MAP"));
  EXPECT_EQ(sample.status, 0);
  // The line breaks at both ends make this a whole line: neither sprite may have a name in
  // brackets after it.
  EXPECT_NE(sample.out.find("\nlotag 15: sprite 2, sprite 6\n"), std::string::npos) << sample.out;
  EXPECT_NE(sample.out.find("\nlowest free hitag: 1\n"), std::string::npos) << sample.out;

  // A map that cannot be read gives no partial list, just status 1 and a message that begins with
  // the program's name.
  for (const char* kind : {"version6", "short21", "empty"}) {
    const std::string cmd =
        std::string(QUARRIX_MAKE_MAPS) + " " + kind + " " + (tmp.path() / "X.MAP").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto r = go("--tags " + in("X.MAP"));
    EXPECT_EQ(r.status, 1) << kind;
    EXPECT_EQ(r.out, "") << kind;
    EXPECT_EQ(err().rfind("quarrix: ", 0), 0u) << kind << ": " << err();
  }
  const auto missing = go("--tags " + in("MISSING.MAP"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(err().find("MISSING.MAP: cannot read: no such file"), std::string::npos) << err();
  EXPECT_EQ(go("--tags " + in("")).status, 1);  // the directory
}

TEST_F(ProgramCli, WithoutATerminalItSaysSoAndTouchesNothing) {
  // Standard input from /dev/null is not a terminal, and --headless is not given, so the program
  // has to stop before it makes a working copy.
  const auto r = go(in("SAMPLE.MAP") + " </dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(err().find("terminal"), std::string::npos) << err();
  EXPECT_FALSE(left_working_copy());
}

}  // namespace
}  // namespace quarrix
