// scripts/include-graph: one line per folder of src/, lowest layer first, with the folders
// its files include; an include of a folder that is not below it is named and fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_dir.h"
#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

const std::string k_script = std::string(QUARRIX_SOURCE_DIR) + "/scripts/include-graph";

std::string graph_of(const std::string& root, int& status) {
  return run_command("bash " + shell_quote(k_script) + " " + shell_quote(root) + " 2>&1", &status);
}

TEST(IncludeGraph, TheTreeHasNoUpwardInclude) {
  int status = -1;
  const std::string out = graph_of(QUARRIX_SOURCE_DIR, status);
  EXPECT_EQ(status, 0) << out;
  // The lowest layer first; the shell, which nothing includes, last.
  EXPECT_EQ(out.rfind("platform: \n", 0), 0u) << out;
  EXPECT_NE(out.find("\nshell: "), std::string::npos) << out;
  EXPECT_LT(out.find("\nstate: "), out.find("\nediting: ")) << out;
  EXPECT_EQ(out.find("UPWARD"), std::string::npos) << out;
  EXPECT_NE(out.find("\nno folder includes one above it\n"), std::string::npos) << out;
}

// A small tree of three layers, low < mid < high, with the files given.
TEST(IncludeGraph, NamesEachIncludeOfAFolderThatIsNotBelow) {
  const struct {
    const char* what;
    std::map<std::string, std::string> files;  // path under src/ -> its text
    int status;
    std::string output;
  } cases[] = {
      {"down through a link of a link",
       {{"low/a.h", "#pragma once\n"},
        {"mid/b.h", "#include \"low/a.h\"\n"},
        {"high/c.cpp", "#include \"low/a.h\"\n#include \"mid/b.h\"\n#include <vector>\n"}},
       0,
       "low: \nmid: low\nhigh: low mid\nside: \nno folder includes one above it\n"},
      {"up from the lowest",
       {{"low/a.h", "#include \"high/c.h\"\n"}, {"mid/b.h", ""}, {"high/c.h", ""}},
       1,
       "low: high\nmid: \nhigh: \nside: \nUPWARD: low includes high, which is not below it\n"},
      {"up by one, and sideways into a folder not linked",
       {{"low/a.h", ""},
        {"mid/b.cpp", "#include \"high/c.h\"\n"},
        {"high/c.h", ""},
        {"side/d.h", ""},
        {"high/e.cpp", "#include \"side/d.h\"\n"}},
       1,
       "low: \nmid: high\nhigh: side\nside: \n"
       "UPWARD: mid includes high, which is not below it\n"
       "UPWARD: high includes side, which is not below it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::ofstream(tmp.path() / "CMakeLists.txt")
        << "set(QUARRIX_LAYERS\n  \"low:\"\n  \"mid:low\"\n  \"high:mid\"\n  \"side:\")\n";
    for (const auto& [path, text] : c.files) {
      const auto file = tmp.path() / "src" / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << text;
    }
    int status = -1;
    const std::string out = graph_of(tmp.path().string(), status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_EQ(out, c.output);
  }
}

}  // namespace
}  // namespace quarrix
