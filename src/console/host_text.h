#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"

namespace quarrix {

// Texts in the host's own encoding (file names and paths, byte for byte as the system
// gives them) meet the code page 437 screen here: they are decoded by the character set
// of the locale (LC_CTYPE).

// The glyph shown for bytes that cannot be decoded, or for a character the screen has no
// glyph for.
constexpr char k_replacement_mark = '?';

// The characters of a host text, each as its own bytes; a byte that cannot be decoded is
// a character of its own. Joined again they are the text.
std::vector<std::string> host_characters(std::string_view text);
// The code page 437 glyph of one character of `host_characters`.
char host_glyph(std::string_view character);
// The text as the screen shows it: one code page 437 byte per character.
std::string host_text_to_cp437(std::string_view text);
// The host bytes of the character a code page 437 key stands for; empty when the
// locale's character set cannot hold it.
std::string host_bytes_of_cp437(std::uint8_t byte);
// The host bytes of the character a key types, a code page 437 key or a character the
// code page has no byte for; empty for control and extended keys, and when the locale's
// character set cannot hold it.
std::string host_bytes_of_key(const Key& k);

}  // namespace quarrix
