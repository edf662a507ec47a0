#pragma once

#include "console/console_backend.h"

namespace quarrix {

// The backend of tests and headless runs: keys come only from the key script of
// `TextConsole`, so a wait on an empty script ends the run.
class MemoryBackend : public ConsoleBackend {
 public:
  void present(const ScreenGrid&, int, int) override { ++presents_; }
  std::optional<Key> read_key(int timeout_ms) override;
  void pause_seconds(int seconds) override { paused_seconds_ += seconds; }

  int presents() const { return presents_; }
  int paused_seconds() const { return paused_seconds_; }

 private:
  int presents_ = 0;
  int paused_seconds_ = 0;
};

}  // namespace quarrix
