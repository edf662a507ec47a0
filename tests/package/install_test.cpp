// The install tree and the Debian package, made from this build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tmux/tmux_session.h"

namespace quarrix {
using testing::run_command;
using testing::shell_quote;
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so the two copies of SAMPLE.MAP can be compared whole.
// A file that cannot be opened reads as empty text.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command with its standard error joined to its output.
std::string run(const std::string& command, int& status) {
  // The parentheses make one group of the command, so the redirection covers all of it. Without
  // them, in "cd DIR && program" it would apply to the last command only.
  return run_command("(" + command + ") 2>&1", &status);
}

// The manual page must pass groff's own checks and show under man -l.
void expect_page_reads(const fs::path& page) {
  // Starting at -1 keeps a status that was never set from passing for success.
  int status = -1;
  // With -z groff formats the page but prints nothing of it, and -ww turns on all its warnings, so
  // what is left in `lint` is complaints. The text is checked as well as the status because a
  // warning alone leaves the exit status at 0.
  const std::string lint = run("groff -man -ww -z " + shell_quote(page.string()), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lint, "") << "groff warnings on " << page;
  // man -l reads the page from the given path instead of searching for it by name. The cat pager
  // keeps it from waiting for a key, and the fixed width of 80 keeps the sentence looked for below
  // from being wrapped by a narrower terminal.
  const std::string shown =
      run("MANPAGER=cat MANWIDTH=80 man -l " + shell_quote(page.string()), status);
  EXPECT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("quarrix - view, check and edit Duke3D level files"), std::string::npos)
      << shown.substr(0, 400);
}

TEST(InstallTree, HoldsEveryFileAndTheProgramRuns) {
  TempDir prefix;
  int status = -1;
  const std::string log = run("cmake --install " + shell_quote(QUARRIX_BINARY_DIR) + " --prefix " +
                                  shell_quote(prefix.path().string()),
                              status);
  // Fatal, since the checks below read what the install step put under the prefix.
  ASSERT_EQ(status, 0) << log;
  const fs::path p = prefix.path();
  for (const char* file :
       {"bin/quarrix", "share/man/man1/quarrix.1", "share/doc/quarrix/QUARRIX.TXT",
        "share/doc/quarrix/README.md", "share/doc/quarrix/copyright", "share/quarrix/SAMPLE.MAP",
        "share/bash-completion/completions/quarrix"})
    EXPECT_TRUE(fs::is_regular_file(p / file)) << file;

  const std::string version = run(shell_quote((p / "bin/quarrix").string()) + " --version", status);
  EXPECT_EQ(status, 0);
  // rfind with position 0 can match at the very start only, so this tests for a prefix.
  EXPECT_EQ(version.rfind("quarrix ", 0), 0u) << version;

  expect_page_reads(p / "share/man/man1/quarrix.1");

  // The plain-text manual is the page set as text: no overstrikes, no escapes.
  const std::string text = read_file(p / "share/doc/quarrix/QUARRIX.TXT");
  // A missing or empty manual would pass the two searches for absent characters below; this one
  // needs real text.
  EXPECT_NE(text.find("MAP CHECK"), std::string::npos);
  // Overstruck bold is a letter, a backspace and the same letter again; colour and bold for
  // terminals start with an escape character.
  EXPECT_EQ(text.find('\b'), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;

  // The installed sample is the map the build made.
  EXPECT_EQ(read_file(p / "share/quarrix/SAMPLE.MAP"),
            read_file(fs::path(QUARRIX_BINARY_DIR) / "samples/SAMPLE.MAP"));
}

// The program is started in a directory of its own that holds just the key file, and the captured
// output is searched for the dialog's title. Esc is the only key given, so status 0 also shows
// that it leaves the program normally.
TEST(InstallTree, StartedWithoutAMapItOpensTheFileDialog) {
  TempDir prefix;
  TempDir work;
  int status = -1;
  run("cmake --install " + shell_quote(QUARRIX_BINARY_DIR) + " --prefix " +
          shell_quote(prefix.path().string()),
      status);
  ASSERT_EQ(status, 0);
  // The temporary stream is closed at the end of this statement, so the key is on disk before the
  // program starts.
  std::ofstream(work.path() / "keys") << "Esc\n";
  const std::string screen =
      run("cd " + shell_quote(work.path().string()) + " && " +
              shell_quote((prefix.path() / "bin/quarrix").string()) + " --headless --keys keys",
          status);
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find("Open a Duke3D MAP file to View or Edit"), std::string::npos) << screen;
}

