#include "console/key_codes.h"

#include <cctype>
#include <string_view>

namespace quarrix {

int alt_scan_code(char c) {
  // PC keyboard rows: the scan code of Alt+letter is the letter key's own scan code.
  static constexpr std::string_view row1 = "qwertyuiop";  // 16..25
  static constexpr std::string_view row2 = "asdfghjkl";   // 30..38
  static constexpr std::string_view row3 = "zxcvbnm";     // 44..50
  const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto p = row1.find(l); p != std::string_view::npos)
    return 16 + static_cast<int>(p);
  if (auto p = row2.find(l); p != std::string_view::npos)
    return 30 + static_cast<int>(p);
  if (auto p = row3.find(l); p != std::string_view::npos)
    return 44 + static_cast<int>(p);
  if (l >= '1' && l <= '9')
    return 120 + (l - '1');
  if (l == '0')
    return 129;
  return 0;
}

}  // namespace quarrix
