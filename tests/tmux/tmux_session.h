#pragma once

// The built program in a real terminal: a private tmux server runs it in a pane, the
// test types keys with send-keys and reads the screen with capture-pane.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace quarrix {

// How long a wait for a text on the screen may take before it counts as never: generous,
// since a busy machine may hold the program and tmux up for seconds; a wait that succeeds
// ends as soon as the text is there.
inline constexpr std::chrono::milliseconds k_screen_wait_limit = std::chrono::seconds(30);

inline bool have_tmux() {
  int status = -1;
  run_command("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

// A map's bytes with sector 0's wallptr (2 bytes, little-endian, at 22) set to `value`:
// what a saved edit of it on screen leaves.
inline std::string with_wallptr(std::string map, int value) {
  map[22] = static_cast<char>(value & 0xFF);
  map[23] = static_cast<char>((value >> 8) & 0xFF);
  return map;
}

class TmuxSession {
 public:
  // A fresh directory holding the map the tool makes with `map_kind` as MAP.MAP.
  explicit TmuxSession(const std::string& map_kind) : TmuxSession() {
    map_ = dir() / "MAP.MAP";
    int status = -1;
    run_command(shell_quote(QUARRIX_MAKE_MAPS) + " " + map_kind + " " + shell_quote(map_.string()) +
                    " 2>&1",
                &status);
    made_map_ = status == 0;
  }

  // A terminal of its own on the other session's directory and map, which stay the
  // other's: a second program beside the first, or the next start after it ended.
  explicit TmuxSession(const TmuxSession& beside) : TmuxSession() {
    dir_ = beside.dir_;
    map_ = beside.map_;
    made_map_ = beside.made_map_;
  }
  TmuxSession& operator=(const TmuxSession&) = delete;

  ~TmuxSession() {
    stop_server();
    std::error_code ec;
    std::filesystem::remove(pid_file(), ec);
  }

  // The terminal server goes, and with it the terminal under the program (SIGHUP).
  void stop_server() { run_command(tmux() + " kill-server >/dev/null 2>&1"); }

  // The terminal type the program is told (TERM), and the locale, for the next start.
  void use_term(const std::string& term) { term_ = term; }
  void use_locale(const std::string& locale) { locale_ = locale; }

  bool made_map() const { return made_map_; }
  const std::filesystem::path& dir() const { return dir_->path(); }
  const std::filesystem::path& map() const { return map_; }

  // After the exit status, the next start prints TERMINAL=SAME when the terminal's
  // settings are those it had before the program.
  void report_terminal() { report_terminal_ = true; }

  // Starts the program on the map in a terminal of `cols` x `rows`, after the shell
  // commands `setup` (run in the session's directory). The pane's shell prints the
  // program's exit status and stays a while, so the screen after the end can be read.
  bool start(int cols = 80,
             int rows = 25,
             const std::string& args = "MAP.MAP",
             const std::string& setup = "true") {
    const std::string program =
        "cd " + shell_quote(dir().string()) + " && " + setup +
        " && s=$(stty -g) && TERM=" + shell_quote(term_) + " LC_ALL=" + shell_quote(locale_) +
        " sh -c 'echo $$ > " + pid_file().string() + "; exec " + shell_quote(QUARRIX_PROGRAM) +
        " " + args + "'; echo EXIT=$?; " +
        (report_terminal_ ? "[ \"$(stty -g)\" = \"$s\" ] && echo TERMINAL=SAME; " : "") +
        "sleep 60";
    int status = -1;
    run_command("env -u TMUX " + tmux() + " -f /dev/null new-session -d -x " +
                    std::to_string(cols) + " -y " + std::to_string(rows) + " " +
                    shell_quote(program) + " 2>&1",
                &status);
    return status == 0;
  }

  // An interactive shell with job control in the pane, in the map's directory; the
  // program is started from it with `type_line`.
  bool start_shell(int cols = 80, int rows = 25) {
    const std::string shell =
        "cd " + shell_quote(dir().string()) + " && exec env TERM=" + shell_quote(term_) +
        " LC_ALL=" + shell_quote(locale_) + " PS1='shell$ ' bash --norc --noprofile -i";
    int status = -1;
    run_command("env -u TMUX " + tmux() + " -f /dev/null new-session -d -x " +
                    std::to_string(cols) + " -y " + std::to_string(rows) + " " +
                    shell_quote(shell) + " 2>&1",
                &status);
    return status == 0;
  }

  // Types a text as it is (in the locale's characters), then a line of text and Enter.
  void type_text(const std::string& text) {
    run_command(tmux() + " send-keys -l " + shell_quote(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void type_line(const std::string& text) {
    type_text(text);
    keys("Enter");
  }

  void keys(const std::string& tmux_keys) {
    run_command(tmux() + " send-keys " + tmux_keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  void resize(int cols, int rows) {
    run_command(tmux() + " resize-window -x " + std::to_string(cols) + " -y " +
                std::to_string(rows));
  }

  std::string screen() { return run_command(tmux() + " capture-pane -p"); }
  // The screen with its colour escapes.
  std::string coloured_screen() { return run_command(tmux() + " capture-pane -p -e"); }

  bool wait_for(const std::string& text, std::chrono::milliseconds limit = k_screen_wait_limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (screen().find(text) != std::string::npos)
        return true;
      if (std::chrono::steady_clock::now() >= end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // Waits until `text` is off the screen: the key that takes it away was read. A key sent
  // after a lone Escape before that may reach the program with it, as Alt+key.
  bool wait_gone(const std::string& text, std::chrono::milliseconds limit = k_screen_wait_limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (screen().find(text) == std::string::npos)
        return true;
      if (std::chrono::steady_clock::now() >= end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  pid_t program_pid() const {
    std::ifstream in(pid_file());
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

 private:
  TmuxSession() {
    static int serial = 0;
    socket_ = "quarrix-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  }
  std::string tmux() const { return "tmux -L " + socket_; }
  // The program's process id, one file per session: two programs may share a directory.
  std::filesystem::path pid_file() const {
    return std::filesystem::temp_directory_path() / (socket_ + ".pid");
  }

  std::string socket_;
  std::string term_ = "tmux-256color";
  std::string locale_ = "C.UTF-8";
  // Shared with the sessions beside this one; it goes with the last of them.
  std::shared_ptr<const TempDir> dir_ = std::make_shared<const TempDir>();
  std::filesystem::path map_;
  bool made_map_ = false;
  bool report_terminal_ = false;
};

}  // namespace quarrix
