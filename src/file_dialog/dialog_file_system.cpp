/*
 * Answers the dialog's questions about the file tree with POSIX calls and passes failures back as
 * errno values. Listing settles each entry's kind while the directory is still open. The working
 * directory is the process's own, so current_dir reads what change_dir has set.
 */
#include "file_dialog/dialog_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quarrix {

namespace {

EntryKind kind_of(DIR* dir, const dirent* entry) {
  switch (entry->d_type) {
    case DT_REG:
      return EntryKind::file;
    case DT_DIR:
      return EntryKind::directory;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return EntryKind::other;
  }
  // The entry's type does not say where a link leads, and some file systems report none; flags of
  // 0 make fstatat follow the link.
  struct stat st {};
  if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0)
    return EntryKind::other;
  if (S_ISREG(st.st_mode))
    return EntryKind::file;
  if (S_ISDIR(st.st_mode))
    return EntryKind::directory;
  return EntryKind::other;
}

}  // namespace

int HostFileSystem::list_directory(const std::string& path, std::vector<DirEntry>& out) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr)
    return errno;
  int failure = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart, and kind_of may have set it.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    out.push_back(DirEntry{name, kind_of(dir, entry)});
  }
  closedir(dir);
  return failure;
}

int HostFileSystem::change_dir(const std::string& path) {
  return chdir(path.c_str()) == 0 ? 0 : errno;
}

int HostFileSystem::current_dir(std::string& out) {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      out = buffer.c_str();
      return 0;
    }
    if (errno != ERANGE)
      return errno;
    buffer.resize(buffer.size() * 2);
  }
}

std::string HostFileSystem::home_dir() {
  const char* home = std::getenv("HOME");
  return home == nullptr ? std::string() : std::string(home);
}

}  // namespace quarrix
