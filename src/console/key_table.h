#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/key_codes.h"

namespace quarrix {

// A screen's keys as a table: one row per key, in the order of the screen's F2 legend.
// The legend is built from the rows, so keys and legend cannot drift apart.
//
// Adding a key to a screen is adding a row: its key, its legend text ("" when the legend
// does not name it) and a handler that does the key's work and says what the screen's
// loop does next. Rows are tried in order; the first whose key matches is taken.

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

template <class Screen>
struct KeyRow {
  KeyMatch key;
  std::string_view legend;  // "" when the legend does not name the key
  KeyNext (*handler)(Screen& screen, const Key& k);
  LegendJoin join = LegendJoin::new_group;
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

}  // namespace quarrix
