#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "support/temp_dir.h"

namespace quarrix {

using Bytes = std::vector<std::uint8_t>;

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline RecordFile open_record_file(const std::string& path, int flags = O_RDWR) {
  return RecordFile(::open(path.c_str(), flags | O_CLOEXEC));
}

// Runs the map maker: `make_map("sample", path)`, `make_map("walls 120", path)`.
inline bool make_map(const std::string& what, const std::string& path) {
  const std::string command =
      std::string("'") + QUARRIX_MAKE_MAPS + "' " + what + " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

inline void put_le(Bytes& bytes, std::size_t offset, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[offset + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

constexpr uid_t k_nobody = 65534;

// Hands a directory to the user that `in_child(true, ...)` runs as.
inline void give_to_child_user(const std::string& path) {
  if (::geteuid() == 0 && ::chown(path.c_str(), k_nobody, k_nobody) != 0)
    std::abort();
}

// Runs `body` in a child process and returns what it returned (empty when all went well),
// or a note that it died. With `unprivileged`, a root test run drops to user nobody first
// so that file permissions apply.
inline std::string in_child(bool unprivileged, const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0)
    return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    std::string report;
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(k_nobody) != 0 || ::setuid(k_nobody) != 0))
      report = "cannot drop privileges";
    else
      try {
        report = body();
      } catch (const std::exception& e) {
        report = std::string("exception: ") + e.what();
      }
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = ::write(channel[1], report.data() + done, report.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status))
    report += "child killed by signal " + std::to_string(WTERMSIG(status));
  return report;
}

inline mode_t permission_bits(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return 07777;
  return st.st_mode & 07777;
}

inline bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The working copy as it must be: 22 letters F, then the map's bytes.
inline Bytes expected_working_copy(const Bytes& map) {
  Bytes copy = map;
  for (std::size_t i = 0; i < 22 && i < copy.size(); ++i)
    copy[i] = 'F';
  return copy;
}

}  // namespace quarrix
