#pragma once

#include <string>

#include "search_fixture.h"

namespace quarrix {

// Key sequences that set one option on the search form, starting and ending on item 1.
inline std::string ups(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += "Up ";
  return out;
}

// and Replace, use Function with the formula, Auto Replace.
inline std::string replace_function_auto(const std::string& formula) {
  return "Space Up Space \"" + formula + "\" Enter Up Up Space Down Down Down ";
}
// and Replace, with Value.
inline std::string replace_value(const std::string& value) {
  return "Space Up Up Space Del \"" + value + "\" Enter Down Down ";
}
inline std::string replace_value_auto(const std::string& value) {
  return "Space Up Up Space Del \"" + value + "\" Enter Up Space Down Down Down ";
}
// Elements Specific with the browser's current field alone (nothing selected before).
inline std::string only_current_field() {
  return downs(6) + "Space Space Enter " + ups(6);
}
inline std::string objects_range(const std::string& first, const std::string& last) {
  return downs(8) + "Space Del \"" + first + "\" Enter Del \"" + last + "\" Enter " + ups(8);
}
inline std::string objects_function(const std::string& formula) {
  return downs(10) + "Space \"" + formula + "\" Enter " + ups(10);
}
// Values One; a negative value is typed as its digits and "-".
inline std::string values_one(const std::string& typed) {
  return "Down Down Space Del \"" + typed + "\" Enter Up Up ";
}

}  // namespace quarrix
