#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/map_text.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {

namespace fs = std::filesystem;

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A directory for one test with the map maker's maps and the program run through the
// shell from it: standard input, output and error are files, so that output of any
// size is taken whole.
class MapTextTest : public ::testing::Test {
 protected:
  fs::path path(const std::string& name) const { return tmp.path() / name; }

  // KIND.MAP (the kind's name upper-cased) from `quarrix_make_maps KIND [N]`.
  fs::path make(const std::string& kind, const std::string& n = "") const {
    std::string name = kind + n;
    for (char& c : name)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const fs::path out = path(name + ".MAP");
    const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " " + kind +
                            (n.empty() ? "" : " " + n) + " " + quote(out.string());
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }

  // `quarrix ARGS` with `input` on standard input; `args` are shell words (a pipe into
  // another command included).
  ProgramRun program(const std::string& args, const std::string& input = "") const {
    write_file(path("stdin.txt"), input);
    const std::string cmd = "cd " + quote(tmp.path().string()) + " && { " + QUARRIX_PROGRAM + " " +
                            args + "; } <stdin.txt >stdout.txt 2>stderr.txt";
    const int st = std::system(cmd.c_str());
    ProgramRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = file_bytes(path("stdout.txt"));
    r.err = file_bytes(path("stderr.txt"));
    return r;
  }

  // The names in the test's directory, without the files of `program`.
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
      const std::string n = e.path().filename().string();
      if (n != "stdin.txt" && n != "stdout.txt" && n != "stderr.txt")
        list.push_back(n);
    }
    std::sort(list.begin(), list.end());
    return list;
  }

  TempDir tmp;
};

// The library's text of map bytes; the problem goes to `problem`.
inline std::string dump_of(const std::string& map, std::string* problem = nullptr) {
  StringSource in(map);
  StringSink out;
  const Result<> written = write_map_text(in, out);
  if (problem != nullptr)
    *problem = written.reason();
  return out.text;
}

inline MapTextResult undump_of(const std::string& text) {
  StringSource in(text);
  return read_map_text(in);
}

inline std::string bytes_of(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

}  // namespace quarrix
