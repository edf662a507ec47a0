#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/key_codes.h"

namespace quarrix {

// Times of key events, from any steady origin.
using KeyTime = std::chrono::milliseconds;

// How long after an Esc (or the start of a byte sequence) its next byte may come and
// still belong to it. The terminal library waits as long again before it hands over an
// Esc that starts none of its known keys, so a lone Esc arrives within twice this.
constexpr KeyTime k_key_sequence_delay{25};

// One result of the terminal library's key read: a byte, one of its KEY_ codes, or ERR
// when nothing arrived until `at`.
struct KeyEvent {
  int code;
  KeyTime at;
};

// Turns the library's key events into keys of the program's table: its KEY_ codes into
// extended keys, Esc-prefix and meta bytes into Alt keys, a lone Esc into Esc, and
// swallows escape sequences the library did not know.
class KeyDecoder {
 public:
  // `utf8`: the terminal sends UTF-8, so a byte of 128 or more starts a character.
  explicit KeyDecoder(bool utf8 = false) : utf8_(utf8) {}

  void feed(int code, KeyTime at);
  // Nothing more arrived until `now`.
  void expire(KeyTime now);
  std::optional<Key> next();
  bool has_key() const { return !out_.empty(); }
  // How long to wait for more of a pending sequence before calling expire(); -1 when
  // nothing is pending.
  int wait_ms(KeyTime now) const;
  bool pending() const { return state_ != State::ground; }

 private:
  enum class State { ground, escape, csi, ss3, utf8 };

  void feed_ground(int code, KeyTime at);
  void feed_byte_after_escape(int code, KeyTime at);
  void feed_sequence(int code, KeyTime at);
  void feed_utf8(int code, KeyTime at);
  void resolve_timeout();
  void emit(Key k) { out_.push_back(k); }
  void emit_alt(int code);
  void emit_meta(int byte);

  bool utf8_;
  State state_ = State::ground;
  KeyTime since_{0};
  std::string sequence_;  // of a pending CSI or SS3 sequence: "[" or "O" and what followed
  std::string utf8_bytes_;
  int utf8_needed_ = 0;
  std::deque<Key> out_;
};

// Runs a fresh decoder over the events and collects every key it produces.
std::vector<Key> decode_key_events(std::span<const KeyEvent> events, bool utf8 = false);

}  // namespace quarrix
