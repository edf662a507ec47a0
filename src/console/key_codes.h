#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarrix {

// A key press as the screens see it: an ordinary key (its code, 1 to 255) or an
// extended key (code 0 followed by the PC scan code, kept here in `code`).
struct Key {
  int code = 0;
  bool extended = false;
  // A character typed that code page 437 has no byte for (code 0, not extended): the
  // editors of names and paths take it as the locale writes it; every other screen
  // passes over it as a key it does not list.
  char32_t character = 0;

  constexpr bool is(int c) const { return !extended && code == c; }
  constexpr bool is_ext(int scan) const { return extended && code == scan; }
  // Letter keys act alike in both cases.
  constexpr bool is_letter(char lower) const {
    return !extended && (code == lower || code == lower - 'a' + 'A');
  }
  constexpr bool operator==(const Key&) const = default;
};

namespace key {
constexpr int ctrl_r = 18;
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int esc = 27;
constexpr int space = 32;
}  // namespace key

namespace scan {
constexpr int shift_tab = 15;
constexpr int alt_o = 24;
constexpr int f1 = 59;
constexpr int f2 = 60;
constexpr int f3 = 61;
constexpr int f4 = 62;
constexpr int f5 = 63;
constexpr int f6 = 64;
constexpr int f7 = 65;
constexpr int f8 = 66;
constexpr int f9 = 67;
constexpr int f10 = 68;
constexpr int home = 71;
constexpr int up = 72;
constexpr int pgup = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int pgdn = 81;
constexpr int ins = 82;
constexpr int del = 83;
constexpr int alt_1 = 120;
constexpr int alt_2 = 121;
constexpr int alt_3 = 122;
}  // namespace scan

constexpr Key ordinary_key(int code) {
  return Key{code, false};
}
constexpr Key extended_key(int scan_code) {
  return Key{scan_code, true};
}
constexpr Key character_key(char32_t code_point) {
  return Key{0, false, code_point};
}

// The keys that have a name of their own, as key scripts and the help texts write it;
// the others are named by rule (a character, "F5", "Ctrl+R", "Alt+2").
struct NamedKey {
  std::string_view name;
  Key key;
};
inline constexpr std::array<NamedKey, 17> k_named_keys = {{
    {"Enter", ordinary_key(key::enter)},
    {"Esc", ordinary_key(key::esc)},
    {"Tab", ordinary_key(key::tab)},
    {"Space", ordinary_key(key::space)},
    {"Backspace", ordinary_key(key::backspace)},
    {"Up", extended_key(scan::up)},
    {"Down", extended_key(scan::down)},
    {"Left", extended_key(scan::left)},
    {"Right", extended_key(scan::right)},
    {"Home", extended_key(scan::home)},
    {"End", extended_key(scan::end)},
    {"PgUp", extended_key(scan::pgup)},
    {"PgDn", extended_key(scan::pgdn)},
    {"Ins", extended_key(scan::ins)},
    {"Del", extended_key(scan::del)},
    {"Shift+Tab", extended_key(scan::shift_tab)},
    {"Alt+O", extended_key(scan::alt_o)},
}};

// Scan code of Alt + a letter or digit, 0 when there is none.
int alt_scan_code(char c);

}  // namespace quarrix
