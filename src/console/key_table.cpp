/*
 * Writes keys as help texts show them, joins the keys of a line, and wraps text to a width. A
 * key's name is looked up in the table of names first and built by rule only when it has none
 * there. The screen form differs from the plain one in its arrows and its spacing, and falls back
 * on the plain name for other keys.
 */
#include "console/key_table.h"

#include <algorithm>

#include "console/glyphs.h"

namespace quarrix {

namespace {

// The key's own name, "" for a key named by rule.
std::string_view own_name(const Key& k) {
  for (const auto& [name, key] : k_named_keys)
    if (key == k)
      return name;
  return {};
}

std::string extended_name(int scan_code) {
  if (const std::string_view name = own_name(extended_key(scan_code)); !name.empty())
    return std::string(name);
  // Appended, not "F" + text: GCC 12 -O3 sees that as an overlap.
  std::string out;
  // The number is the distance from the first code of the run plus one: scan::f1 + 4 gives "F5".
  if (scan_code >= scan::f1 && scan_code <= scan::f10)
    out.append("F").append(std::to_string(scan_code - scan::f1 + 1));
  else if (scan_code >= scan::alt_1 && scan_code < scan::alt_1 + 9)
    out.append("Alt+").append(std::to_string(scan_code - scan::alt_1 + 1));
  else
    out.append("key ").append(std::to_string(scan_code));
  return out;
}

std::string ordinary_name(int code) {
  // Looked up before the Ctrl rule, or a named control code would read as Ctrl and a letter. Code
  // 18 without a name gives "Ctrl+R".
  if (const std::string_view name = own_name(ordinary_key(code)); !name.empty())
    return std::string(name);
  if (code >= 1 && code <= 26)
    return std::string("Ctrl+") + static_cast<char>('A' + code - 1);
  return std::string(1, static_cast<char>(code));
}

bool is_arrow(const KeyMatch& k) {
  const Key e = k.example();
  return e.is_ext(scan::up) || e.is_ext(scan::down) || e.is_ext(scan::left) ||
         e.is_ext(scan::right);
}

}  // namespace

std::string key_text_name(const KeyMatch& key) {
  // Tested first because the example of a digits match is '0', which would name one digit only.
  if (key.is_digits())
    return "0-9";
  const Key e = key.example();
  return e.extended ? extended_name(e.code) : ordinary_name(e.code);
}

std::string key_screen_name(const KeyMatch& key) {
  const Key e = key.example();
  if (e.is_ext(scan::up))
    return std::string(k_up_text);
  if (e.is_ext(scan::down))
    return std::string(k_down_text);
  if (e.is_ext(scan::left))
    return std::string(k_left_text);
  if (e.is_ext(scan::right))
    return std::string(k_right_text);
  return key_text_name(key);
}

std::string screen_key_names(const KeyLine& line) {
  std::string out;
  std::size_t last = 0;
  for (const KeyMatch& k : line.keys) {
    const std::string name = key_screen_name(k);
    // `last` is the length of the name before: one blank needs both neighbours to be single
    // characters, so "+" and "PgUp" stand two apart.
    if (!out.empty())
      out += last == 1 && name.size() == 1 ? " " : "  ";
    out += name;
    last = name.size();
  }
  return out;
}

std::string text_key_names(const KeyLine& line) {
  if (line.keys.size() == 4 && std::all_of(line.keys.begin(), line.keys.end(), is_arrow))
    return "arrows";
  std::string out;
  for (const KeyMatch& k : line.keys) {
    if (!out.empty())
      out += ' ';
    out += key_text_name(k);
  }
  return out;
}

std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view word = text.substr(i, end - i);
    // The 1 is the joining blank: at width 5, "ab" and "cd" fit exactly. A word longer than the
    // width gets a line of its own, uncut.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty())
      line += ' ';
    line += word;
    i = end + 1;
  }
  // Empty text still gives one empty line.
  if (!line.empty() || lines.empty())
    lines.push_back(line);
  return lines;
}

}  // namespace quarrix
