#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quarrix {

// Pieces appended in order, for texts made of several parts (GCC 12 -O3 warns of an
// overlapping copy for a literal put in front of a temporary string).
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts)
    out += p;
  return out;
}

// A count and its thing, the thing in the plural unless there is one: "1 error", "3 walls".
inline std::string plural(std::int64_t n, std::string_view one) {
  return joined({std::to_string(n), " ", one, n == 1 ? "" : "s"});
}

}  // namespace quarrix
