#pragma once

// Runs a piece of the program in a child process on a pseudo-terminal, so the terminal
// backend meets a real tty: the test types into it, reads what was drawn, resizes it and
// sends signals.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace quarrix {

// How long a wait for the child's output, report or end may take before it counts as
// never: generous, since a machine busy with other builds and tests may hold the child up
// for seconds; a wait that succeeds ends as soon as its condition holds.
inline constexpr std::chrono::milliseconds k_pty_wait_limit = std::chrono::seconds(30);

struct PtyOptions {
  unsigned short rows = 25;
  unsigned short cols = 80;
  const char* term = "xterm-256color";
  const char* locale = "C.UTF-8";
};

struct ChildEnd {
  int status = 0;
  rusage usage{};
  bool exited_in_time = false;
};

class PtyChild {
 public:
  // `body` runs in the child with the write end of the report pipe; its result is the
  // child's exit status.
  PtyChild(const std::function<int(int report_fd)>& body, PtyOptions options = {}) {
    int report[2];
    if (::pipe(report) != 0)
      std::abort();
    winsize ws{};
    ws.ws_row = options.rows;
    ws.ws_col = options.cols;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      ::close(report[0]);
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::setenv("TERM", options.term, 1);
      ::setenv("LC_ALL", options.locale, 1);
      ::unsetenv("ESCDELAY");
      int status = 99;
      try {
        status = body(report[1]);
      } catch (...) {
        report_line(report[1], "exception");
      }
      std::_Exit(status);
    }
    ::close(report[1]);
    report_ = report[0];
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(report_, F_SETFL, ::fcntl(report_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    close_master();
    if (report_ >= 0)
      ::close(report_);
  }

  pid_t pid() const { return pid_; }

  static void report_line(int fd, const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const auto n = ::write(fd, text.data(), text.size());
  }

  void type(const std::string& bytes) {
    [[maybe_unused]] const auto n = ::write(master_, bytes.data(), bytes.size());
  }

  void resize(unsigned short rows, unsigned short cols) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }

  void close_master() {
    if (master_ >= 0)
      ::close(master_);
    master_ = -1;
  }

  // Everything the child has drawn so far.
  const std::string& screen_output() const { return output_; }
  const std::string& reports() const { return reports_; }

  // Reads the child's output and reports until `done` holds or the time is up.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      pump(10);
      if (done())
        return true;
      if (std::chrono::steady_clock::now() >= end)
        return false;
    }
  }

  bool wait_for_output(const std::string& text,
                       std::chrono::milliseconds limit = k_pty_wait_limit) {
    return pump_until([&] { return output_.find(text) != std::string::npos; }, limit);
  }

  bool wait_for_report(const std::string& line,
                       std::chrono::milliseconds limit = k_pty_wait_limit) {
    return pump_until([&] { return reports_.find(line + "\n") != std::string::npos; }, limit);
  }

  // Keeps reading for a while, as a user would wait.
  void idle(std::chrono::milliseconds how_long) {
    pump_until([] { return false; }, how_long);
  }

  ChildEnd wait_end(std::chrono::milliseconds limit = k_pty_wait_limit) {
    ChildEnd end;
    const auto stop = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const pid_t r = ::wait4(pid_, &end.status, WNOHANG, &end.usage);
      if (r == pid_) {
        reaped_ = true;
        end.exited_in_time = true;
        pump(0);
        return end;
      }
      if (std::chrono::steady_clock::now() >= stop)
        return end;
      pump(10);
    }
  }

 private:
  void pump(int wait_ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
    if (::poll(fds, 2, wait_ms) <= 0)
      return;
    char buffer[4096];
    if (master_ >= 0)
      for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
        output_.append(buffer, static_cast<std::size_t>(n));
    for (ssize_t n; (n = ::read(report_, buffer, sizeof buffer)) > 0;)
      reports_.append(buffer, static_cast<std::size_t>(n));
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
  bool reaped_ = false;
  std::string output_;
  std::string reports_;
};

}  // namespace quarrix
