#include "platform/private_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/positioned_io.h"

namespace quarrix {

namespace {

void clear_nonblocking(int fd) {
  // F_SETFL replaces the status flags as a set, so the present ones are read and written back
  // without O_NONBLOCK.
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
  // Leaves -1 behind, so the destructor closes nothing and the caller owns the descriptor.
  int release() { return std::exchange(fd, -1); }
};

// An inode number is unique only within its device, so both must match.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool directory_writable(const std::string& directory) {
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

PrivateFileAttempt open_private_file(const std::string& directory,
                                     const std::string& path,
                                     int& fd_out,
                                     int& error) {
  error = 0;
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int e = errno;
    if (e == EACCES || e == EPERM || e == EROFS) {
      if (e == EROFS || !directory_writable(directory))
        return PrivateFileAttempt::directory_not_writable;
      return PrivateFileAttempt::next_name;
    }
    if (e == ELOOP || e == EISDIR || e == ENXIO || e == ETXTBSY || e == EWOULDBLOCK)
      return PrivateFileAttempt::next_name;
    if (e == ENOENT)  // the name vanished between creation and open, or a dangling part
      return PrivateFileAttempt::next_name;
    error = e;
    return PrivateFileAttempt::failed;
  }
  DescriptorGuard guard{fd};
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    error = errno;
    return PrivateFileAttempt::failed;
  }
  if (!S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() || opened.st_nlink > 1)
    return PrivateFileAttempt::next_name;
  if (!lock_file(fd))
    return PrivateFileAttempt::next_name;
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !same_file(opened, named))
    return PrivateFileAttempt::again;  // replaced or deleted by its previous holder meanwhile
  // Only a file left with something in it is cut: ext4 takes the cut of a file to nothing
  // for a file about to be replaced, and writes out all written to it when it is closed,
  // which a working copy deleted at the end need not wait for.
  if (::fchmod(fd, 0600) != 0 || (named.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
    error = errno;
    return PrivateFileAttempt::failed;
  }
  clear_nonblocking(fd);
  fd_out = guard.release();
  return PrivateFileAttempt::taken;
}

int make_unique_file(std::string& pattern, int& error) {
  // The 4 is the length of the suffix left alone, and the name made is written back into
  // `pattern`: "wXXXXXX.tmp" could become "wk3Fq9Z.tmp".
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  lock_file(fd);
  return fd;
}

void delete_if_still_ours(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  // lstat looks at the name itself, so a symbolic link put there counts as another file, even one
  // that leads to `fd`.
  if (::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      same_file(open_file, named))
    ::unlink(path.c_str());
}

void remove_file(const std::string& path) {
  ::unlink(path.c_str());
}

bool still_named(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         same_file(open_file, named);
}

int name_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // These two mean that RENAME_NOREPLACE is not supported here; any other errno, EEXIST included,
  // is the final answer. The fallback keeps the promise because link also fails on a name that
  // exists.
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // A file system that cannot refuse to replace: a second name, then the first let go.
  if (::link(from.c_str(), to.c_str()) != 0)
    return errno;
  ::unlink(from.c_str());
  return 0;
}

int open_left_private_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  DescriptorGuard guard{fd};
  struct stat st {};
  // Nothing is created or emptied here, so the content stays for the caller. The checks run left
  // to right: the name is compared only after the lock is had.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_nlink != 1 || !lock_file(fd) || !still_named(fd, path))
    return -1;
  clear_nonblocking(fd);
  return guard.release();
}

std::vector<std::string> directory_names(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// Appends to `out` without clearing it; after a failure the blocks read so far remain there.
bool read_whole_file(int fd, std::vector<std::uint8_t>& out) {
  std::uint8_t block[65536];
  // A file of 70000 bytes gives blocks of 65536 and 4464, then 0, which ends the loop.
  for (std::int64_t at = 0;;) {
    int error = 0;
    const std::size_t n = read_at_offset(fd, at, block, sizeof block, error);
    if (error != 0)
      return false;
    if (n == 0)
      return true;
    out.insert(out.end(), block, block + n);
    at += static_cast<std::int64_t>(n);
  }
}

// A `length` beyond the present end makes the file grow with zero bytes.
int cut_file(int fd, std::int64_t length) {
  return ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int sync_file_data(int fd) {
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace quarrix
