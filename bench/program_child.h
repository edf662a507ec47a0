#pragma once

// The built program (or any command) as a child process of a benchmark: on a
// pseudo-terminal or with its output thrown away, always with a deadline. A child that
// outlives its deadline, or its benchmark, is killed.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quarrix::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// A fresh temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
      return;
    std::string pattern = (base / "quarrix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty())
      fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool made() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Makes a map of the map maker's `kind` at `out`.
inline bool make_map(const std::string& kind, const fs::path& out) {
  const std::string cmd =
      std::string(QUARRIX_MAKE_MAPS) + " " + kind + " '" + out.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

inline std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ChildOptions {
  fs::path dir;         // the child's working directory
  bool on_pty = false;  // else standard input, output and error are /dev/null
  unsigned short rows = 25;
  unsigned short cols = 80;
  bool traced = false;  // stopped at its exit, so its own peak memory can be read
};

struct ChildEnd {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  rusage usage{};
  double seconds = 0;  // from start to end
  long peak_kb = -1;   // VmHWM at the exit, when traced
};

class Child {
 public:
  Child(const std::vector<std::string>& argv, const ChildOptions& options) : options_(options) {
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    start_ = Clock::now();
    if (options.on_pty) {
      winsize ws{};
      ws.ws_row = options.rows;
      ws.ws_col = options.cols;
      pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    } else {
      pid_ = ::fork();
    }
    if (pid_ == 0)
      exec_child(args.data());
    if (pid_ < 0)
      return;
    if (master_ >= 0)
      ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (options.traced && !start_tracing())
      kill();
    else if (!options.traced)
      pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }

  ~Child() {
    kill();
    if (master_ >= 0)
      ::close(master_);
    if (pidfd_ >= 0)
      ::close(pidfd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0 && !reaped_; }
  pid_t pid() const { return pid_; }

  void send(const std::string& bytes) {
    [[maybe_unused]] const auto n = ::write(master_, bytes.data(), bytes.size());
  }

  void resize(unsigned short rows, unsigned short cols) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Bytes drawn on the terminal since the last call.
  std::size_t take_output() {
    const std::size_t n = output_;
    output_ = 0;
    return n;
  }
  const std::string& tail() const { return tail_; }

  // Reads the terminal until at least one byte has come and then nothing for `quiet`;
  // false when that did not happen within `limit`.
  bool wait_quiet(Millis quiet, Millis limit) {
    const auto end = Clock::now() + limit;
    bool any = false;
    for (;;) {
      const auto now = Clock::now();
      if (now >= end)
        return false;
      const auto left = std::chrono::duration_cast<Millis>(end - now);
      const std::size_t got = pump(any ? std::min(quiet, left) : std::min(Millis(50), left));
      if (got > 0)
        any = true;
      else if (any)
        return true;
      if (hung_up_)
        return false;
    }
  }

  // Reads the terminal for `how_long`.
  void drain_for(Millis how_long) {
    const auto end = Clock::now() + how_long;
    for (auto now = Clock::now(); now < end && !hung_up_; now = Clock::now())
      pump(std::chrono::duration_cast<Millis>(end - now) + Millis(1));
  }

  // Waits for the end, reading the terminal meanwhile; nullopt (and the child killed)
  // when it has not ended within `limit`.
  std::optional<ChildEnd> wait_end(Millis limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (auto end = reap())
        return end;
      const auto now = Clock::now();
      if (now >= deadline || pid_ <= 0) {
        kill();
        return std::nullopt;
      }
      const int wait_ms =
          static_cast<int>(std::chrono::duration_cast<Millis>(deadline - now).count()) + 1;
      if (pidfd_ >= 0) {
        pollfd fds[2] = {{pidfd_, POLLIN, 0}, {hung_up_ ? -1 : master_, POLLIN, 0}};
        ::poll(fds, 2, wait_ms);
        read_master();
      } else {
        pump(Millis(1));
        if (master_ < 0 || hung_up_)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  }

  void kill() {
    if (pid_ <= 0 || reaped_)
      return;
    ::kill(pid_, SIGKILL);
    // A traced child may report a stop on its way out; it is let go until it is gone.
    for (int status = 0; ::waitpid(pid_, &status, 0) == pid_;) {
      if (!WIFSTOPPED(status))
        break;
      ::ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
    }
    reaped_ = true;
  }

 private:
  [[noreturn]] void exec_child(char* const* args) {
    if (options_.on_pty) {
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("ESCDELAY");
    } else {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    if (::chdir(options_.dir.c_str()) != 0)
      ::_exit(126);
    if (options_.traced)
      ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execvp(args[0], args);
    ::_exit(127);
  }

  // The child stops once its program is loaded; from there it is only stopped again at
  // its exit.
  bool start_tracing() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status))
      return false;
    const long opts = PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL;
    return ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, reinterpret_cast<void*>(opts)) == 0 &&
           ::ptrace(PTRACE_CONT, pid_, nullptr, nullptr) == 0;
  }

  long read_peak_kb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmHWM:", 0) == 0)
        return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
  }

  std::optional<ChildEnd> reap() {
    if (pid_ <= 0 || reaped_)
      return std::nullopt;
    int status = 0;
    rusage usage{};
    const pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
    if (r != pid_)
      return std::nullopt;
    if (WIFSTOPPED(status)) {
      int pass_on = WSTOPSIG(status);
      if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        peak_kb_ = read_peak_kb();
        pass_on = 0;
      }
      ::ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
      return std::nullopt;
    }
    reaped_ = true;
    ChildEnd end;
    end.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.usage = usage;
    end.peak_kb = peak_kb_;
    read_master();
    return end;
  }

  std::size_t read_master() {
    if (master_ < 0 || hung_up_)
      return 0;
    std::size_t got = 0;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        tail_.append(buffer, static_cast<std::size_t>(n));
        if (tail_.size() > 65536)
          tail_.erase(0, tail_.size() - 32768);
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      if (n == 0 || errno != EAGAIN)
        hung_up_ = true;
      break;
    }
    output_ += got;
    return got;
  }

  std::size_t pump(Millis wait) {
    if (master_ < 0 || hung_up_)
      return 0;
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0)
      return 0;
    return read_master();
  }

  ChildOptions options_;
  Clock::time_point start_;
  pid_t pid_ = -1;
  int master_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
  bool hung_up_ = false;
  std::size_t output_ = 0;
  std::string tail_;
  long peak_kb_ = -1;
};

}  // namespace quarrix::bench
