// The install tree made from this build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "package/package_support.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// gzip -9n: the best compression flag set, and neither a file name nor a time stored, so
// that two builds give the same bytes.
void expect_reproducible_gzip(const fs::path& file) {
  const std::string bytes = file_bytes(file);
  // The smallest gzip file is a 10-byte header and an 8-byte trailer, 18 bytes in all. A shorter
  // file ends the helper here, which keeps the fixed offsets below in range.
  ASSERT_GE(bytes.size(), 18u) << file;
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08")) << file << ": not gzip";
  EXPECT_EQ(bytes[3] & 0x08, 0) << file << ": holds its file name";
  // The four time bytes are built by count, since a literal of zero bytes would end at its first
  // one and compare as an empty string.
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << file << ": holds a time";
  EXPECT_EQ(bytes[8], 2) << file << ": not compressed with -9";
}

TEST(InstallTree, HoldsEveryFileAndTheProgramRuns) {
  TempDir prefix;
  install_into(prefix.path());
  const fs::path p = prefix.path();
  for (const char* file :
       {"games/quarrix", "share/man/man6/quarrix.6.gz", "share/doc/quarrix/QUARRIX.TXT",
        "share/doc/quarrix/README.md", "share/doc/quarrix/copyright",
        "share/doc/quarrix/changelog.gz", "share/games/quarrix/SAMPLE.MAP",
        "share/bash-completion/completions/quarrix"})
    EXPECT_TRUE(fs::is_regular_file(p / file)) << file;

  // Starts as a failure, so that a status nobody sets cannot pass for 0.
  int status = -1;
  const std::string version =
      run(shell_quote((p / "games/quarrix").string()) + " --version", status);
  EXPECT_EQ(status, 0);
  // A backward search from position 0 can match only at the very start, which makes this a prefix
  // test.
  EXPECT_EQ(version.rfind("quarrix ", 0), 0u) << version;

  expect_page_reads(p / "share/man/man6/quarrix.6.gz");

  // The plain-text manual is the page set as text: no overstrikes, no escapes.
  const std::string text = file_bytes(p / "share/doc/quarrix/QUARRIX.TXT");
  // An overstruck heading would have backspaces between its letters, so this search needs plain
  // text as well.
  EXPECT_NE(text.find("MAP CHECK"), std::string::npos);
  EXPECT_EQ(text.find('\b'), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;

  // The installed sample is the map the build made.
  EXPECT_EQ(file_bytes(p / "share/games/quarrix/SAMPLE.MAP"),
            file_bytes(fs::path(QUARRIX_BINARY_DIR) / "samples/SAMPLE.MAP"));
}

// The page and the changelog are compressed as Debian wants them, and the changelog's
// newest entry is the version of the program.
TEST(InstallTree, CompressesThePageAndTheChangelogReproducibly) {
  TempDir prefix;
  install_into(prefix.path());
  const fs::path page = prefix.path() / "share/man/man6/quarrix.6.gz";
  const fs::path changelog = prefix.path() / "share/doc/quarrix/changelog.gz";
  expect_reproducible_gzip(page);
  expect_reproducible_gzip(changelog);

  int status = -1;
  // Standard error is joined to the output, so a warning from zcat would break the equality too.
  EXPECT_EQ(run("zcat " + shell_quote(page.string()), status),
            file_bytes(fs::path(QUARRIX_BINARY_DIR) / "quarrix.6"));
  EXPECT_EQ(run("zcat " + shell_quote(changelog.string()), status),
            file_bytes(fs::path(QUARRIX_SOURCE_DIR) / "packaging/changelog"));
  // The parser reads the unpacked changelog from the pipe and prints the version field alone. The
  // status is that of the parser, the last command of the pipe.
  const std::string entry_version = run(
      "zcat " + shell_quote(changelog.string()) + " | dpkg-parsechangelog -l - -S Version", status);
  ASSERT_EQ(status, 0) << entry_version;
  const std::string version = run(shell_quote(QUARRIX_PROGRAM) + " --version", status);
  EXPECT_EQ("quarrix " + entry_version, version);
}

TEST(InstallTree, StartedWithoutAMapItOpensTheFileDialog) {
  TempDir prefix;
  TempDir work;
  install_into(prefix.path());
  int status = -1;
  // The stream is a temporary that closes at the end of this statement, so the key is on disk
  // before the program starts.
  std::ofstream(work.path() / "keys") << "Esc\n";
  // The relative name "keys" is found because the shell first changes into the work directory. No
  // map is named on the command line.
  const std::string screen =
      run("cd " + shell_quote(work.path().string()) + " && " +
              shell_quote((prefix.path() / "games/quarrix").string()) + " --headless --keys keys",
          status);
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find("Open a Duke3D MAP file to View or Edit"), std::string::npos) << screen;
}

// Completion candidates for the words of a command line, the last being completed.
std::string complete(const fs::path& script, const fs::path& dir, const std::string& words) {
  // The words are pasted unquoted into a bash array, so bash itself splits them: "quarrix --check
  // E" gives three words and COMP_CWORD 2, and a trailing '' gives an empty last word. The script
  // path is quoted for the inner bash, then the whole snippet again for the outer shell. Sorting
  // makes the result independent of the order in which candidates are found.
  int status = -1;
  const std::string out =
      run("cd " + shell_quote(dir.string()) + " && bash -c " +
              shell_quote("source " + shell_quote(script.string()) + "; COMP_WORDS=(" + words +
                          "); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _quarrix; "
                          "printf '%s\\n' \"${COMPREPLY[@]}\" | sort"),
          status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST(InstallTree, BashCompletesOptionsAndMapNames) {
  const fs::path script = fs::path(QUARRIX_SOURCE_DIR) / "packaging/bash-completion/quarrix";
  TempDir dir;
  // Two maps whose extensions differ in case, one file that is no map, and below a directory to
  // descend into.
  for (const char* name : {"E1L1.MAP", "e1l2.map", "notes.txt"})
    std::ofstream(dir.path() / name) << "x";
  fs::create_directory(dir.path() / "maps");

  struct Row {
    std::string words;
    std::string expected;
  };
  // An empty word offers maps in either case and the directory but not notes.txt, while the word
  // after --keys may be a file that is no map. Candidates come one to a line, in sorted order.
  const std::vector<Row> rows = {
      {"quarrix --ch", "--check\n"},       {"quarrix --d", "--diff\n--dump\n"},
      {"quarrix --un", "--undump\n"},      {"quarrix ''", "E1L1.MAP\ne1l2.map\nmaps\n"},
      {"quarrix --check E", "E1L1.MAP\n"}, {"quarrix --keys no", "notes.txt\n"},
      {"quarrix --ta", "--tags\n"},        {"quarrix --tags E", "E1L1.MAP\n"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(complete(script, dir.path(), r.words), r.expected) << r.words;
}

}  // namespace
}  // namespace quarrix
