// A failure of the file dialog that it does not tolerate ends the program with
// " *** File Error ***", even when the dialog left no name behind.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "file_dialog/dialog_file_system.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// Every listing fails with an error outside the tolerated family.
class LoopingTree : public HostFileSystem {
 public:
  int list_directory(const std::string&, std::vector<DirEntry>&) override { return ELOOP; }
};

TEST(FileError, ADialogFailureAtEntryIsReportedAndEndsTheProgram) {
  CurrentDirGuard cwd;
  TempDir tmp;
  std::filesystem::current_path(tmp.path());
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.queue_script(parse_key_script("Enter"));
  LoopingTree tree;
  ProgramState ps(con, shell_screens());
  ps.file_tree = &tree;
  EXPECT_EQ(run_program(ps, ""), ProgramEnd::quit);
  EXPECT_TRUE(con.script_empty()) << "the error waits for one key";
  // The message is blanked again after its key; the screen under the dialog is back.
  EXPECT_EQ(con.row_text(2), "Open a Duke3D MAP file to View or Edit ......");
  EXPECT_EQ(con.row_text(4), "");
}

TEST(FileError, TheMessageStandsUntilAKeyIsPressed) {
  CurrentDirGuard cwd;
  TempDir tmp;
  std::filesystem::current_path(tmp.path());
  MemoryBackend backend;
  TextConsole con(backend, true);
  LoopingTree tree;
  ProgramState ps(con, shell_screens());
  ps.file_tree = &tree;
  EXPECT_EQ(run_program(ps, ""), ProgramEnd::script_exhausted);
  EXPECT_EQ(con.row_text(4), " *** File Error ***");
  EXPECT_EQ(con.cell_attr(4, 2), 14);
}

}  // namespace
}  // namespace quarrix
