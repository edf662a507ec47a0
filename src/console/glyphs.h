#pragma once

#include <string>
#include <string_view>

namespace quarrix {

// The arrows of the legends, as code page characters.
inline constexpr char k_arrow_left = 27, k_arrow_right = 26, k_arrow_up = 24, k_arrow_down = 25;

// Each arrow alone, for the legend texts of key tables.
inline constexpr std::string_view k_left_text = "\x1B", k_right_text = "\x1A", k_up_text = "\x18",
                                  k_down_text = "\x19";

inline std::string arrows_left_right() {
  return {k_arrow_left, ' ', k_arrow_right};
}
inline std::string arrows_up_down() {
  return {k_arrow_up, ' ', k_arrow_down};
}
// Both groups joined by a blank (seven characters).
inline std::string arrows_all() {
  return arrows_left_right() + ' ' + arrows_up_down();
}

}  // namespace quarrix
