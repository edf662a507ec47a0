#pragma once

#include <string>
#include <string_view>

namespace quarrix {

// The text without its leading and trailing blanks.
inline std::string trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace quarrix
