/*
 * Wraps the system's calls on paths and open files: it normalises paths, opens regular files for
 * reading, compares names with open files and words errno values as short texts. Failures are
 * handed back as results, not thrown. A refused or failed opening goes through refusal_error to
 * become an errno, which unreadable_reason can then put into words. Only the signal guard has an
 * effect that lasts beyond a call, until it is destroyed.
 */
#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace quarrix {

std::string absolute_path(const std::string& path) {
  std::string joined = path;
  if (joined.empty() || joined.front() != '/') {
    std::vector<char> buffer(4096);
    // The buffer doubles while the directory's name does not fit. On any other failure the path is
    // returned unchanged, and so may still be relative.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE)
        return path;
      buffer.resize(buffer.size() * 2);
    }
    joined = std::string(buffer.data()) + "/" + joined;
  }
  std::string result;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos)
      end = joined.size();
    // Doubled and trailing slashes give empty parts, which are dropped: "/a//./b/" becomes "/a/b".
    // If nothing is left, the result is "/".
    const std::string part = joined.substr(start, end - start);
    if (!part.empty() && part != ".")
      result += "/" + part;
    start = end + 1;
  }
  return result.empty() ? "/" : result;
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode))
    return FileKind::regular;
  if (S_ISDIR(mode))
    return FileKind::directory;
  if (S_ISFIFO(mode))
    return FileKind::pipe;
  if (S_ISSOCK(mode))
    return FileKind::socket;
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return FileKind::device;
  return FileKind::other;
}

}  // namespace

// Meant for a result whose fd is -1; a successful opening would also give EINVAL.
int refusal_error(const ReadOnlyFile& opened) {
  if (opened.error != 0)
    return opened.error;
  return opened.kind == FileKind::directory ? EISDIR : EINVAL;
}

ReadOnlyFile open_plain_file_to_read(const std::string& path) {
  ReadOnlyFile result;
  struct stat st {};
  // A failing stat is not reported here: the open that follows fails in its turn and supplies the
  // errno, or succeeds if the file has appeared since.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    result.kind = kind_of(st.st_mode);
    return result;
  }
  // Not blocking while it is opened: a pipe put in its place meanwhile must not hang.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  if (::fstat(fd, &st) != 0) {
    // Kept before the close, which may change errno.
    result.error = errno;
    ::close(fd);
    return result;
  }
  // This asks about the descriptor and not the name, so a renaming can no longer change the
  // answer.
  if (!S_ISREG(st.st_mode)) {
    result.kind = kind_of(st.st_mode);
    ::close(fd);
    return result;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  result.fd = fd;
  result.size = static_cast<std::int64_t>(st.st_size);
  return result;
}

std::int64_t open_file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool leads_to_open_file(int fd, const std::string& path) {
  // Device and inode together identify a file, so another hard link to it also counts as leading
  // there.
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
  return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A trailing slash is not skipped: "/a/b/" gives "/a/b". Paths from absolute_path have none,
// except "/" itself.
std::string parent_directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string unreadable_reason(int error_number) {
  // Both values are caught before error_reason, which words ENOENT as a missing directory.
  if (error_number == ENOENT)
    return "no such file";
  if (error_number == EINVAL)
    return "not a regular file";
  return error_reason(error_number);
}

std::string error_reason(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOENT:
      return "directory not found";
    case ENOTDIR:
      return "a part of the path is not a directory";
    case EROFS:
      return "read-only file system";
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    case EFBIG:
      return "file too large";
    case ENAMETOOLONG:
      return "name too long";
    case EISDIR:
      return "that name is a directory";
    case ELOOP:
      return "too many symbolic links";
    case EIO:
      return "input/output error";
    default: {
      std::string text = std::strerror(error_number);
      // The cast matters: tolower is undefined for negative values other than EOF, and a plain
      // char may be negative.
      if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

FileSizeSignalGuard::FileSizeSignalGuard() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The old handling is put back only if this call succeeded, as previous_ holds nothing of use
  // otherwise. The setting applies to the whole process, so nested guards must end in reverse
  // order.
  restore_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
}

FileSizeSignalGuard::~FileSizeSignalGuard() {
  if (restore_)
    ::sigaction(SIGXFSZ, &previous_, nullptr);
}

}  // namespace quarrix
