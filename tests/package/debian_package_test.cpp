// The Debian package made from this build tree: what Debian's checker says of it, its
// control fields, its files, and a dpkg install into a scratch root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "package/package_support.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// Makes the package in `out` with the build tree's CPack settings; returns its path.
fs::path make_package(const fs::path& out) {
  int status = -1;
  const std::string made =
      run("cpack -G DEB --config " +
              shell_quote(std::string(QUARRIX_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
              shell_quote(out.string()),
          status);
  EXPECT_EQ(status, 0) << made;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb")
      return e.path();
  ADD_FAILURE() << "no package made: " << made;
  return {};
}

std::string control_field(const fs::path& deb, const std::string& field) {
  return run_command("dpkg-deb -f " + shell_quote(deb.string()) + " " + field);
}

TEST(DebianPackage, LintianFindsNoErrorAndNoWarning) {
  int status = -1;
  run("command -v lintian", status);
  ASSERT_EQ(status, 0) << "lintian is missing (scripts/test installs it)";
  TempDir out;
  const fs::path deb = make_package(out.path());
  ASSERT_FALSE(deb.empty());
  // No user's settings; informational and pedantic tags shown, so the log says all.
  const std::string report = run("lintian --no-cfg --fail-on none --display-info --pedantic " +
                                     shell_quote(deb.string()) + " 2>&1",
                                 status);
  ASSERT_EQ(status, 0) << report;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
  std::cout << (report.empty() ? "lintian: no tags\n" : report);
}

// Paragraphs of words, from text whose paragraphs are parted by lines that are empty or ".".
std::vector<std::string> paragraphs(const std::string& text) {
  std::vector<std::string> out{""};
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word.empty() || word == ".") {
      if (!out.back().empty())
        out.emplace_back();
      continue;
    }
    for (; !word.empty(); word.clear(), words >> word)
      out.back() += (out.back().empty() ? "" : " ") + word;
  }
  if (out.back().empty())
    out.pop_back();
  return out;
}

TEST(DebianPackage, DescriptionIsPlainParagraphsInControlFormat) {
  TempDir out;
  const fs::path deb = make_package(out.path());
  ASSERT_FALSE(deb.empty());
  const std::string description = control_field(deb, "Description");
  EXPECT_EQ(description.find(';'), std::string::npos) << description;
  std::istringstream lines(description);
  std::string synopsis;
  std::getline(lines, synopsis);
  EXPECT_EQ(synopsis, "full-screen viewer and editor for Duke3D level files");
  std::string long_text;
  std::string previous;
  for (std::string line; std::getline(lines, line); previous = line) {
    long_text += line.substr(1) + "\n";
    EXPECT_LE(line.size(), 80u) << line;
    // One blank then text is a line of a paragraph (more blanks would show it verbatim);
    // " ." parts two paragraphs.
    const bool text_line = line.size() > 1 && line[0] == ' ' && line[1] != ' ';
    EXPECT_TRUE(text_line) << "\"" << line << "\"";
    EXPECT_FALSE(line == " ." && previous == " .") << "an empty paragraph";
  }
  EXPECT_NE(previous, " .") << "ends with an empty paragraph";
  const std::vector<std::string> shown = paragraphs(long_text);
  EXPECT_EQ(shown, paragraphs(file_bytes(fs::path(QUARRIX_SOURCE_DIR) / "packaging/description")));
  EXPECT_EQ(shown.size(), 3u) << long_text;
}

TEST(DebianPackage, HoldsTheFilesOfTheInstallTree) {
  TempDir out;
  const fs::path deb = make_package(out.path());
  ASSERT_FALSE(deb.empty());
  TempDir unpacked;
  int status = -1;
  const std::string log =
      run("dpkg-deb -x " + shell_quote(deb.string()) + " " + shell_quote(unpacked.path().string()),
          status);
  ASSERT_EQ(status, 0) << log;
  TempDir prefix;
  install_into(prefix.path(), true);

  const auto packaged = files_under(unpacked.path() / "usr");
  const auto installed = files_under(prefix.path());
  std::vector<std::string> only_packaged, only_installed, differing;
  for (const auto& [name, entry] : packaged) {
    const auto other = installed.find(name);
    if (other == installed.end())
      only_packaged.push_back(name);
    else if (!(other->second == entry))
      differing.push_back(name);
  }
  for (const auto& [name, entry] : installed)
    if (!packaged.contains(name))
      only_installed.push_back(name);
  EXPECT_EQ(only_packaged, std::vector<std::string>{});
  EXPECT_EQ(only_installed, std::vector<std::string>{});
  EXPECT_EQ(differing, std::vector<std::string>{});
  EXPECT_TRUE(packaged.contains("games/quarrix"));
  EXPECT_EQ(files_under(unpacked.path()).size(), packaged.size()) << "files outside usr/";
}

