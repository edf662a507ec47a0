#pragma once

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

}  // namespace quarrix
