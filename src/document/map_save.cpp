#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "document/map_document.h"
#include "platform/file_system.h"

namespace quarrix {

namespace {

constexpr std::size_t k_message_width = 55;

std::string cannot_save(const std::string& reason) {
  std::string text = "Cannot save: " + reason;
  if (text.size() > k_message_width)
    text.resize(k_message_width);
  return text;
}

std::string cannot_save(int error_number) {
  return cannot_save(error_reason(error_number));
}

// Removes the half-made file on every way out that does not rename it into place.
struct PartFile {
  std::string path;
  ~PartFile() {
    if (!path.empty())
      ::unlink(path.c_str());
  }
};

// Owner and group are kept where the system allows it; the permission bits always are.
void keep_owner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0)
    return;
  [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::string MapDocument::save_as(const std::string& target) {
  // "NAME/." is a directory's name: it must not become a file called NAME.
  const std::size_t last_slash = target.rfind('/');
  const std::string last_part =
      last_slash == std::string::npos ? target : target.substr(last_slash + 1);
  if (last_part.empty() || last_part == "." || last_part == "..")
    return cannot_save("no file name");
  if (!flush_writes())
    return cannot_save("the working copy is not readable");
  const FileSizeSignalGuard size_guard;

  const std::string named = absolute_path(target);
  // A link is kept: the file it leads to is the one replaced.
  std::string destination = named;
  bool exists = false;
  struct stat old {};
  if (::lstat(named.c_str(), &old) == 0) {
    if (S_ISLNK(old.st_mode)) {
      std::unique_ptr<char, decltype(&::free)> real(::realpath(named.c_str(), nullptr), &::free);
      if (!real)
        return errno == ENOENT ? cannot_save("the link leads nowhere") : cannot_save(errno);
      destination = real.get();
      if (::stat(destination.c_str(), &old) != 0)
        return cannot_save(errno);
    }
    if (S_ISDIR(old.st_mode))
      return cannot_save("that name is a directory");
    if (!S_ISREG(old.st_mode))
      return cannot_save("that name is not a plain file");
    struct stat own {};
    if (::fstat(working_copy_.fd(), &own) == 0 && own.st_dev == old.st_dev &&
        own.st_ino == old.st_ino)
      return cannot_save("that is the working copy");
    exists = true;
  } else if (errno != ENOENT) {
    return cannot_save(errno);
  }

  const std::string directory = parent_directory(destination);
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  PartFile part;
  int fd = -1;
  for (int n = 0; fd < 0; ++n) {
    const std::string path =
        prefix + ".quarrix-save-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0)
      part.path = path;
    else if (errno != EEXIST || n >= 1000)
      return cannot_save(errno);
  }
  RecordFile out(fd);
  if (exists) {
    keep_owner(fd, old);
    if (::fchmod(fd, old.st_mode & 0777) != 0)
      return cannot_save(errno);
  }

  if (!copy_file_blocks(working_copy_, out))
    return cannot_save(out.last_error() != 0 ? out.last_error() : EIO);
  if (working_copy_.last_error() != 0)
    return cannot_save("the working copy is not readable");
  if (out.write_at(1, true_header.data(), true_header.size()) != true_header.size())
    return cannot_save(out.last_error() != 0 ? out.last_error() : EIO);
  if (::fsync(fd) != 0)
    return cannot_save(errno);
  out.close();
  if (::rename(part.path.c_str(), destination.c_str()) != 0)
    return cannot_save(errno);
  part.path.clear();
  sync_directory(directory);
  map_path = named;
  return "";
}

}  // namespace quarrix