// A dpkg database in `root` that knows only the packages the package depends on, as the
// host has them, so that dpkg checks the dependencies without touching the host.
void make_scratch_database(const fs::path& root, const std::string& depends) {
  const fs::path admin = root / "var/lib/dpkg";
  fs::create_directories(admin / "info");
  fs::create_directories(admin / "updates");
  fs::create_directories(admin / "triggers");
  std::string status_file;
  std::istringstream list(depends);
  for (std::string item; std::getline(list, item, ',');) {
    const auto start = item.find_first_not_of(' ');
    const std::string name = item.substr(start, item.find_first_of(" (", start) - start);
    int status = -1;
    const std::string stanza = run_command("dpkg-query -s " + shell_quote(name), &status);
    ASSERT_EQ(status, 0) << "the host lacks " << name;
    status_file += stanza + "\n";
    const std::string arch =
        run_command("dpkg-query -W -f '${Architecture}' " + shell_quote(name), &status);
    const std::string list_name = arch == "all" ? name : name + ":" + arch;
    std::ofstream(admin / "info" / (list_name + ".list"));
    std::ofstream(admin / "info" / (name + ".list"));
  }
  std::ofstream(admin / "status") << status_file;
}

TEST(DebianPackage, InstallsIntoAScratchRootAndRemovesCleanly) {
  TempDir out;
  const fs::path deb = make_package(out.path());
  ASSERT_FALSE(deb.empty());
  const std::string depends = control_field(deb, "Depends");
  EXPECT_NE(depends.find("libncursesw6"), std::string::npos) << depends;

  TempDir root;
  make_scratch_database(root.path(), depends.substr(0, depends.find('\n')));
  const std::string dpkg = "dpkg --root=" + shell_quote(root.path().string()) +
                           " --admindir=" + shell_quote((root.path() / "var/lib/dpkg").string()) +
                           " --force-not-root --force-script-chrootless --log=/dev/null ";
  int status = -1;
  const std::string installed = run(dpkg + "-i " + shell_quote(deb.string()), status);
  ASSERT_EQ(status, 0) << installed;

  const fs::path program = root.path() / "usr/games/quarrix";
  const std::string version = run(shell_quote(program.string()) + " --version", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(version.rfind("quarrix ", 0), 0u) << version;
  // `man quarrix` finds the compressed page by its name and shows it as the build tree's.
  const std::string shown = shown_page(
      "quarrix", status, "MANPATH=" + shell_quote((root.path() / "usr/share/man").string()));
  EXPECT_EQ(status, 0) << shown;
  EXPECT_EQ(shown, shown_page("-l " + shell_quote(std::string(QUARRIX_BINARY_DIR) + "/quarrix.6"),
                              status));
  EXPECT_TRUE(fs::is_regular_file(root.path() / "usr/share/doc/quarrix/QUARRIX.TXT"));

  const std::string removed = run(dpkg + "-r quarrix", status);
  ASSERT_EQ(status, 0) << removed;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(root.path()))
    if (!e.is_directory() && fs::relative(e.path(), root.path()).string().rfind("var/", 0) != 0)
      left.push_back(fs::relative(e.path(), root.path()).string());
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(root.path() / "usr/share/games/quarrix"));
  const std::string state = run_command(dpkg + "-s quarrix 2>&1");
  EXPECT_EQ(state.find("Status: install ok installed"), std::string::npos) << state;
}

// Runs of blanks and line ends as one blank.
std::string words_of(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!out.empty() && out.back() != ' '))
      out += blank ? ' ' : c;
  }
  return out;
}

// The maintainer is a setting of the build: a packager's "Name <address>" goes into the
// package, a malformed one stops the configuration with a message, and the default is
// well formed. One tree, configured again for each row (the default first).
TEST(DebianPackage, MaintainerIsASettingOfTheBuild) {
  struct Row {
    std::string setting;  // empty: not set
    bool accepted;
    std::string maintainer;
  };
  const std::vector<Row> rows = {
      {"", true, "The QUARRIX developers <quarrix@example.org>"},
      {"Jane Packager <jane@packages.example.net>", true,
       "Jane Packager <jane@packages.example.net>"},
      {"The QUARRIX developers <quarrix@localhost>", false, ""},
      {"jane@example.net", false, ""},
      {"<jane@example.net>", false, ""},
      {"Jane <jane@example.net>, Joe <joe@example.net>", false, ""},
      {"Jane <jane at example.net>", false, ""},
  };
  TempDir build;
  for (const Row& r : rows) {
    int status = -1;
    const std::string log =
        run("cmake -S " + shell_quote(QUARRIX_SOURCE_DIR) + " -B " +
                shell_quote(build.path().string()) + " -DQUARRIX_TESTS=OFF" +
                (r.setting.empty() ? "" : " -DQUARRIX_MAINTAINER=" + shell_quote(r.setting)),
            status);
    if (!r.accepted) {
      EXPECT_NE(status, 0) << r.setting;
      // CMake wraps its messages: compared word by word.
      EXPECT_NE(
          words_of(log).find("QUARRIX_MAINTAINER must read \"Name <user@host.domain>\", not \"" +
                             r.setting + "\""),
          std::string::npos)
          << r.setting << "\n"
          << log;
      continue;
    }
    ASSERT_EQ(status, 0) << r.setting << "\n" << log;
    const std::string config = file_bytes(build.path() / "CPackConfig.cmake");
    EXPECT_NE(config.find("set(CPACK_PACKAGE_CONTACT \"" + r.maintainer + "\")"), std::string::npos)
        << r.setting;
  }
}

}  // namespace
}  // namespace quarrix
