#include "console/host_text.h"

#include <climits>
#include <cwchar>

#include "console/cp437.h"

namespace quarrix {

namespace {

// The length of the character at the start of `text` and its code point; length 0 when
// the bytes cannot be decoded there.
std::size_t decode_one(std::string_view text, char32_t& code_point) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t n = std::mbrtowc(&wc, text.data(), text.size(), &state);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2))
    return 0;
  code_point = static_cast<char32_t>(wc);
  return n == 0 ? 1 : n;  // a NUL byte is one character
}

char glyph_of_code_point(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F)
    return static_cast<char>(code_point);
  // Control characters have no glyph of their own in a name: code page 437 shows its
  // pictures at their codes.
  if (code_point < 0x20 || code_point == 0x7F)
    return k_replacement_mark;
  const int byte = unicode_to_cp437(code_point);
  return byte < 0 ? k_replacement_mark : static_cast<char>(byte);
}

}  // namespace

std::vector<std::string> host_characters(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    char32_t cp = 0;
    std::size_t n = decode_one(text, cp);
    if (n == 0)
      n = 1;
    out.emplace_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return out;
}

char host_glyph(std::string_view character) {
  char32_t cp = 0;
  if (character.empty() || decode_one(character, cp) != character.size())
    return k_replacement_mark;
  return glyph_of_code_point(cp);
}

std::string host_text_to_cp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    const std::size_t n = decode_one(text, cp);
    out += n == 0 ? k_replacement_mark : glyph_of_code_point(cp);
    text.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

namespace {

std::string host_bytes_of_code_point(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
    return {};
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(cp), &state);
  if (n == static_cast<std::size_t>(-1))
    return {};
  return std::string(buffer, n);
}

}  // namespace

std::string host_bytes_of_cp437(std::uint8_t byte) {
  return host_bytes_of_code_point(byte < 0x80 ? byte : cp437_to_unicode(byte));
}

std::string host_bytes_of_key(const Key& k) {
  if (k.extended)
    return {};
  if (k.character != 0)
    return host_bytes_of_code_point(k.character);
  return k.code > 0 && k.code < 256 ? host_bytes_of_cp437(static_cast<std::uint8_t>(k.code))
                                    : std::string();
}

}  // namespace quarrix
