#include "document/journal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/map_document.h"
#include "platform/file_system.h"

namespace quarrix {

namespace {

constexpr int k_name_attempts = 1000;

[[noreturn]] void fail(const std::string& what, int error_number) {
  throw IoError(what + ": " + std::strerror(error_number), error_number);
}

std::string in_directory(const std::string& directory, const std::string& name) {
  return (directory == "/" ? "/" : directory + "/") + name;
}

std::string journal_name(int n) {
  return n == 0 ? std::string("quarrix.jnl") : "quarrix-" + std::to_string(n) + ".jnl";
}

bool is_journal_name(const std::string& name) {
  if (name == "quarrix.jnl")
    return true;
  const std::string head = "quarrix-";
  const std::string tail = ".jnl";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// False only when another program holds the lock; a file system without locks is used
// unlocked, as the working copy is.
bool lock_file(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR)
      continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool name_leads_to(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         same_file(open_file, named);
}

// Writes all of `bytes` at `offset`; false with errno set otherwise.
bool write_all(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  const FileSizeSignalGuard size_guard;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Moves `from` to `to` unless `to` exists. 0, or the errno of the failure.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // A file system that cannot refuse to replace: a second name, then the first let go.
  if (::link(from.c_str(), to.c_str()) != 0)
    return errno;
  ::unlink(from.c_str());
  return 0;
}

void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool read_whole(int fd, std::vector<std::uint8_t>& out) {
  std::uint8_t block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return true;
    out.insert(out.end(), block, block + n);
  }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  return std::exchange(fd_, -1);
}

void UniqueFd::reset() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

Journal Journal::create(const std::string& directory, std::span<const std::uint8_t> first_records) {
  std::string hidden = in_directory(directory, ".quarrix-journal-XXXXXX");
  UniqueFd fd(::mkostemp(hidden.data(), O_CLOEXEC));
  if (fd.get() < 0)
    fail("cannot make the journal in " + directory, errno);
  struct Unnamed {
    std::string path;
    ~Unnamed() {
      if (!path.empty())
        ::unlink(path.c_str());
    }
  } unnamed{hidden};
  lock_file(fd.get());
  std::vector<std::uint8_t> bytes(journal::k_mark.begin(), journal::k_mark.end());
  bytes.insert(bytes.end(), first_records.begin(), first_records.end());
  if (!write_all(fd.get(), bytes, 0))
    fail("cannot write the journal in " + directory, errno);
  for (int n = 0; n < k_name_attempts; ++n) {
    const std::string path = in_directory(directory, journal_name(n));
    const int e = rename_no_replace(hidden, path);
    if (e == EEXIST)
      continue;
    if (e != 0)
      fail("cannot name the journal " + path, e);
    unnamed.path.clear();
    Journal j;
    j.fd_ = std::move(fd);
    j.path_ = path;
    j.length_ = bytes.size();
    return j;
  }
  fail("cannot name the journal in " + directory, EEXIST);
}

Journal Journal::adopt(UniqueFd fd, std::string path, std::uint64_t length) {
  if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0)
    fail("cannot take over the journal " + path, errno);
  Journal j;
  j.fd_ = std::move(fd);
  j.path_ = std::move(path);
  j.length_ = length;
  return j;
}

void Journal::start_step(StepKind kind, std::int64_t time) {
  finish_open_record();
  step_due_ = true;
  due_kind_ = kind;
  due_time_ = time;
}

void Journal::add_change(const FieldChange& change) {
  if (!open_) {
    open_ = true;
    open_payload_.clear();
    if (step_due_) {
      open_kind_ = journal::RecordKind::step;
      journal::put_u64(open_payload_, static_cast<std::uint64_t>(due_time_));
      open_payload_.push_back(static_cast<std::uint8_t>(due_kind_));
      step_due_ = false;
    } else {
      open_kind_ = journal::RecordKind::more;
    }
  }
  journal::put_change(open_payload_, change);
}

void Journal::add_record(journal::RecordKind kind, std::span<const std::uint8_t> payload) {
  finish_open_record();
  step_due_ = false;
  journal::append_record(buffer_, kind, payload);
}

void Journal::finish_open_record() {
  if (!open_)
    return;
  journal::append_record(buffer_, open_kind_, open_payload_);
  open_payload_.clear();
  open_ = false;
}

bool Journal::write() {
  finish_open_record();
  if (buffer_.empty())
    return !failed_;
  if (failed_ || !is_open()) {
    buffer_.clear();
    return false;
  }
  const bool written = write_all(fd_.get(), buffer_, length_);
  if (!written) {
    last_error_ = errno;
    failed_ = true;
  } else {
    length_ += buffer_.size();
    unsynced_ = true;
  }
  buffer_.clear();
  return written;
}

bool Journal::sync() {
  if (!unsynced_ || failed_ || !is_open())
    return !failed_;
  unsynced_ = false;
  if (!name_synced_) {
    // The journal's name, too, must survive a power loss; an opening without edits
    // does not wait for it.
    sync_directory(parent_directory(path_));
    name_synced_ = true;
  }
  if (::fdatasync(fd_.get()) == 0)
    return true;
  last_error_ = errno;
  failed_ = true;
  return false;
}

void Journal::remove() {
  if (is_open() && !path_.empty() && name_leads_to(fd_.get(), path_))
    ::unlink(path_.c_str());
  close();
}

void Journal::close() {
  fd_.reset();
  path_.clear();
  length_ = 0;
  buffer_.clear();
  open_payload_.clear();
  open_ = false;
  step_due_ = false;
  failed_ = false;
  unsynced_ = false;
  name_synced_ = false;
  last_error_ = 0;
}

std::vector<LeftJournal> find_left_journals(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (is_journal_name(e->d_name))
        names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<LeftJournal> found;
  for (const std::string& name : names) {
    const std::string path = in_directory(directory, name);
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
      continue;  // a symbolic link, or nothing this user may write
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1)
      continue;
    if (!lock_file(fd.get()))
      continue;  // another QUARRIX is using it
    if (!name_leads_to(fd.get(), path))
      continue;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
      ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    std::vector<std::uint8_t> bytes;
    if (!read_whole(fd.get(), bytes))
      continue;
    LeftJournal left;
    left.fd = std::move(fd);
    left.path = path;
    left.name = name;
    left.parsed = journal::parse_journal(bytes);
    found.push_back(std::move(left));
  }
  return found;
}

void remove_left_journal(LeftJournal& left) {
  if (left.fd.get() >= 0 && name_leads_to(left.fd.get(), left.path))
    ::unlink(left.path.c_str());
  left.fd.reset();
}

std::string keep_left_journal_aside(LeftJournal& left) {
  std::string kept;
  if (left.fd.get() >= 0 && name_leads_to(left.fd.get(), left.path)) {
    const std::string directory = parent_directory(left.path);
    for (int n = 1; n < k_name_attempts; ++n) {
      const std::string name = "quarrix-kept-" + std::to_string(n) + ".jnl";
      const int e = rename_no_replace(left.path, in_directory(directory, name));
      if (e == EEXIST)
        continue;
      if (e == 0)
        kept = name;
      break;
    }
  }
  left.fd.reset();
  return kept;
}

}  // namespace quarrix
