#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"

namespace quarrix {

// A screen's keys as a table: one row per key, in the order of the screen's F2 legend.
// The legend is built from the rows, so keys and legend cannot drift apart.
//
// Adding a key to a screen is adding a row: its key, its legend text ("" when the legend
// does not name it), a one-line description, and a handler that does the key's work and
// says what the screen's loop does next. Rows are tried in order; the first whose key
// matches is taken. The descriptions make F1's "More keys" page, --help's list of the
// browser's keys, and the lists the manual must hold (tests/package/help_and_manual_test.cpp).

// What the screen's loop does after a key's handler.
enum class KeyNext {
  stay,    // wait for the next key as things are
  redraw,  // draw what the loop draws before each wait (a highlight, a prompt), then wait
  leave,   // the screen ends
};

// The keys a row takes.
class KeyMatch {
 public:
  // Exactly this character.
  static constexpr KeyMatch ordinary(int code) { return {Kind::ordinary, code}; }
  // This letter, in either case.
  static constexpr KeyMatch letter(char lower) { return {Kind::letter, lower}; }
  // An extended key (function keys, arrows, Alt+...): scan:: codes.
  static constexpr KeyMatch extended(int scan_code) { return {Kind::extended, scan_code}; }
  // Any of the digits 0 to 9.
  static constexpr KeyMatch digits() { return {Kind::digits, 0}; }
  // No key: a legend text only (a key the legend names but the screen leaves alone).
  static constexpr KeyMatch none() { return {Kind::none, 0}; }

  constexpr bool is_none() const { return kind_ == Kind::none; }
  constexpr bool is_digits() const { return kind_ == Kind::digits; }
  // The key it takes (a letter in upper case); for digits, '0'.
  constexpr Key example() const {
    switch (kind_) {
      case Kind::letter:
        return ordinary_key(code_ - 'a' + 'A');
      case Kind::extended:
        return extended_key(code_);
      case Kind::digits:
        return ordinary_key('0');
      case Kind::ordinary:
      case Kind::none:
        break;
    }
    return ordinary_key(code_);
  }

  constexpr bool matches(const Key& k) const {
    switch (kind_) {
      case Kind::ordinary:
        return k.is(code_);
      case Kind::letter:
        return k.is_letter(static_cast<char>(code_));
      case Kind::extended:
        return k.is_ext(code_);
      case Kind::digits:
        return !k.extended && k.code >= '0' && k.code <= '9';
      case Kind::none:
        return false;
    }
    return false;
  }

 private:
  enum class Kind { ordinary, letter, extended, digits, none };
  constexpr KeyMatch(Kind kind, int code) : kind_(kind), code_(code) {}
  Kind kind_;
  int code_;
};

// How a row's legend text follows the text before it: after two blanks (a new group),
// or after one (the same group, as "F1 F2 F3").
enum class LegendJoin { new_group, same_group };

// Whether the first screens had the key, or it came later: F1's "More keys" page lists
// the keys that came later.
enum class KeyOrigin { first_screens, added };

template <class Screen>
struct KeyRow {
  KeyMatch key;
  std::string_view legend;  // "" when the legend does not name the key
  // What the key does, in one line, as the help texts say it. Rows of one screen with
  // the same description are listed as one line ("+ PgUp  next object").
  std::string_view description;
  KeyNext (*handler)(Screen& screen, const Key& k);
  LegendJoin join = LegendJoin::new_group;
  KeyOrigin origin = KeyOrigin::first_screens;
};

// One line of a list of keys: the keys that share a description.
struct KeyLine {
  std::vector<KeyMatch> keys;
  std::string_view description;
  KeyOrigin origin = KeyOrigin::first_screens;
};

// The first row that takes `k`, or null.
template <class Screen>
const KeyRow<Screen>* find_key_row(std::span<const KeyRow<Screen>> table, const Key& k) {
  for (const KeyRow<Screen>& row : table)
    if (row.key.matches(k))
      return &row;
  return nullptr;
}

// The F2 legend of a table: the rows' texts in order.
template <class Screen>
std::string key_legend(std::span<const KeyRow<Screen>> table) {
  std::string text;
  for (const KeyRow<Screen>& row : table) {
    if (row.legend.empty())
      continue;
    if (!text.empty())
      text += row.join == LegendJoin::same_group ? " " : "  ";
    text += row.legend;
  }
  return text;
}

// The lines of a table, in the order of their first rows; rows of no key are left out.
template <class Screen>
std::vector<KeyLine> key_lines(std::span<const KeyRow<Screen>> table) {
  std::vector<KeyLine> lines;
  for (const KeyRow<Screen>& row : table) {
    if (row.key.is_none())
      continue;
    auto same = lines.begin();
    while (same != lines.end() && same->description != row.description)
      ++same;
    if (same == lines.end() || row.description.empty())
      lines.push_back({{row.key}, row.description, row.origin});
    else
      same->keys.push_back(row.key);
  }
  return lines;
}

// A key's name as a help text on the screen writes it: "F4", "Ctrl+R", "PgUp", the
// arrows as their code page characters.
std::string key_screen_name(const KeyMatch& key);
// The same in plain text: the arrows are "Up", "Down", "Left", "Right".
std::string key_text_name(const KeyMatch& key);
// A line's keys as the screen writes them: one blank between single characters, two
// between names ("\x18 \x19", "Tab  PgDn").
std::string screen_key_names(const KeyLine& line);
// The same in plain text, one blank apart ("+ PgUp"); the four arrows together are
// "arrows".
std::string text_key_names(const KeyLine& line);
// `text` cut at blanks into lines of at most `width` characters.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

}  // namespace quarrix
