/*
 * Runs the whole program on a scripted edit of one field and checks what each way of leaving does
 * to the map on disk. Each case writes a fresh map, plays the shared edit followed by its own
 * keys, and compares the file byte for byte with a map built the same way, edited or not. The run
 * ends by quitting or by running out of keys, and the browser's last screen is looked at after a
 * quit only.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/browser.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/map_builder.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

MapBuilder flow_map() {
  MapBuilder m(2, 4, 3);
  m.header(2, 1200)
      .set(ObjectType::sector, 0, 3, 8192)
      .set(ObjectType::wall, 1, 1, -64)
      .set(ObjectType::sprite, 2, 5, 400);
  // The length 7 is given because the text ends in a zero byte: taken as a plain C string it would
  // stop after "tail" and lose that byte.
  m.trailer(std::string("\x01\x02tail\x00", 7));
  return m;
}

// The program makes the map's directory current; the test puts the old one back.
class KeepCurrentDirectory {
 public:
  KeepCurrentDirectory() : dir_(fs::current_path()) {}
  KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
  KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;
  ~KeepCurrentDirectory() { fs::current_path(dir_); }

 private:
  fs::path dir_;
};

struct FlowCase {
  const char* what;
  const char* keys;  // after the edit
  bool saved;
  ProgramEnd end;
};

// Arrow, Right Right to ceilingz, Enter, Del, "1024-", Enter: then the case's keys.
TEST(EditAndSaveFlow, EditSaveAndQuit) {
  const FlowCase cases[] = {
      {"F3 Enter saves, q asks nothing", "F3 Enter \"q\"", true, ProgramEnd::quit},
      {"q asks; n ends without saving", "\"q\" \"n\"", false, ProgramEnd::quit},
      {"q asks; Esc does nothing, then n", "\"q\" Esc \"n\"", false, ProgramEnd::quit},
      {"q asks; y then Esc in the dialog saves nothing", "\"q\" \"y\" Esc", false,
       ProgramEnd::quit},
      {"q asks; y then Enter saves", "\"q\" \"y\" Enter", true, ProgramEnd::quit},
      {"Esc leaves the map asking; n, then the file dialog", "Esc \"n\"", false,
       ProgramEnd::script_exhausted},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    KeepCurrentDirectory keep;
    TempDir tmp;
    const fs::path path = tmp.path() / "FLOW.MAP";
    flow_map().write(path);
    MemoryBackend backend;
    TextConsole con(backend, true);
    ProgramState ps(con, shell_screens());
    // Del clears the 8192 first; the minus typed after the digits still makes the value -1024.
    con.queue_script(
        parse_key_script(std::string("Down Right Right Enter Del \"1024-\" Enter ") + c.keys));
    EXPECT_EQ(run_program(ps, path.string()), c.end);
    EXPECT_TRUE(con.script_empty());

    MapBuilder edited = flow_map();
    edited.set(ObjectType::sector, 0, 3, -1024);
    EXPECT_EQ(file_bytes(path), c.saved ? edited.bytes() : flow_map().bytes());
    // Only the map is left in its directory: the working copy is gone.
    int files = 0;
    // Each comparison adds 0 or 1, so files counts what lies beside the map.
    for (const auto& e : fs::directory_iterator(tmp.path()))
      files += e.path() != path;
    EXPECT_EQ(files, 0);
    if (c.end == ProgramEnd::quit) {
      // The browser showed -1024 highlighted at ceilingz when the program ended.
      const int row = field_row(3), col = field_value_column(3);
      std::string shown;
      // Five characters and a blank: the sixth cell shows that nothing is left standing after the
      // value.
      for (int k = 0; k < 6; ++k)
        shown += static_cast<char>(con.cell_char(row, col + k));
      EXPECT_EQ(shown, "-1024 ");
      EXPECT_EQ(con.cell_attr(row, col), attr(10, 4));
    }
  }
}

}  // namespace
}  // namespace quarrix
