#pragma once

namespace quarrix {

// Catches HUP, TERM, INT and QUIT while it lives, so that a key wait can end the program
// the orderly way (terminal restored, working copy deleted) instead of dying on the spot.
// A second signal of the same kind ends the program at once. One watch at a time.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal caught, 0 while none.
  int received() const;
  // Becomes readable when a signal is caught: wait on it beside the keyboard.
  int wake_fd() const;
};

// Ends the process by the signal's default action, so the parent sees that the signal
// ended it.
[[noreturn]] void die_by_signal(int signal_number);

}  // namespace quarrix
