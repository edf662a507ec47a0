// The file dialog of run_program walks the file tree the program state names, so a
// run can be kept inside one directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "file_dialog/dialog_file_system.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

// The host's tree, with every directory but one refused as if without permission.
class OneDirectoryTree : public DialogFileSystem {
 public:
  explicit OneDirectoryTree(std::string dir) : dir_(std::move(dir)) {}
  int list_directory(const std::string& path, std::vector<DirEntry>& out) override {
    ++listings;
    return path == dir_ ? host_.list_directory(path, out) : EACCES;
  }
  int change_dir(const std::string& path) override {
    return path == dir_ ? host_.change_dir(path) : EACCES;
  }
  int current_dir(std::string& out) override { return host_.current_dir(out); }
  std::string home_dir() override { return dir_; }

  int listings = 0;

 private:
  std::string dir_;
  HostFileSystem host_;
};

TEST(ProgramFileTree, TheDialogWalksTheTreeOfTheProgramState) {
  TempDir tmp;
  const fs::path map = tmp.path() / "PICK.MAP";
  const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " sample '" + map.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CurrentDirGuard cwd;
  fs::current_path(tmp.path());

  OneDirectoryTree tree(fs::canonical(tmp.path()).string());
  MemoryBackend backend;
  TextConsole console(backend, true);
  // Tab to the file list, Enter on its only map, then leave the map, try the root
  // directory ("/" is refused, so the dialog stays) and cancel.
  console.queue_script(parse_key_script("Tab Enter Esc Tab Tab Down Enter Esc"));
  ProgramState ps(console, shell_screens());
  ps.file_tree = &tree;
  EXPECT_EQ(run_program(ps, ""), ProgramEnd::quit);
  EXPECT_GT(tree.listings, 0);
  EXPECT_EQ(ps.doc.map_path, fs::canonical(map).string());
  EXPECT_EQ(fs::current_path(), fs::canonical(tmp.path()));
}

}  // namespace
}  // namespace quarrix
