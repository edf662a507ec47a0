// Keeps a fuzzed program's writes inside a few directories (Landlock): the file dialog
// can walk the whole file tree and the save dialog can write wherever a name leads, and
// neither may touch a file of the machine it runs on. Reading stays free.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#if __has_include(<linux/landlock.h>) && defined(SYS_landlock_create_ruleset)
#include <linux/landlock.h>
#define QUARRIX_HAVE_LANDLOCK 1
#endif

namespace quarrix::fuzz {

// True when the process can now write only beneath `directories` (and to /dev/null);
// false when the kernel offers no such confinement, and nothing changed.
inline bool confine_writes(const std::vector<std::string>& directories) {
#ifdef QUARRIX_HAVE_LANDLOCK
  // Access bits of the stable kernel interface, so that older headers do not matter.
  constexpr std::uint64_t write_file = 1ULL << 1, remove_dir = 1ULL << 4, remove_file = 1ULL << 5,
                          make_char = 1ULL << 6, make_dir = 1ULL << 7, make_reg = 1ULL << 8,
                          make_sock = 1ULL << 9, make_fifo = 1ULL << 10, make_block = 1ULL << 11,
                          make_sym = 1ULL << 12, refer = 1ULL << 13, truncate = 1ULL << 14;
  const long abi =
      ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1)
    return false;
  std::uint64_t handled = write_file | remove_dir | remove_file | make_char | make_dir | make_reg |
                          make_sock | make_fifo | make_block | make_sym;
  if (abi >= 2)
    handled |= refer;
  if (abi >= 3)
    handled |= truncate;
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = handled;
  const int ruleset =
      static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0)
    return false;
  const auto allow = [ruleset](const std::string& path, std::uint64_t access) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
      return false;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = access;
    rule.parent_fd = fd;
    const bool added =
        ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    ::close(fd);
    return added;
  };
  bool ok = allow("/dev/null", write_file | (handled & truncate));
  for (const auto& d : directories)
    ok = ok && allow(d, handled);
  ok = ok && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
       ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(ruleset);
  return ok;
#else
  (void)directories;
  return false;
#endif
}

// Once writes are confined, the process cannot remove the top of its own tree; a
// helper started before that removes `path` when the process is gone, however it ended.
inline void remove_when_gone(const std::string& path) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return;
  const pid_t helper = ::fork();
  if (helper == 0) {
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    ::close(ends[1]);
    char c;
    while (::read(ends[0], &c, 1) != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    ::_exit(0);
  }
  ::close(ends[0]);
  if (helper < 0)
    ::close(ends[1]);
  // The write end stays open, unused, for the life of the process.
}

}  // namespace quarrix::fuzz
