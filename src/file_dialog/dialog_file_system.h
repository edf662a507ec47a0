#pragma once

#include <string>
#include <vector>

namespace quarrix {

enum class EntryKind { file, directory, other };

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::other;
};

// What the file dialog asks of the host's file tree. Every call returns 0 or the errno
// of its failure, so that a test can stand in for a failing disk.
class DialogFileSystem {
 public:
  virtual ~DialogFileSystem() = default;
  // The entries of the directory `path`, "." and ".." left out. A failure part way
  // keeps the entries read before it in `out`.
  virtual int list_directory(const std::string& path, std::vector<DirEntry>& out) = 0;
  virtual int change_dir(const std::string& path) = 0;
  virtual int current_dir(std::string& out) = 0;
  // Empty when the user has no home directory.
  virtual std::string home_dir() = 0;
};

// The real file tree: links are followed, so a link to a file counts as a file and a
// link to a directory as a directory; a dangling link is neither.
class HostFileSystem : public DialogFileSystem {
 public:
  int list_directory(const std::string& path, std::vector<DirEntry>& out) override;
  int change_dir(const std::string& path) override;
  int current_dir(std::string& out) override;
  std::string home_dir() override;
};

}  // namespace quarrix
