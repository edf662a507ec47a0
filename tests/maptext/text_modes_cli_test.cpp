/*
 * Runs the built program through the shell with its text modes and checks exit status, messages
 * and the files left in the test's directory. A test makes a sample map, dumps it to text and
 * feeds that text back under different outputs and options. The statuses tell faults apart: 2 for
 * a command line that makes no sense, 1 for a sensible one that could not be carried out. Listing
 * the directory at the end also shows that no half-made output stays behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "maptext_fixture.h"
#include "support/file_size_limit.h"

namespace quarrix {
namespace {

using TextModes = MapTextTest;

TEST_F(TextModes, HelpListsTheModes) {
  const ProgramRun r = program("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* text :
       {"--dump MAP", "--undump [--force] TEXT OUT", "--diff A B", "standard output as",
        "replaced only with --force", "0 when they are equal, 1 when they differ, 2 on an error"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST_F(TextModes, BadCommandLinesEndWithStatusTwo) {
  make("sample");
  // "--undump --force text.txt" fails for want of OUT, since --force does not count as one of the
  // two names.
  const struct {
    std::string args, message;
  } cases[] = {
      {"--dump", "--dump needs MAP"},
      {"--undump text.txt", "--undump needs TEXT and OUT"},
      {"--undump --force text.txt", "--undump needs TEXT and OUT"},
      {"--diff SAMPLE.MAP", "--diff needs two maps"},
      {"--dump SAMPLE.MAP SAMPLE.MAP", "--dump, --undump and --diff take no MAP"},
      {"--headless --dump SAMPLE.MAP", "--dump, --undump and --diff take no MAP"},
      {"--dump SAMPLE.MAP --diff SAMPLE.MAP SAMPLE.MAP", "only one of --dump, --undump and --diff"},
      {"--force --dump SAMPLE.MAP", "--force goes with --undump or --repair only"},
      {"--force SAMPLE.MAP", "--force goes with --undump or --repair only"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = program(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // Just the start is compared, so the program may print more after the message.
    EXPECT_TRUE(r.err.starts_with("quarrix: " + c.message)) << c.args << ": " << r.err;
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"SAMPLE.MAP"}));
}

TEST_F(TextModes, UndumpReplacesAFileOnlyWithForceKeepingItsPermissions) {
  const std::string sample = file_bytes(make("sample"));
  ASSERT_EQ(program("--dump SAMPLE.MAP").status, 0);
  // The next run writes stdout.txt anew, so the dump has to be moved away first; names() would
  // also leave it out under its old name.
  fs::rename(path("stdout.txt"), path("sample.txt"));
  write_file(path("OLD.MAP"), "old bytes");
  // A mode that a file newly made under the common umask 022 would not get (that gives 0644), so
  // the later check can tell a kept mode from a default one.
  ASSERT_EQ(::chmod(path("OLD.MAP").c_str(), 0640), 0);

  ProgramRun r = program("--undump sample.txt OLD.MAP");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quarrix: OLD.MAP exists (--force replaces it)\n");
  EXPECT_EQ(file_bytes(path("OLD.MAP")), "old bytes");

  // Here --force stands between the two names, further down before them; both orders must work.
  r = program("--undump sample.txt --force OLD.MAP");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_bytes(path("OLD.MAP")) == sample);
  struct stat st {};
  ASSERT_EQ(::stat(path("OLD.MAP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A link is followed: the file it leads to is replaced, the link stays.
  fs::create_symlink("OLD.MAP", path("LINK.MAP"));
  // Put back to other bytes, or the comparison below would hold even if the run through the link
  // wrote nothing.
  write_file(path("OLD.MAP"), "old bytes");
  r = program("--undump --force sample.txt LINK.MAP");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(path("LINK.MAP")));
  EXPECT_TRUE(file_bytes(path("OLD.MAP")) == sample);
  EXPECT_EQ(names(), (std::vector<std::string>{"LINK.MAP", "OLD.MAP", "SAMPLE.MAP", "sample.txt"}));
}

// The output is made beside its place and put there whole, or not at all.
TEST_F(TextModes, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
  make("sample");
  ASSERT_EQ(program("--dump SAMPLE.MAP").status, 0);
  fs::rename(path("stdout.txt"), path("sample.txt"));
  fs::create_directory(path("DIR.MAP"));
  write_file(path("OLD.MAP"), "old bytes");
  const struct {
    std::string args, message;
  } cases[] = {
      {"--undump --force sample.txt DIR.MAP", "DIR.MAP: that name is a directory"},
      {"--undump sample.txt NOWHERE/NEW.MAP", "NOWHERE/NEW.MAP: directory not found"},
      {"--undump sample.txt DIR.MAP/.", "DIR.MAP/.: no file name"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = program(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, "quarrix: " + c.message + "\n") << c.args;
  }
  {
    // The sample is 1184 bytes.
    const FileSizeLimit limit(1000);
    // The 1184 bytes of the map pass the limit of 1000 partway, so this fails during writing,
    // unlike the cases above, whose output names are refused.
    const ProgramRun r = program("--undump --force sample.txt OLD.MAP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quarrix: OLD.MAP: file too large\n");
  }
  // Checked after the limit has been lifted: the failed write did not touch the map it was to
  // replace.
  EXPECT_EQ(file_bytes(path("OLD.MAP")), "old bytes");
  EXPECT_TRUE(fs::is_empty(path("DIR.MAP")));
  EXPECT_EQ(names(), (std::vector<std::string>{"DIR.MAP", "OLD.MAP", "SAMPLE.MAP", "sample.txt"}));
}

}  // namespace
}  // namespace quarrix
