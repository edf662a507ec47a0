/*
 * Stateless fitting by byte counts: wrap_text breaks greedily, shorten_middle gives up the middle
 * for dots, and fit_message combines them, searching for the widest middle whose wrapped result
 * stays within the rows.
 */
#include "console/text_fit.h"

namespace quarrix {

namespace {
constexpr std::string_view k_ellipsis = "...";
}

std::string shorten_middle(std::string_view text, std::size_t width) {
  if (text.size() <= width)
    return std::string(text);
  // No room for dots plus text here, so only the last `width` bytes remain; width 0 gives an empty
  // string.
  if (width <= k_ellipsis.size())
    return std::string(text.substr(text.size() - width));
  const std::size_t room = width - k_ellipsis.size();
  // Width 20 leaves room 17: 5 bytes of head, 12 of tail.
  const std::size_t head = room / 3;
  const std::size_t tail = room - head;
  return std::string(text.substr(0, head)) + std::string(k_ellipsis) +
         std::string(text.substr(text.size() - tail));
}

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0)
    return lines;
  while (text.size() > width) {
    // Index `width` itself is searched too: "abcde fgh" at width 5 breaks at 5, filling the line.
    std::size_t cut = text.rfind(' ', width);
    // A break at a leading blank would add an empty line, so the text is cut hard instead.
    if (cut == std::string_view::npos || cut == 0) {
      lines.emplace_back(text.substr(0, width));
      text.remove_prefix(width);
      continue;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  // Empty input still gives one empty line.
  if (!text.empty() || lines.empty())
    lines.emplace_back(text);
  return lines;
}

std::vector<std::string> fit_message(std::string_view before,
                                     std::string_view middle,
                                     std::string_view after,
                                     std::size_t width,
                                     std::size_t rows) {
  const auto lines_with = [&](std::size_t middle_width) {
    return wrap_text(
        std::string(before) + shorten_middle(middle, middle_width) + std::string(after), width);
  };
  std::vector<std::string> lines = lines_with(middle.size());
  if (lines.size() <= rows)
    return lines;
  // The longest shortened middle that fits.
  std::size_t low = 0;
  std::size_t high = middle.size();
  while (low < high) {
    // Rounded up so that low = mid always advances: with 4 and 5, rounding down would repeat 4
    // forever.
    const std::size_t mid = (low + high + 1) / 2;
    if (lines_with(mid).size() <= rows)
      low = mid;
    else
      high = mid - 1;
  }
  lines = lines_with(low);
  if (lines.size() > rows)
    lines.resize(rows);
  return lines;
}

}  // namespace quarrix
