#pragma once

namespace quarrix {

// Catches HUP, TERM, INT and QUIT while it lives, so that a key wait can end the program
// the orderly way (terminal restored, working copy deleted) instead of dying on the spot.
// A second signal of the same kind ends the program at once. It also notes changes of
// the terminal window's size. One watch at a time.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal caught, 0 while none.
  int received() const;
  // True once after the terminal window changed its size.
  bool take_resize();
  // Becomes readable when a signal is caught or the window changed its size: wait on it
  // beside the keyboard.
  int wake_fd() const;
  // Empties the wake pipe after a wake-up.
  void drain() const;
};

// Ends the process by the signal's default action, so the parent sees that the signal
// ended it.
[[noreturn]] void die_by_signal(int signal_number);

}  // namespace quarrix
