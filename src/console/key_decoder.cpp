#include "console/key_decoder.h"

#include <string_view>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/cp437.h"

namespace quarrix {

namespace {

std::optional<Key> library_key(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return extended_key(scan::f1 + (code - KEY_F(1)));
  switch (code) {
    case KEY_UP:
      return extended_key(scan::up);
    case KEY_DOWN:
      return extended_key(scan::down);
    case KEY_LEFT:
      return extended_key(scan::left);
    case KEY_RIGHT:
      return extended_key(scan::right);
    // Some terminals send the keypad's corners or the editing keypad's Find and Select
    // for Home and End.
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return extended_key(scan::home);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return extended_key(scan::end);
    case KEY_PPAGE:
    case KEY_A3:
      return extended_key(scan::pgup);
    case KEY_NPAGE:
    case KEY_C3:
      return extended_key(scan::pgdn);
    case KEY_IC:
      return extended_key(scan::ins);
    case KEY_DC:
      return extended_key(scan::del);
    case KEY_BACKSPACE:
      return ordinary_key(key::backspace);
    case KEY_ENTER:
      return ordinary_key(key::enter);
    case KEY_BTAB:
      return extended_key(scan::shift_tab);
    default:
      return std::nullopt;
  }
}

std::optional<Key> plain_byte_key(int byte) {
  switch (byte) {
    case 0:
      return std::nullopt;
    case 8:
    case 127:
      return ordinary_key(key::backspace);
    case 10:
    case 13:
      return ordinary_key(key::enter);
    default:
      return ordinary_key(byte);
  }
}

bool is_sequence_middle(int code) {
  return code >= 0x20 && code <= 0x3F;
}

bool is_sequence_final(int code) {
  return code >= 0x40 && code <= 0x7E;
}

// The sequences that common terminals send for the program's keys, after Esc: a
// terminal whose type is not the one named by TERM sends them without the library
// knowing them.
struct SequenceRow {
  std::string_view sequence;
  int scan_code;
};
constexpr SequenceRow k_sequences[] = {
    // Cursor keys in normal mode (CSI) and in keypad mode (SS3); Home and End as xterm.
    {"[A", scan::up},
    {"[B", scan::down},
    {"[C", scan::right},
    {"[D", scan::left},
    {"[H", scan::home},
    {"[F", scan::end},
    // Shift+Tab (back tab).
    {"[Z", scan::shift_tab},
    {"OA", scan::up},
    {"OB", scan::down},
    {"OC", scan::right},
    {"OD", scan::left},
    {"OH", scan::home},
    {"OF", scan::end},
    // F1 to F4 as xterm and the VT220's PF keys.
    {"OP", scan::f1},
    {"OQ", scan::f2},
    {"OR", scan::f3},
    {"OS", scan::f4},
    // F1 to F5 as rxvt and older xterms.
    {"[11~", scan::f1},
    {"[12~", scan::f2},
    {"[13~", scan::f3},
    {"[14~", scan::f4},
    {"[15~", scan::f5},
    // F1 to F5 as the Linux console.
    {"[[A", scan::f1},
    {"[[B", scan::f2},
    {"[[C", scan::f3},
    {"[[D", scan::f4},
    {"[[E", scan::f5},
    // F6 to F10 alike in xterm, VT220, rxvt and the Linux console.
    {"[17~", scan::f6},
    {"[18~", scan::f7},
    {"[19~", scan::f8},
    {"[20~", scan::f9},
    {"[21~", scan::f10},
    // The editing keypad: Find and Select (VT220, Linux console) and rxvt's own Home and
    // End, then Insert, Remove, Prev and Next, alike everywhere.
    {"[1~", scan::home},
    {"[4~", scan::end},
    {"[7~", scan::home},
    {"[8~", scan::end},
    {"[2~", scan::ins},
    {"[3~", scan::del},
    {"[5~", scan::pgup},
    {"[6~", scan::pgdn},
};

int sequence_scan_code(std::string_view sequence) {
  for (const SequenceRow& row : k_sequences)
    if (row.sequence == sequence)
      return row.scan_code;
  return 0;
}

int utf8_continuations(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return 1;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 2;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 3;
  return 0;
}

char32_t decode_utf8(const std::string& bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  char32_t cp = b0 & (bytes.size() == 2 ? 0x1F : bytes.size() == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < bytes.size(); ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return cp;
}

// UTF-8 in its shortest form, of a code point of Unicode that is no surrogate.
bool well_formed(char32_t cp, std::size_t length) {
  const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  return cp >= shortest && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

void KeyDecoder::emit_alt(int code) {
  if (code > 0 && code < 128)
    if (const int sc = alt_scan_code(static_cast<char>(code)))
      emit(extended_key(sc));
}

void KeyDecoder::emit_meta(int byte) {
  emit_alt(byte & 0x7F);
}

void KeyDecoder::feed(int code, KeyTime at) {
  if (code == ERR) {
    expire(at);
    return;
  }
  if (code == KEY_RESIZE)
    return;
  if (pending() && at - since_ >= k_key_sequence_delay)
    resolve_timeout();
  switch (state_) {
    case State::ground:
      feed_ground(code, at);
      break;
    case State::escape:
      feed_byte_after_escape(code, at);
      break;
    case State::csi:
    case State::ss3:
      feed_sequence(code, at);
      break;
    case State::utf8:
      feed_utf8(code, at);
      break;
  }
}

void KeyDecoder::feed_ground(int code, KeyTime at) {
  if (code > 255) {
    if (auto k = library_key(code))
      emit(*k);
    return;
  }
  if (code == key::esc) {
    state_ = State::escape;
    since_ = at;
    return;
  }
  if (code >= 128) {
    if (utf8_) {
      utf8_needed_ = utf8_continuations(code);
      if (utf8_needed_ > 0) {
        utf8_bytes_.assign(1, static_cast<char>(code));
        state_ = State::utf8;
        since_ = at;
        return;
      }
    }
    emit_meta(code);
    return;
  }
  if (auto k = plain_byte_key(code))
    emit(*k);
}

void KeyDecoder::feed_byte_after_escape(int code, KeyTime at) {
  if (code == key::esc) {
    emit(ordinary_key(key::esc));
    since_ = at;
    return;
  }
  if (code == '[' || code == 'O') {
    state_ = code == '[' ? State::csi : State::ss3;
    since_ = at;
    sequence_.assign(1, static_cast<char>(code));
    return;
  }
  state_ = State::ground;
  if (code < 128)
    emit_alt(code);
  else if (code <= 255)
    feed_ground(code, at);  // Alt with a character that has no Alt code: nothing acts
}

void KeyDecoder::feed_sequence(int code, KeyTime at) {
  // The Linux console's function keys are CSI "[" and one letter.
  const bool console_function_key = state_ == State::csi && sequence_ == "[" && code == '[';
  if (is_sequence_middle(code) || console_function_key) {
    // No sequence of the table is this long: a longer one is only swallowed.
    if (sequence_.size() < 16)
      sequence_ += static_cast<char>(code);
    since_ = at;
    return;
  }
  if (is_sequence_final(code)) {
    // Sequences of the table are keys; other sequences are swallowed.
    sequence_ += static_cast<char>(code);
    if (const int sc = sequence_scan_code(sequence_))
      emit(extended_key(sc));
    state_ = State::ground;
    return;
  }
  // Not part of a sequence after all: what came so far was a key of its own.
  if (state_ == State::ss3 && sequence_.size() == 1)
    emit(extended_key(scan::alt_o));
  state_ = State::ground;
  feed_ground(code, at);
}

void KeyDecoder::feed_utf8(int code, KeyTime at) {
  if (code >= 0x80 && code <= 0xBF) {
    utf8_bytes_ += static_cast<char>(code);
    since_ = at;
    if (--utf8_needed_ == 0) {
      state_ = State::ground;
      // A character that code page 437 lacks is a key of its own; the control
      // characters from 0x80 to 0x9F are none.
      const char32_t cp = decode_utf8(utf8_bytes_);
      if (well_formed(cp, utf8_bytes_.size())) {
        if (const int byte = unicode_to_cp437(cp); byte > 0)
          emit(ordinary_key(byte));
        else if (cp >= 0xA0)
          emit(character_key(cp));
      }
    }
    return;
  }
  resolve_timeout();
  feed_ground(code, at);
}

void KeyDecoder::resolve_timeout() {
  switch (state_) {
    case State::ground:
    case State::csi:
      break;
    case State::escape:
      emit(ordinary_key(key::esc));
      break;
    case State::ss3:
      if (sequence_.size() == 1)
        emit(extended_key(scan::alt_o));
      break;
    case State::utf8:
      // A lone byte of 128 or more is the meta form of a key, not a character.
      if (utf8_bytes_.size() == 1)
        emit_meta(static_cast<unsigned char>(utf8_bytes_[0]));
      break;
  }
  state_ = State::ground;
}

void KeyDecoder::expire(KeyTime now) {
  if (pending() && now - since_ >= k_key_sequence_delay)
    resolve_timeout();
}

std::optional<Key> KeyDecoder::next() {
  if (out_.empty())
    return std::nullopt;
  const Key k = out_.front();
  out_.pop_front();
  return k;
}

int KeyDecoder::wait_ms(KeyTime now) const {
  if (!pending())
    return -1;
  const auto left = k_key_sequence_delay - (now - since_);
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::vector<Key> decode_key_events(std::span<const KeyEvent> events, bool utf8) {
  KeyDecoder decoder(utf8);
  std::vector<Key> keys;
  for (const KeyEvent& e : events) {
    decoder.feed(e.code, e.at);
    while (auto k = decoder.next())
      keys.push_back(*k);
  }
  return keys;
}

}  // namespace quarrix
