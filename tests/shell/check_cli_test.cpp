// quarrix --check MAP...: the lines, the summaries and the exit status, through the built
// program with no terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

// Every test gets its own folder of five maps, written by the map maker, and runs the built
// program there through a shell. Both program paths are string macros that the build must define.
class CheckCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each entry is a kind of map and a file name, split at the first blank: "bad-point2 BAD.MAP"
    // becomes the maker's argument bad-point2 and the path of BAD.MAP in the folder.
    for (const char* m : {"sample SAMPLE.MAP", "bad-point2 BAD.MAP", "version6 OLD.MAP",
                          "short21 SHORT.MAP", "sides-apart APART.MAP"}) {
      const std::string what(m);
      const auto blank = what.find(' ');
      const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " " + what.substr(0, blank) + " '" +
                              (tmp.path() / what.substr(blank + 1)).string() + "'";
      // A fatal failure in SetUp keeps the test body from running on missing maps.
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
  }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // Runs the program in the maps' directory, without a terminal on any of its streams.
  Result check(const std::string& args) const {
    // Changing into the folder first lets the arguments, and so the expected messages, be bare
    // file names. It also puts err.txt there; standard output goes to the pipe.
    const std::string cmd = "cd '" + tmp.path().string() + "' && TERM=dumb " + QUARRIX_PROGRAM +
                            " " + args + " </dev/null 2>err.txt";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    // Reads until the end of the output before pclose waits for the program, which could otherwise
    // block on a full pipe. Appending n bytes keeps a short last read exact.
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
      out.append(buf.data(), n);
    const int st = ::pclose(p);
    std::string err = file_bytes(tmp.path() / "err.txt");
    // Must go before the caller looks at the folder again, or err.txt would count as something the
    // program wrote.
    fs::remove(tmp.path() / "err.txt");
    // pclose gives a wait status, not the exit status itself. A program ended by a signal yields
    // -1, which no case expects.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out, err};
  }

  // Every name in the folder with its bytes.
  std::string folder() const {
    std::string all;
    for (const auto& e : fs::directory_iterator(tmp.path()))
      all += e.path().filename().string() + "=" + file_bytes(e.path()) + "\n";
    return all;
  }

  TempDir tmp;
};

TEST_F(CheckCli, ExitStatusIsZeroWithoutErrorsOneWithErrorsTwoWhenAMapCannotBeRead) {
  // Warnings and information alone leave the status at 0, an error makes it 1, and a map that
  // cannot be read makes it 2 even when others have errors. In BAD.MAP sector 0 has walls 0 to 7,
  // so the point2 of 8 is the first number outside it.
  const struct {
    std::string args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"--check SAMPLE.MAP", 0,
       "SAMPLE.MAP: file: information: 6 bytes after the last sprite; they are kept as they are\n"
       "SAMPLE.MAP: 0 errors, 0 warnings\n",
       ""},
      {"--check APART.MAP", 0,
       "APART.MAP: wall 1 nextwall: warning: this wall ends at (-1024, 512), but wall 11 behind "
       "it starts at (-1024, 412); the two should meet end to end\n"
       "APART.MAP: file: information: 6 bytes after the last sprite; they are kept as they are\n"
       "APART.MAP: 0 errors, 1 warning\n",
       ""},
      {"--check SAMPLE.MAP BAD.MAP", 1,
       "SAMPLE.MAP: file: information: 6 bytes after the last sprite; they are kept as they are\n"
       "SAMPLE.MAP: 0 errors, 0 warnings\n"
       "BAD.MAP: wall 2 point2: error: 8 is not a wall of sector 0 (walls 0-7)\n"
       "BAD.MAP: wall 13 point2: error: 9000 is not a wall of sector 2 (walls 12-15)\n"
       "BAD.MAP: file: information: 6 bytes after the last sprite; they are kept as they are\n"
       "BAD.MAP: 2 errors, 0 warnings\n",
       ""},
      {"--check OLD.MAP", 1,
       "OLD.MAP: header mapversion: error: not a map of version 7, 8 or 9 (mapversion is 6)\n"
       "OLD.MAP: 1 error, 0 warnings\n",
       ""},
      {"--check SHORT.MAP", 1,
       "SHORT.MAP: file: error: the file has 21 bytes; a map begins with a header of 22 bytes\n"
       "SHORT.MAP: 1 error, 0 warnings\n",
       ""},
      // The others are still checked; the one that cannot be read decides the status.
      {"--check MISSING.MAP BAD.MAP . APART.MAP", 2,
       "BAD.MAP: wall 2 point2: error: 8 is not a wall of sector 0 (walls 0-7)\n"
       "BAD.MAP: wall 13 point2: error: 9000 is not a wall of sector 2 (walls 12-15)\n"
       "BAD.MAP: file: information: 6 bytes after the last sprite; they are kept as they are\n"
       "BAD.MAP: 2 errors, 0 warnings\n"
       "APART.MAP: wall 1 nextwall: warning: this wall ends at (-1024, 512), but wall 11 behind "
       "it starts at (-1024, 412); the two should meet end to end\n"
       "APART.MAP: file: information: 6 bytes after the last sprite; they are kept as they are\n"
       "APART.MAP: 0 errors, 1 warning\n",
       "quarrix: MISSING.MAP: cannot read: no such file\n"
       "quarrix: .: cannot read: that name is a directory\n"},
      {"--check", 2, "", "quarrix: --check needs at least one MAP\n"},
      {"--check --headless SAMPLE.MAP", 2, "",
       "quarrix: --check goes with neither --keys nor --headless\n"},
  };
  // Taken once before all the runs, so a file added, removed or changed by any of them shows up in
  // the comparison.
  const std::string before = folder();
  for (const auto& c : cases) {
    const Result r = check(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    // A bad command line also prints the usage after its message.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    // With an empty expected text the prefix comparison above holds for any output, so this line
    // is what catches an unexpected message.
    EXPECT_EQ(r.err.empty(), c.err.empty()) << c.args << ": " << r.err;
    EXPECT_EQ(folder(), before) << c.args << " wrote into the maps' folder";
  }
}

TEST_F(CheckCli, HelpNamesTheCheck) {
  const Result r = check("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("quarrix --check MAP..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("F4                the problems of the open map, as --check finds them"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace quarrix
