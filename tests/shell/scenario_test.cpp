// Plays every case of tests/scenarios through the whole program on the memory console.
// A case is a folder tests/scenarios/<screen>/<case>, <screen> being the screen it is
// mostly about (browser, search, save_dialog, ...). It holds `map` (lines of map maker arguments,
// the last word the file made in a fresh directory), optional `args` (the command line's map;
// default the first map made), `keys` (a key script), `screen` (the expected final screen),
// optional `status` (quit, fatal or script_exhausted), `files` (lines "gone NAME", "unchanged
// NAME", "exists NAME", "differs NAME", "bytes NAME OFFSET HEX...", "like NAME MADE OFFSET HEX...",
// and "same NAME OTHER" and "unlike NAME OTHER" for two files as they are at the end), `highlight`
// ("ROW COL" of the highlighted value), `locale` (the LC_CTYPE to run in; default C), `colours`
// (the colours of every cell, as `colour_picture` draws them). A NAME may be written in double
// quotes, with blanks and \xHH bytes. QUARRIX_WRITE_SCENARIOS=1 writes a missing `screen`, and an
// empty `colours`, from the run, to be read and checked by hand before it is committed. After a
// deliberate change of layout, QUARRIX_WRITE_SCENARIOS=all writes every case's `screen` (and its
// `colours` where it has one) from the run again: the change is then reviewed as `git diff
// tests/scenarios`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/locale_guard.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

fs::path scenarios_dir() {
  return fs::path(QUARRIX_SOURCE_DIR) / "tests/scenarios";
}

// A case has a key script; a screen's folder holds cases.
bool is_case(const fs::path& dir) {
  return fs::exists(dir / "keys");
}

