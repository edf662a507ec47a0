#include "platform/safe_write.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/positioned_io.h"

namespace quarrix {

namespace {

Failure failure_of(int error_number) {
  return Failure{error_reason(error_number)};
}

// The kernel's answer to "may this user write there", in the user's words.
Failure denied_or(int error_number) {
  if (error_number == EACCES || error_number == EPERM || error_number == EROFS)
    return Failure{"permission denied"};
  return failure_of(error_number);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset(int fd) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A file of our own making, removed on every way out that does not keep it.
struct PartFile {
  std::string path;
  PartFile() = default;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    if (!path.empty())
      ::unlink(path.c_str());
  }
};

// Makes a new file `prefix` + `stem` + a unique part, never through a link.
Result<> make_part_file(const std::string& prefix,
                        const char* stem,
                        mode_t mode,
                        PartFile& part,
                        Descriptor& fd) {
  for (int n = 0;; ++n) {
    const std::string path =
        prefix + stem + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    const int made =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (made >= 0) {
      fd.reset(made);
      part.path = path;
      return {};
    }
    if (errno != EEXIST || n >= 1000)
      return failure_of(errno);
  }
}

// Every byte of `from` (offset 0 to its end) to the same offsets of `to`; returns the
// bytes copied through `copied`, and 0 or the errno of the failure.
int copy_bytes(int from, int to, off_t& copied) {
  std::vector<char> block(64 * 1024);
  copied = 0;
  for (;;) {
    int error = 0;
    const std::size_t got = read_at_offset(from, copied, block.data(), block.size(), error);
    if (error != 0)
      return error;
    if (got == 0)
      return 0;
    write_at_offset(to, copied, block.data(), got, error);
    if (error != 0)
      return error;
    copied += static_cast<off_t>(got);
  }
}

// `to` made to hold exactly the bytes of `from`, on disk; 0 or the errno of the failure.
int copy_whole(int from, int to) {
  off_t size = 0;
  if (const int failed = copy_bytes(from, to, size))
    return failed;
  if (::ftruncate(to, size) != 0 || ::fsync(to) != 0)
    return errno;
  return 0;
}

void sync_directory(const std::string& directory) {
  const Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.open())
    ::fsync(fd.get());
}

// While alive, the signals that end the program are held back, so that they cannot
// stop it between the first byte written into a map and the last.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT})
      sigaddset(&held, s);
    restore_ = ::sigprocmask(SIG_BLOCK, &held, &previous_) == 0;
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() {
    if (restore_)
      ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  bool restore_ = false;
  sigset_t previous_{};
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool has_access_list(int fd) {
  return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
}

// The finished new file `fd` can take the old file's place by a rename only if that
// keeps everything the old one had: one link, no ACL, its owner, group and mode (the
// new file is given them where the system allows).
bool rename_keeps_target(int fd, const struct stat& old, int old_fd) {
  if (old.st_nlink != 1 || has_access_list(old_fd))
    return false;
  struct stat now {};
  if (::fstat(fd, &now) != 0)
    return false;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    // Owner and group together where allowed (root), else the group alone (a member).
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0)
    return false;
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The new file takes the place of the target; a new name is never put over a file that
// appeared meanwhile.
int rename_into_place(const std::string& from, const std::string& to, bool replace) {
  if (!replace) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return 0;
    if (errno != EINVAL && errno != ENOSYS)
      return errno;
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The file at a path the user gave, as the checks before a save find it.
struct SaveTarget {
  std::string named;        // absolute, as the user gave it
  std::string destination;  // the file written: where a link leads
  std::string directory;    // the destination's
  bool exists = false;
  struct stat old {};  // the destination's, when it exists
  Descriptor old_fd;   // the destination open for writing, when it exists

  std::string part_prefix() const { return directory == "/" ? "/" : directory + "/"; }
};

// What is at the name: nothing, a plain file (through a link, if one is there) or
// something a save may not replace.
Result<> look_at(SaveTarget& t) {
  t.destination = t.named;
  const bool found = ::lstat(t.named.c_str(), &t.old) == 0;
  if (!found && errno != ENOENT)
    return failure_of(errno);
  if (found && S_ISLNK(t.old.st_mode)) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(t.named.c_str(), nullptr), &::free);
    if (!real)
      return errno == ENOENT ? Failure{"the link leads nowhere"} : failure_of(errno);
    t.destination = real.get();
    if (::stat(t.destination.c_str(), &t.old) != 0)
      return failure_of(errno);
  }
  t.directory = parent_directory(t.destination);
  if (!found)
    return {};
  if (S_ISDIR(t.old.st_mode))
    return Failure{"that name is a directory"};
  if (!S_ISREG(t.old.st_mode))
    return Failure{"that name is not a plain file"};
  t.exists = true;
  return {};
}

// In a folder with the sticky bit only the owners of the file and of the folder may
// replace a file.
Result<> sticky_folder_allows(const SaveTarget& t) {
  struct stat folder {};
  if (::stat(t.directory.c_str(), &folder) != 0)
    return failure_of(errno);
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && t.old.st_uid != user && folder.st_uid != user)
    return Failure{"permission denied"};
  return {};
}

