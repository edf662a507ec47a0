#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "evaluator/evaluator.h"

namespace quarrix {

namespace {

// One piece of a formula that a product can be made of: a number, or a word that stands
// for a number. `value` is set for the special values and rnd, whose digits the
// translation writes into the text.
struct Piece {
  std::size_t at = 0;
  std::size_t size = 0;
  bool value = false;
};

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

bool is_letter(char c) {
  return c >= 'a' && c <= 'z';
}

// The special name, rnd or pi at `at`; a piece of size 0 when there is none.
Piece name_at(std::string_view text, std::size_t at, FormulaNames names) {
  constexpr std::array<std::string_view, 7> k_words = {"tfound#", "found#", "object#", "select#",
                                                       "elemx",   "rnd",    "pi"};
  const std::string_view rest = text.substr(at);
  if (names == FormulaNames::replacement && rest.starts_with("elem(")) {
    const std::size_t close = rest.find(')');
    return close == std::string_view::npos ? Piece{} : Piece{at, close + 1, true};
  }
  for (const std::string_view word : k_words) {
    if (names == FormulaNames::counters && word == "elemx")
      continue;
    if (rest.starts_with(word))
      return {at, word.size(), word != "pi"};
  }
  return {};
}

}  // namespace

std::string joined_name_product(std::string_view formula, FormulaNames names) {
  std::string text(formula);
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool have_previous = false;
  Piece previous;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {  // blanks go before the digits are read: they join too
      ++i;
      continue;
    }
    Piece piece = name_at(text, i, names);
    if (piece.size == 0 && is_number_char(text[i])) {
      piece.at = i;
      while (i + piece.size < text.size() && is_number_char(text[i + piece.size]))
        ++piece.size;
    }
    if (piece.size == 0) {
      // Another word (a function's name such as log2, an operator such as mod) or a
      // sign: nothing joins across it.
      ++i;
      while (is_letter(text[i - 1]) && i < text.size() &&
             (is_letter(text[i]) || is_number_char(text[i])))
        ++i;
      have_previous = false;
      continue;
    }
    if (have_previous && (previous.value || piece.value))
      return text.substr(previous.at, previous.size) + "*" + text.substr(piece.at, piece.size);
    previous = piece;
    have_previous = true;
    i = piece.at + piece.size;
  }
  return "";
}

}  // namespace quarrix
