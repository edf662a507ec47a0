/*
 * Turns signals into flags that ordinary code can ask for, plus a byte in a pipe that ends its
 * wait. After a wake-up the pipe should be drained before the flags are read, so that a signal
 * arriving later leaves a byte for the next wait. The pipe exists before the handlers are
 * installed and is closed only after the old actions are back, so a handler does not write to a
 * closed descriptor.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace quarrix {

namespace {

constexpr std::array<int, 4> k_watched = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// A signal handler can reach nothing else: these are the only process-wide variables.
volatile std::sig_atomic_t caught_signal = 0;
volatile std::sig_atomic_t window_resized = 0;
int wake_pipe[2] = {-1, -1};
bool watch_active = false;
std::array<struct sigaction, k_watched.size()> previous_actions{};
struct sigaction previous_winch {};

void wake() {
  const char byte = 1;
  // The pipe does not block: when it is full the write fails, and the bytes already in it wake the
  // reader anyway.
  [[maybe_unused]] const auto n = ::write(wake_pipe[1], &byte, 1);
}

void on_signal(int signal_number) {
  // The write may change errno while the interrupted code has yet to read it.
  const int saved_errno = errno;
  if (caught_signal == 0)
    caught_signal = signal_number;
  wake();
  errno = saved_errno;
}

void on_window_change(int) {
  const int saved_errno = errno;
  window_resized = 1;
  wake();
  errno = saved_errno;
}

}  // namespace

SignalWatch::SignalWatch() {
  if (watch_active)
    throw std::logic_error("a signal watch is already active");
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("cannot create the signal pipe");
  caught_signal = 0;
  window_resized = 0;
  watch_active = true;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int s : k_watched)
    sigaddset(&action.sa_mask, s);
  // Without SA_RESTART a blocked read returns with EINTR; the window handler below does ask for
  // restarting.
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < k_watched.size(); ++i)
    sigaction(k_watched[i], &action, &previous_actions[i]);
  struct sigaction winch {};
  winch.sa_handler = on_window_change;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &previous_winch);
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < k_watched.size(); ++i)
    sigaction(k_watched[i], &previous_actions[i], nullptr);
  sigaction(SIGWINCH, &previous_winch, nullptr);
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
  wake_pipe[0] = wake_pipe[1] = -1;
  watch_active = false;
}

int SignalWatch::received() const {
  return caught_signal;
}

bool SignalWatch::take_resize() {
  if (window_resized == 0)
    return false;
  // Several size changes between two calls give a single true.
  window_resized = 0;
  return true;
}

void SignalWatch::drain() const {
  char buffer[64];
  // Ends because the read end is non-blocking: an empty pipe gives -1 instead of waiting.
  while (::read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

int SignalWatch::wake_fd() const {
  return wake_pipe[0];
}

void die_by_signal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  // A blocked signal would only stay pending after raise. Should the process still live, it exits
  // with the shell's number for it, 143 for SIGTERM (15).
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace quarrix
