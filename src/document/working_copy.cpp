#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "document/map_document.h"
#include "platform/file_system.h"

namespace quarrix {

namespace {

constexpr int k_name_attempts = 1000;

struct CreatedFile {
  int fd = -1;
  std::string path;
};

[[noreturn]] void fail(const std::string& what, int error_number) {
  throw IoError(what + ": " + std::strerror(error_number), error_number);
}

void clear_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Takes the lock without waiting. False only when another program holds it; a file
// system without locks is used unlocked.
bool lock_file(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR)
      continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

// Closes a descriptor on every way out unless it was handed on.
struct DescriptorGuard {
  int fd;
  ~DescriptorGuard() {
    if (fd >= 0)
      ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Attempt { taken, next_name, again, directory_not_writable };

// One try at `path`: never through a symbolic link, only a plain file of our own that
// nobody else holds, and still the file the name leads to once it is locked.
Attempt try_name(const std::string& directory, const std::string& path, int& fd_out) {
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int e = errno;
    if (e == EACCES || e == EPERM || e == EROFS) {
      if (e == EROFS || ::access(directory.c_str(), W_OK | X_OK) != 0)
        return Attempt::directory_not_writable;
      return Attempt::next_name;
    }
    if (e == ELOOP || e == EISDIR || e == ENXIO || e == ETXTBSY || e == EWOULDBLOCK)
      return Attempt::next_name;
    if (e == ENOENT)  // the name vanished between creation and open, or a dangling part
      return Attempt::next_name;
    fail("cannot make the working copy " + path, e);
  }
  DescriptorGuard guard{fd};
  struct stat opened {};
  if (::fstat(fd, &opened) != 0)
    fail("cannot make the working copy " + path, errno);
  if (!S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() || opened.st_nlink > 1)
    return Attempt::next_name;
  if (!lock_file(fd))
    return Attempt::next_name;
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !same_file(opened, named))
    return Attempt::again;  // replaced or deleted by its previous holder meanwhile
  if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0)
    fail("cannot make the working copy " + path, errno);
  clear_nonblocking(fd);
  fd_out = guard.release();
  return Attempt::taken;
}

// "quarrix.tmp", or "quarrix-N.tmp" while another program holds the earlier names. An
// empty result means the directory is not writable.
CreatedFile create_in_directory(const std::string& directory) {
  // A copy that could not be deleted afterwards does not go there either.
  if (::access(directory.c_str(), W_OK | X_OK) != 0)
    return {};
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  for (int n = 0; n < k_name_attempts; ++n) {
    const std::string path =
        prefix + (n == 0 ? std::string("quarrix.tmp") : "quarrix-" + std::to_string(n) + ".tmp");
    for (int again = 0; again < 5; ++again) {
      int fd = -1;
      const Attempt a = try_name(directory, path, fd);
      if (a == Attempt::taken)
        return {fd, path};
      if (a == Attempt::directory_not_writable)
        return {};
      if (a == Attempt::next_name)
        break;
    }
  }
  return {};
}

CreatedFile create_in_temporary_directory() {
  const char* from_environment = std::getenv("TMPDIR");
  const std::string directory = absolute_path(
      from_environment != nullptr && *from_environment != '\0' ? from_environment : "/tmp");
  std::string pattern = (directory == "/" ? "" : directory) + "/quarrix-XXXXXX.tmp";
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0)
    fail("cannot make the working copy in " + directory, errno);
  lock_file(fd);
  return {fd, pattern};
}

}  // namespace

void MapDocument::make_working_copy() {
  if (!map_file_.is_open())
    throw IoError("no map is open", EBADF);
  discard_working_copy();
  const FileSizeSignalGuard size_guard;

  CreatedFile created = create_in_directory(parent_directory(map_path));
  if (created.fd < 0)
    created = create_in_temporary_directory();
  working_copy_ = RecordFile(created.fd);
  working_copy_path_ = created.path;

  if (!copy_file_blocks(map_file_, working_copy_)) {
    const int e = working_copy_.last_error() != 0 ? working_copy_.last_error() : EIO;
    discard_working_copy();
    fail("cannot write the working copy " + created.path, e);
  }
  if (map_file_.last_error() != 0) {
    const int e = map_file_.last_error();
    discard_working_copy();
    fail("cannot read " + map_path, e);
  }
  map_file_.close();

  if (working_copy_.read_at(1, true_header.data(), true_header.size()) != true_header.size()) {
    discard_working_copy();
    throw IoError("not a map file: " + map_path + " is shorter than a map header", EINVAL);
  }
  std::array<std::uint8_t, 22> letters_f;
  letters_f.fill('F');
  if (working_copy_.write_at(1, letters_f.data(), letters_f.size()) != letters_f.size()) {
    const int e = working_copy_.last_error() != 0 ? working_copy_.last_error() : EIO;
    discard_working_copy();
    fail("cannot write the working copy " + created.path, e);
  }
}

}  // namespace quarrix