// Completion candidates for the words of a command line, the last being completed.
std::string complete(const fs::path& script, const fs::path& dir, const std::string& words) {
  // The completion function is called as bash would call it, with COMP_WORDS and COMP_CWORD set by
  // hand. "quarrix --check E" makes three words, so COMP_CWORD is 2, the index of "E". The words
  // are pasted in unquoted so that '' becomes an empty word. The script path is quoted once for
  // the inner bash, and then the whole inner command once more for the outer shell. Sorting makes
  // the result independent of the order of the candidates.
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

// The names cover a map in capitals, one in small letters, a file that is no map, and a directory.
// An empty word must offer both maps and the directory but not notes.txt, while --keys must offer
// that file.
TEST(InstallTree, BashCompletesOptionsAndMapNames) {
  const fs::path script = fs::path(QUARRIX_SOURCE_DIR) / "packaging/bash-completion/quarrix";
  TempDir dir;
  for (const char* name : {"E1L1.MAP", "e1l2.map", "notes.txt"})
    std::ofstream(dir.path() / name) << "x";
  fs::create_directory(dir.path() / "maps");

  struct Row {
    std::string words;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"quarrix --ch", "--check\n"},       {"quarrix --d", "--diff\n--dump\n"},
      {"quarrix --un", "--undump\n"},      {"quarrix ''", "E1L1.MAP\ne1l2.map\nmaps\n"},
      {"quarrix --check E", "E1L1.MAP\n"}, {"quarrix --keys no", "notes.txt\n"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(complete(script, dir.path(), r.words), r.expected) << r.words;
}

// A dpkg database in `root` that knows only the packages the package depends on, as the
// host has them, so that dpkg checks the dependencies without touching the host.
void make_scratch_database(const fs::path& root, const std::string& depends) {
  // dpkg expects these directories and a status file under its admin directory. The ASSERT in the
  // loop returns from this function alone, which is why it returns nothing.
  const fs::path admin = root / "var/lib/dpkg";
  fs::create_directories(admin / "info");
  fs::create_directories(admin / "updates");
  fs::create_directories(admin / "triggers");
  std::string status_file;
  std::istringstream list(depends);
  for (std::string item; std::getline(list, item, ',');) {
    // " libncursesw6 (>= 6)" has its name from position 1 up to the blank at 13, so 12 characters
    // are taken. Without a version nothing is found after the name, and the oversized count runs
    // to the end of the item.
    const auto start = item.find_first_not_of(' ');
    const std::string name = item.substr(start, item.find_first_of(" (", start) - start);
    int status = -1;
    // The host's own entry is copied, so version checks see the real installed version. The added
    // line end separates it from the next entry.
    const std::string stanza = run_command("dpkg-query -s " + shell_quote(name), &status);
    ASSERT_EQ(status, 0) << "the host lacks " << name;
    status_file += stanza + "\n";
    const std::string arch =
        run_command("dpkg-query -W -f '${Architecture}' " + shell_quote(name), &status);
    const std::string list_name = arch == "all" ? name : name + ":" + arch;
    // dpkg names a package's file list with or without the architecture, depending on the package.
    // Both are created, empty, so that it finds the one it looks for.
    std::ofstream(admin / "info" / (list_name + ".list"));
    std::ofstream(admin / "info" / (name + ".list"));
  }
  std::ofstream(admin / "status") << status_file;
}

TEST(DebianPackage, InstallsIntoAScratchRootAndRemovesCleanly) {
  int status = -1;
  // The comma runs the command first and then tests the status it set; the output is dropped.
  if (run("command -v cpack && command -v dpkg-deb && command -v dpkg-shlibdeps", status),
      status != 0)
    GTEST_SKIP() << "cpack or dpkg-dev is missing";
  TempDir out;
  const std::string made =
      run("cpack -G DEB --config " +
              shell_quote(std::string(QUARRIX_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
              shell_quote(out.path().string()),
          status);
  ASSERT_EQ(status, 0) << made;
  fs::path deb;
  // The package's file name holds details such as its version, so it is found by its extension.
  for (const auto& e : fs::directory_iterator(out.path()))
    if (e.path().extension() == ".deb")
      deb = e.path();
  ASSERT_FALSE(deb.empty()) << made;

  const std::string depends = run_command("dpkg-deb -f " + shell_quote(deb.string()) + " Depends");
  EXPECT_NE(depends.find("libncursesw6"), std::string::npos) << depends;
  const std::string description =
      run_command("dpkg-deb -f " + shell_quote(deb.string()) + " Description");
  EXPECT_NE(description.find("Duke3D"), std::string::npos) << description;
  const std::string contents = run_command("dpkg-deb -c " + shell_quote(deb.string()));
  EXPECT_NE(contents.find("./usr/share/doc/quarrix/copyright"), std::string::npos) << contents;

  TempDir root;
  // The field ends with a line end, which would otherwise stay in the last package's name.
  make_scratch_database(root.path(), depends.substr(0, depends.find('\n')));
  // Both the files and the database go to the scratch root, and the log is thrown away. The two
  // force options let an ordinary user do this: one lifts the demand for root, the other runs
  // package scripts without chroot, which needs root.
  const std::string dpkg = "dpkg --root=" + shell_quote(root.path().string()) +
                           " --admindir=" + shell_quote((root.path() / "var/lib/dpkg").string()) +
                           " --force-not-root --force-script-chrootless --log=/dev/null ";
  const std::string installed = run(dpkg + "-i " + shell_quote(deb.string()), status);
  ASSERT_EQ(status, 0) << installed;

  const fs::path program = root.path() / "usr/bin/quarrix";
  const std::string version = run(shell_quote(program.string()) + " --version", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(version.rfind("quarrix ", 0), 0u) << version;
  expect_page_reads(root.path() / "usr/share/man/man1/quarrix.1");
  EXPECT_TRUE(fs::is_regular_file(root.path() / "usr/share/doc/quarrix/QUARRIX.TXT"));

  // The version and the page were checked first, because removal takes away the files they are
  // read from.
  const std::string removed = run(dpkg + "-r quarrix", status);
  ASSERT_EQ(status, 0) << removed;
  EXPECT_FALSE(fs::exists(program));
  EXPECT_FALSE(fs::exists(root.path() / "usr/share/man/man1/quarrix.1"));
  EXPECT_FALSE(fs::exists(root.path() / "usr/share/quarrix"));
  // After a removal dpkg may still know the package or may report it as unknown. Either is
  // accepted, so the exit status is not looked at, and the error text is joined in for the failure
  // message.
  const std::string state = run_command(dpkg + "-s quarrix 2>&1");
  EXPECT_EQ(state.find("Status: install ok installed"), std::string::npos) << state;
}

}  // namespace
}  // namespace quarrix