// An existing target that the user may write, open for writing and still the file looked at.
Result<> open_to_replace(SaveTarget& t) {
  // As editors do without an explicit force, even for a user the mode does not bind.
  if ((t.old.st_mode & 0222) == 0)
    return Failure{"the file is read-only"};
  // Opened by the name the user gave, so that the kernel's rules for links apply too.
  t.old_fd.reset(::open(t.named.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!t.old_fd.open())
    return denied_or(errno);
  struct stat opened {};
  if (::fstat(t.old_fd.get(), &opened) != 0)
    return failure_of(errno);
  if (!same_file(opened, t.old) || !S_ISREG(opened.st_mode))
    return Failure{"the file was changed meanwhile"};
  t.old = opened;
  return sticky_folder_allows(t);
}

// The checks before a write: a file name, what is at it, and the rights to replace it.
Result<> check_target(const std::string& target, SaveTarget& t) {
  if (!names_a_file(target))
    return Failure{"no file name"};
  t.named = absolute_path(target);
  if (Result<> looked = look_at(t); !looked)
    return looked;
  return t.exists ? open_to_replace(t) : Result<>{};
}

// The new bytes made in full, in a file of our own beside the target, and on the disk.
Result<> make_new_file(const SaveTarget& t,
                       const FileProducer& produce,
                       PartFile& part,
                       Descriptor& out) {
  // Private until it is known whose the new file becomes.
  const mode_t mode = t.exists ? 0600 : 0666;
  if (Result<> made = make_part_file(t.part_prefix(), ".quarrix-save-", mode, part, out); !made)
    return made;
  if (Result<> produced = produce(out.get()); !produced)
    return produced;
  if (::fsync(out.get()) != 0)
    return failure_of(errno);
  return {};
}

// The new file takes the target's place: renamed over it where that keeps everything the
// target had, else written into it.
Result<> put_in_place(const SaveTarget& t, PartFile& part, const Descriptor& out) {
  if (t.exists && !rename_keeps_target(out.get(), t.old, t.old_fd.get()))
    return rewrite_in_place(t.destination, t.old, out.get(), t.part_prefix());
  if (const int failed = rename_into_place(part.path, t.destination, t.exists))
    return failure_of(failed);
  part.path.clear();
  sync_directory(t.directory);
  return {};
}

}  // namespace

bool names_a_file(const std::string& path) {
  const std::string last = base_name(path);
  return !last.empty() && last != "." && last != "..";
}

bool is_another_existing_file(const std::string& target, const std::string& current) {
  struct stat named {
  }, now{};
  if (::stat(target.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
    return false;
  return ::stat(current.c_str(), &now) != 0 || !same_file(named, now);
}

Result<> rewrite_in_place(const std::string& target,
                          const struct stat& expected,
                          int source_fd,
                          const std::string& backup_prefix) {
  const Descriptor map(::open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!map.open())
    return denied_or(errno);
  struct stat now {};
  if (::fstat(map.get(), &now) != 0)
    return failure_of(errno);
  if (!same_file(now, expected) || !S_ISREG(now.st_mode))
    return Failure{"the file was changed meanwhile"};

  PartFile backup;
  Descriptor kept;
  if (Result<> made = make_part_file(backup_prefix, ".quarrix-old-", 0600, backup, kept); !made)
    return made;
  if (const int failed = copy_whole(map.get(), kept.get()))
    return failure_of(failed);
  sync_directory(parent_directory(backup.path));

  const EndingSignalsHeld held;
  const int failed = copy_whole(source_fd, map.get());
  if (failed == 0)
    return {};
  if (copy_whole(kept.get(), map.get()) != 0) {
    const std::string name = base_name(backup.path);
    backup.path.clear();  // the only whole copy of the old map left
    return Failure{error_reason(failed) + ", old map kept in " + name};
  }
  return failure_of(failed);
}

Result<> write_refusal(const std::string& target) {
  SaveTarget t;
  if (Result<> checked = check_target(target, t); !checked)
    return checked;
  // The new bytes are made beside the target first.
  if (::faccessat(AT_FDCWD, t.directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return failure_of(errno);  // as making the file there would say
  return {};
}

Result<> write_file_safely(const std::string& target, const FileProducer& produce) {
  SaveTarget t;
  if (Result<> checked = check_target(target, t); !checked)
    return checked;
  const FileSizeSignalGuard size_guard;
  PartFile part;
  Descriptor out;
  if (Result<> made = make_new_file(t, produce, part, out); !made)
    return made;
  return put_in_place(t, part, out);
}

}  // namespace quarrix
