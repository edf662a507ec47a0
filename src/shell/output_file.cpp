/*
 * Creates or replaces a file in one step through a part file in the same directory. `resolve`
 * finds the true destination and the state of the old file; write_output_file then creates the
 * part file, gives it the old permissions, writes, flushes and closes it, and only then moves it
 * into place. Reasons are passed back as text, empty for success.
 */
#include "shell/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/file_system.h"

namespace quarrix {

namespace {

constexpr std::string_view k_exists = "exists (--force replaces it)";

// Cleans up on each early return. The path is set only once the file has been created here, so no
// other file is unlinked; fd -1 and an empty path mean that nothing is left to do.
struct PartFile {
  std::string path;
  int fd = -1;
  ~PartFile() {
    if (fd >= 0)
      ::close(fd);
    if (!path.empty())
      ::unlink(path.c_str());
  }
};

// Changing the owner usually needs privileges; failing that, the group alone is tried (-1 leaves
// the owner) and its result is ignored.
void keep_owner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0)
    return;
  [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// Makes the new name itself last through a crash; a failure is ignored, as the file is already in
// place.
void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // A write may take only part of the data or be interrupted; the loop goes on from there.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Puts the part file in place without replacing a file that came meanwhile.
int move_into_place_new(const std::string& part, const std::string& destination) {
  if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // These two mean that the flag or the call is not supported; link then does the work, and it too
  // fails when the name exists.
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  if (::link(part.c_str(), destination.c_str()) != 0)
    return errno;
  ::unlink(part.c_str());
  return 0;
}

}  // namespace

namespace {

struct Target {
  std::string destination;  // the file replaced: the named one, or where its link leads
  bool exists = false;
  struct stat old {};
};

std::string resolve(const std::string& target, bool replace, Target& t) {
  const std::size_t last_slash = target.rfind('/');
  const std::string last_part =
      last_slash == std::string::npos ? target : target.substr(last_slash + 1);
  if (last_part.empty() || last_part == "." || last_part == "..")
    return "no file name";
  const std::string named = absolute_path(target);
  t.destination = named;
  // lstat sees a link itself, so even one that leads nowhere counts as existing.
  if (::lstat(named.c_str(), &t.old) != 0)
    return errno == ENOENT ? "" : error_reason(errno);
  if (!replace)
    return std::string(k_exists);
  if (S_ISLNK(t.old.st_mode)) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(named.c_str(), nullptr), &::free);
    if (!real)
      return errno == ENOENT ? "the link leads nowhere" : error_reason(errno);
    t.destination = real.get();
    if (::stat(t.destination.c_str(), &t.old) != 0)
      return error_reason(errno);
  }
  if (S_ISDIR(t.old.st_mode))
    return "that name is a directory";
  if (!S_ISREG(t.old.st_mode))
    return "that name is not a plain file";
  t.exists = true;
  return "";
}

}  // namespace

std::string check_output_file(const std::string& target, bool replace) {
  Target t;
  return resolve(target, replace, t);
}

std::string write_output_file(const std::string& target,
                              const std::vector<std::uint8_t>& bytes,
                              bool replace) {
  const FileSizeSignalGuard size_guard;
  Target t;
  if (std::string reason = resolve(target, replace, t); !reason.empty())
    return reason;
  const std::string& destination = t.destination;
  const bool exists = t.exists;
  const struct stat& old = t.old;

  const std::string directory = parent_directory(destination);
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  PartFile part;
  // O_EXCL refuses a name in use, so the next n is tried, up to 1000.
  for (int n = 0; part.fd < 0; ++n) {
    const std::string path =
        prefix + ".quarrix-save-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    part.fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (part.fd >= 0)
      part.path = path;
    else if (errno != EEXIST || n >= 1000)
      return error_reason(errno);
  }
  if (exists) {
    keep_owner(part.fd, old);
    if (::fchmod(part.fd, old.st_mode & 0777) != 0)
      return error_reason(errno);
  }
  // Flushed before the move, so that after a crash the name does not stand for data that never
  // reached the disk.
  if (!write_all(part.fd, bytes.data(), bytes.size()) || ::fsync(part.fd) != 0)
    return error_reason(errno);
  // Closed here because close can report a failure too; fd is reset before the test so the
  // destructor does not close it twice.
  const int closed = ::close(part.fd);
  part.fd = -1;
  if (closed != 0)
    return error_reason(errno);
  if (replace) {
    if (::rename(part.path.c_str(), destination.c_str()) != 0)
      return error_reason(errno);
  } else if (const int e = move_into_place_new(part.path, destination); e != 0) {
    return e == EEXIST ? std::string(k_exists) : error_reason(e);
  }
  part.path.clear();
  sync_directory(directory);
  return "";
}

}  // namespace quarrix
