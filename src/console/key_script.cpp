/*
 * Turns the text of a key script into a queue of keys, each marked as typed ahead or not. The
 * parser cuts the text into tokens: a quoted one becomes one ordinary key per byte, the others go
 * whole through the name lookup, whose nullopt becomes a KeyScriptError. A throw discards the keys
 * read so far.
 */
#include "console/key_script.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "console/cp437.h"

namespace quarrix {

std::optional<Key> key_from_name(std::string_view name) {
  // Names in the table win over the rules below.
  for (const auto& [n, k] : k_named_keys)
    if (n == name)
      return k;
  // A printable character stands for itself, so "!P" is a P typed ahead.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127)
    return ordinary_key(static_cast<unsigned char>(name[0]));
  // A lone "F" was already taken as a letter. Here "F10" gives n = 10 and passes, while "F0" and
  // "F11" give nullopt.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10)
      return extended_key(scan::f1 + n - 1);
    return std::nullopt;
  }
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+" &&
      std::isalpha(static_cast<unsigned char>(name[5])))
    return ordinary_key(std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1);
  // "U+" and four to six hex digits: the character of that code point, typed.
  if (name.size() >= 6 && name.size() <= 8 && name.substr(0, 2) == "U+") {
    const std::string_view digits = name.substr(2);
    std::uint32_t cp = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, 16);
    // from_chars stops at the first character that is no hex digit, so the check of end refuses
    // "U+00G1". Control codes and surrogates are refused too.
    if (error != std::errc{} || end != digits.data() + digits.size() || cp < 0x20 ||
        (cp >= 0x7F && cp < 0xA0) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return std::nullopt;
    const int byte = unicode_to_cp437(cp);
    return byte > 0 ? ordinary_key(byte) : character_key(cp);
  }
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") {
    const int sc = alt_scan_code(name[4]);
    if (sc != 0)
      return extended_key(sc);
  }
  return std::nullopt;
}

std::deque<ScriptKey> parse_key_script(std::string_view text) {
  std::deque<ScriptKey> out;
  std::size_t i = 0;
  const auto n = text.size();
  while (i < n) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // Only at the start of a token: the key "#" itself is written in quotes, or as "!#" when typed
    // ahead.
    if (c == '#') {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    bool ahead = false;
    // A "!" standing alone is the key "!" itself.
    const bool lone = i + 1 == n || std::isspace(static_cast<unsigned char>(text[i + 1]));
    if (c == '!' && !lone) {
      ahead = true;
      ++i;
    }
    if (i < n && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char ch = text[i++];
        if (ch == '"') {
          closed = true;
          break;
        }
        // The character after a backslash is taken as it is, so \" does not close the text.
        if (ch == '\\' && i < n)
          ch = text[i++];
        out.push_back({ordinary_key(static_cast<unsigned char>(ch)), ahead});
      }
      if (!closed)
        throw KeyScriptError("unterminated quoted text in key script");
      // No blank is needed after the closing quote: "ab"Enter gives a, b and Enter.
      continue;
    }
    const std::size_t start = i;
    while (i < n && !std::isspace(static_cast<unsigned char>(text[i])))
      ++i;
    const auto name = text.substr(start, i - start);
    const auto k = key_from_name(name);
    if (!k)
      throw KeyScriptError("unknown key name in key script: " + std::string(name));
    out.push_back({*k, ahead});
  }
  return out;
}

}  // namespace quarrix
