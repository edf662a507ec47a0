/*
 * Matches names against masks in one loop that remembers just the latest star, so a mismatch
 * returns there instead of recursing.
 */
#include "file_dialog/wildcard.h"

#include <cstddef>

namespace quarrix {

namespace {

char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool glob_match(std::string_view mask, std::string_view name) {
  std::size_t m = 0, n = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() && (mask[m] == '?' || fold(mask[m]) == fold(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      // The latest star takes one more character and matching restarts behind it: "*AB" on "AAB"
      // fails at n = 1, then succeeds from there.
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*')
    ++m;
  return m == mask.size();
}

}  // namespace

bool wildcard_match(std::string_view mask, std::string_view name) {
  if (glob_match(mask, name))
    return true;
  // The length test comes first because size() - 2 would wrap round on a shorter mask.
  return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
         glob_match(mask.substr(0, mask.size() - 2), name);
}

bool has_wildcards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

}  // namespace quarrix
