// What opening a map says: why a file is no map (fitted, never cut), and the box of a map
// that ends before its header's counts.
#include "shell/open_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// A name long enough that its path and the reason cannot share the rows under the
// message unless the path gives way.
TEST(OpenProblem, TheReasonIsWrappedAndKeptWholeTheLongPathShortenedInItsMiddle) {
  for (const int length : {20, 200}) {
    SCOPED_TRACE(length);
    CurrentDirGuard cwd;
    TempDir tmp;
    std::filesystem::current_path(tmp.path());
    std::string name = std::string(static_cast<std::size_t>(length - 4), 'N') + ".MAP";
    if (length > 20) {
      // Folders that make the path longer than six rows can hold.
      const std::string folders =
          std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
      std::filesystem::create_directories(folders);
      name = folders + "/" + name;
    }
    MemoryBackend backend;
    TextConsole con(backend, true);
    // The name typed into the dialog's field and taken by OK: a file that is not there.
    con.queue_script(parse_key_script("Backspace \"" + name + "\" Tab Tab Enter"));
    ProgramState ps(con, shell_screens());
    EXPECT_EQ(run_program(ps, ""), ProgramEnd::script_exhausted);
    EXPECT_EQ(con.row_text(12), "                    *  Cannot open this file as a MAP:");
    std::string reason;
    int rows = 0;
    for (int r = 13; r <= 24 && !con.row_text(r).empty(); ++r, ++rows) {
      const std::string row = con.row_text(r);
      EXPECT_EQ(row.substr(0, 23), std::string(23, ' ')) << "row " << r;
      if (!reason.empty())
        reason += ' ';  // apart: GCC 12 -O3 takes " " + text for an overlapping copy
      reason += row.substr(23);
    }
    EXPECT_LE(rows, 6);
    EXPECT_EQ(reason.substr(0, 12), "cannot open ");
    EXPECT_EQ(reason.substr(reason.size() - 27), ": No such file or directory") << reason;
    if (length == 20) {
      EXPECT_EQ(reason,
                "cannot open " + (tmp.path() / name).string() + ": No such file or directory");
    } else {
      EXPECT_NE(reason.find("..."), std::string::npos) << reason;
      EXPECT_NE(reason.find("NNN.MAP:"), std::string::npos) << "the end of the name stays";
    }
    // The path after " Current File = " fits its row.
    EXPECT_LE(con.row_text(2).size(), 80u);
    EXPECT_EQ(con.row_text(3), "");
  }
}

TEST(CutOffNotice, NamesWhatTheMapLacks) {
  struct Row {
    const char* before;  // a map opened first
    const char* map;
    const char* text;
  };
  const Row rows[] = {
      {nullptr, "sample", ""},
      {nullptr, "truncated",
       "This map ends before its last 7 sectors: they are shown as empty and cannot be edited"},
      {nullptr, "cut-walls",
       "This map ends before its last 13 walls: they are shown as empty and cannot be edited"},
      {nullptr, "cut-sprites",
       "This map ends before its last 3 sprites: they are shown as empty and cannot be edited"},
      // The counts of walls and sprites lie past the end: none of the map before is
      // taken for them, so no sprite is said to be missing.
      {"sample", "truncated",
       "This map ends before its last 7 sectors: they are shown as empty and cannot be edited"},
      {nullptr, "walls 1", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.map);
    TempDir tmp;
    MemoryBackend backend;
    TextConsole con(backend, true);
    ProgramState ps(con, shell_screens());
    const auto make = [&tmp](const char* what, const char* name) {
      const std::string cmd =
          std::string(QUARRIX_MAKE_MAPS) + " " + what + " " + (tmp.path() / name).string();
      return std::system(cmd.c_str()) == 0;
    };
    if (r.before) {
      ASSERT_TRUE(make(r.before, "BEFORE.MAP"));
      ps.doc.open_map((tmp.path() / "BEFORE.MAP").string());
    }
    ASSERT_TRUE(make(r.map, "M.MAP"));
    ps.doc.open_map((tmp.path() / "M.MAP").string());
    EXPECT_EQ(cut_off_text(ps.doc), r.text);
  }
}

TEST(CutOffNotice, OneObjectIsNamedAlone) {
  TempDir tmp;
  const std::string path = (tmp.path() / "ONE.MAP").string();
  ASSERT_EQ(std::system((std::string(QUARRIX_MAKE_MAPS) + " sample " + path).c_str()), 0);
  // The sample without the last 30 bytes: its last sprite is cut, the trailer gone.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
  MemoryBackend backend;
  TextConsole con(backend, true);
  ProgramState ps(con, shell_screens());
  ps.doc.open_map(path);
  EXPECT_EQ(cut_off_text(ps.doc),
            "This map ends before its last 1 sprite: it is shown as empty and cannot be edited");
}

}  // namespace
}  // namespace quarrix
