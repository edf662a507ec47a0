#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "console/key_codes.h"
#include "console/screen_grid.h"

namespace quarrix {

// Where the grid is shown and keys come from: the terminal, or memory for tests and
// headless key scripts. Screens never see which one runs.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Bring the device up to date with the grid.
  virtual void present(const ScreenGrid& grid, int cursor_row, int cursor_col) = 0;
  // The next present clears the device and draws the grid whole: cheaper than changing
  // cell by cell when the picture moved as one (a pan of the plan view).
  virtual void repaint_whole() {}
  // timeout_ms < 0 blocks until a key arrives; 0 returns at once.
  virtual std::optional<Key> read_key(int timeout_ms) = 0;
  virtual void pause_seconds(int seconds) = 0;
};

// Thrown when a headless key script has run out and the program asks for a key.
struct ScriptExhausted {};

// Thrown out of a key wait when HUP, TERM, INT or QUIT arrived.
struct SignalReceived {
  int signal_number;
};

// A refused console operation (error code 5, illegal function call).
struct ConsoleError : std::runtime_error {
  explicit ConsoleError(int code_in)
      : std::runtime_error("console error " + std::to_string(code_in)), code(code_in) {}
  int code;
};

}  // namespace quarrix
