#pragma once

#include <memory>
#include <stdexcept>

#include "console/console_backend.h"

namespace quarrix {

// There is no usable terminal (standard input or output is not one, or its type is
// unknown).
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Shown alone from the first row, wrapped to the terminal's width, while the terminal is
// smaller than the screen.
constexpr const char* k_small_terminal_notice =
    "QUARRIX needs a terminal of at least 80 x 24 - please enlarge it";

// The terminal library's colour number of a palette colour (0..15).
int curses_colour(int palette_colour);

// The real terminal: draws the grid and reads the keyboard in raw mode. The terminal is
// given back when the backend goes, whichever way the program ends; a key wait ends with
// SignalReceived when HUP, TERM, INT or QUIT arrives or the terminal hangs up.
class TerminalBackend : public ConsoleBackend {
 public:
  // Takes over the terminal on standard input and output; throws TerminalError.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const ScreenGrid& grid, int cursor_row, int cursor_col) override;
  void repaint_whole() override;
  std::optional<Key> read_key(int timeout_ms) override;
  void pause_seconds(int seconds) override;

  // Gives the terminal back as it was; safe to call again.
  void restore();

 private:
  struct Screen;
  std::unique_ptr<Screen> screen_;
};

}  // namespace quarrix
