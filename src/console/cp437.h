#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarrix {

// Code page 437 byte to Unicode code point (the full graphic table: 0 is blank,
// 1..31 and 127 are the PC glyphs, not control codes).
char32_t cp437_to_unicode(std::uint8_t byte);
// Unicode code point back to its code page 437 byte; -1 when it has none.
int unicode_to_cp437(char32_t code_point);

void append_utf8(std::string& out, char32_t code_point);
// A code page 437 text as UTF-8.
std::string cp437_to_utf8(std::string_view cp437);
// UTF-8 text to code page 437 ('?' for characters without a byte).
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace quarrix