// "<screen>/<case>" of every case.
std::vector<std::string> scenario_names() {
  std::vector<std::string> names;
  for (const auto& screen : fs::directory_iterator(scenarios_dir())) {
    if (!screen.is_directory())
      continue;
    if (is_case(screen.path())) {  // misplaced: its test fails and says where it goes
      names.push_back(screen.path().filename().string());
      continue;
    }
    for (const auto& e : fs::directory_iterator(screen.path()))
      if (e.is_directory())
        names.push_back(screen.path().filename().string() + "/" + e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether to write an expected file from the run: a missing (or empty) one when
// QUARRIX_WRITE_SCENARIOS is set, one that is there only when it is "all".
bool write_expected(bool present) {
  const char* mode = std::getenv("QUARRIX_WRITE_SCENARIOS");
  return mode != nullptr && (!present || std::string_view(mode) == "all");
}

// A file name as the scenario files write it: a word, or a text in double quotes that
// may hold blanks and bytes written \xHH.
std::string unquote_name(std::string_view quoted) {
  std::string name;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 3 < quoted.size() && quoted[i + 1] == 'x') {
      name += static_cast<char>(std::stoi(std::string(quoted.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      name += quoted[i];
    }
  }
  return name;
}

bool read_name(std::istream& in, std::string& name) {
  in >> std::ws;
  if (in.peek() != '"')
    return static_cast<bool>(in >> name);
  in.get();
  std::string quoted;
  if (!std::getline(in, quoted, '"'))
    return false;
  name = unquote_name(quoted);
  return true;
}

// The screen's colours, one character a cell, rows without their trailing blanks: a
// blank on black is a blank; on black, the foreground's hex digit; on any other
// background its letter (A blue, B green, C cyan, D red, E magenta, F brown, G light grey).
std::string colour_picture(const TextConsole& con) {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c) {
      const int a = con.cell_attr(r, c);
      const int bg = (a >> 4) & 7;
      const bool blank = !con.grid().at(r, c).braille && con.cell_char(r, c) == ' ';
      if (bg != 0)
        row += static_cast<char>('A' + bg - 1);
      else if (blank)
        row += ' ';
      else
        row += "0123456789abcdef"[a & 15];
    }
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, EndsOnTheExpectedScreen) {
  const fs::path dir = scenarios_dir() / GetParam();
  ASSERT_NE(GetParam().find('/'), std::string::npos)
      << GetParam() << ": a case goes in the folder of its screen, tests/scenarios/<screen>/";
  TempDir tmp;
  std::vector<std::string> made;
  std::istringstream maps(file_bytes(dir / "map"));
  for (std::string line; std::getline(maps, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    const bool quoted = line.back() == '"' && line.find('"') < line.size() - 1;
    const auto last = quoted ? line.find('"') - 1 : line.find_last_of(' ');
    const std::string name = quoted ? unquote_name(line.substr(last + 2, line.size() - last - 3))
                                    : line.substr(last + 1);
    const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " " + line.substr(0, last) + " '" +
                            (tmp.path() / name).string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    made.push_back(name);
  }
  std::map<std::string, std::string> original;
  for (const auto& e : fs::directory_iterator(tmp.path()))
    original[e.path().filename().string()] = file_bytes(e.path());

  std::string argument = made.empty() ? "" : (tmp.path() / made.front()).string();
  if (fs::exists(dir / "args")) {
    std::string a = file_bytes(dir / "args");
    while (!a.empty() && (a.back() == '\n' || a.back() == ' '))
      a.pop_back();
    argument = a.empty() ? "" : (tmp.path() / a).string();
  }

  CurrentDirGuard cwd;
  fs::current_path(tmp.path());
  // File names are shown as the locale decodes them: `locale` names the one to run in.
  std::string locale = fs::exists(dir / "locale") ? file_bytes(dir / "locale") : "C";
  while (!locale.empty() && (locale.back() == '\n' || locale.back() == ' '))
    locale.pop_back();
  const LocaleGuard locale_guard(locale.c_str());
  MemoryBackend backend;
  TextConsole console(backend, true);
  console.queue_script(parse_key_script(file_bytes(dir / "keys")));
  ProgramEnd end;
  {
    ProgramState ps(console, shell_screens());
    end = run_program(ps, argument);
  }

  const std::string status = fs::exists(dir / "status") ? file_bytes(dir / "status") : "quit\n";
  const char* names[] = {"quit", "fatal", "script_exhausted"};
  EXPECT_EQ(std::string(names[static_cast<int>(end)]) + "\n", status);

  const fs::path expected_path = dir / "screen";
  // The fresh directory's name differs from run to run: it shows as <DIR>.
  std::string actual = console.dump_text();
  const std::string dir_text = tmp.path().string();
  for (auto p = actual.find(dir_text); p != std::string::npos; p = actual.find(dir_text, p))
    actual.replace(p, dir_text.size(), "<DIR>");
  if (write_expected(fs::exists(expected_path)))
    std::ofstream(expected_path, std::ios::binary) << actual;
  EXPECT_EQ(actual, file_bytes(expected_path)) << "final screen of " << GetParam();

  const fs::path colours_path = dir / "colours";
  if (fs::exists(colours_path) && write_expected(fs::file_size(colours_path) != 0))
    std::ofstream(colours_path, std::ios::binary) << colour_picture(console);
  if (fs::exists(colours_path)) {
    EXPECT_EQ(colour_picture(console), file_bytes(colours_path)) << "colours of " << GetParam();
  }
  if (fs::exists(dir / "highlight")) {
    // "ROW COL": the highlighted value (light green on red) starts there, on one row.
    std::istringstream want(file_bytes(dir / "highlight"));
    int row = 0, col = 0;
    want >> row >> col;
    int first_row = 0, first_col = 0, cells = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (console.cell_attr(r, c) == 10 + 16 * 4) {
          if (cells++ == 0) {
            first_row = r;
            first_col = c;
          }
          EXPECT_EQ(r, first_row) << "highlight on more than one row";
        }
    EXPECT_EQ(first_row, row);
    EXPECT_EQ(first_col, col);
  }
  if (fs::exists(dir / "files")) {
    std::istringstream checks(file_bytes(dir / "files"));
    for (std::string what, name; checks >> what && read_name(checks, name);) {
      const fs::path p = tmp.path() / name;
      if (what == "bytes") {
        // "bytes NAME OFFSET HEX...": the file holds these bytes from OFFSET (from 0).
        std::size_t offset = 0;
        std::string hex_line;
        checks >> offset;
        std::getline(checks, hex_line);
        std::istringstream hex(hex_line);
        const std::string content = file_bytes(p);
        for (unsigned byte = 0; hex >> std::hex >> byte; ++offset) {
          ASSERT_LT(offset, content.size()) << name;
          EXPECT_EQ(static_cast<unsigned char>(content[offset]), byte)
              << name << " at offset " << offset;
        }
      } else if (what == "like") {
        // "like NAME MADE OFFSET HEX...": NAME holds, byte for byte and no byte more, the
        // map MADE as it was made with these bytes at OFFSET (from 0).
        std::string made_name;
        std::size_t offset = 0;
        std::string hex_line;
        ASSERT_TRUE(read_name(checks, made_name)) << name;
        checks >> offset;
        std::getline(checks, hex_line);
        std::string expected = original[made_name];
        std::istringstream hex(hex_line);
        for (unsigned byte = 0; hex >> std::hex >> byte; ++offset) {
          ASSERT_LT(offset, expected.size()) << name;
          expected[offset] = static_cast<char>(byte);
        }
        const std::string content = file_bytes(p);
        EXPECT_EQ(content.size(), expected.size()) << name;
        EXPECT_TRUE(content == expected) << name << " differs from " << made_name << " edited";
      } else if (what == "gone")
        EXPECT_FALSE(fs::exists(p)) << name;
      else if (what == "exists")
        EXPECT_TRUE(fs::exists(p)) << name;
      else if (what == "unchanged")
        EXPECT_EQ(file_bytes(p), original[name]) << name << " changed";
      else if (what == "differs")
        EXPECT_NE(file_bytes(p), original[name]) << name << " unchanged";
      else if (what == "same" || what == "unlike") {
        std::string other;
        ASSERT_TRUE(read_name(checks, other)) << name << ": " << what << " what?";
        ASSERT_TRUE(fs::exists(p)) << name;
        ASSERT_TRUE(fs::exists(tmp.path() / other)) << other;
        EXPECT_EQ(file_bytes(p) == file_bytes(tmp.path() / other), what == "same")
            << name << " " << what << " " << other;
      } else
        ADD_FAILURE() << "unknown check " << what;
    }
  }
  // Whatever else happened, no working copy and no journal is left behind.
  for (const auto& e : fs::directory_iterator(tmp.path())) {
    EXPECT_NE(e.path().extension(), ".tmp") << "left behind: " << e.path().filename();
    EXPECT_NE(e.path().extension(), ".jnl") << "left behind: " << e.path().filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios,
                         Scenario,
                         ::testing::ValuesIn(scenario_names()),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });

}  // namespace
}  // namespace quarrix
