// Key events as the terminal library hands them, with their timing, through the key
// decoder: every event is consumed, every key is one of the program's table or a
// character that code page 437 lacks, and once nothing more arrives no sequence stays
// pending.
//
// Input: one flag byte (bit 0: the terminal sends UTF-8), then two bytes per event. The
// first holds the kind in its low two bits (0, 1: the byte that follows; 2: a KEY_ code,
// KEY_MIN + the byte that follows; 3: ERR) and the milliseconds since the event before in
// the other six (63 stands for five seconds).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/key_script.h"
#include "fuzz_support.h"

using namespace quarrix;

namespace {

// The extended keys of the program's table, as the key scripts name them.
const std::set<int>& known_extended_codes() {
  static const std::set<int> codes = [] {
    std::set<int> out;
    std::vector<std::string> names = {"Up",  "Down", "Left", "Right", "Home",
                                      "End", "PgUp", "PgDn", "Ins",   "Del"};
    names.push_back("Shift+Tab");
    for (int n = 1; n <= 10; ++n)
      names.push_back("F" + std::to_string(n));
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789"))
      names.push_back(std::string("Alt+") + c);
    for (const auto& name : names)
      if (const auto k = key_from_name(name); k && k->extended)
        out.insert(k->code);
    return out;
  }();
  return codes;
}

// A character key is a character of Unicode that code page 437 has no byte for.
bool is_valid_character(char32_t c) {
  return c >= 0xA0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) && unicode_to_cp437(c) < 0;
}

bool is_valid_key(const Key& k) {
  if (k.character != 0)
    return !k.extended && k.code == 0 && is_valid_character(k.character);
  if (!k.extended)
    return k.code >= 1 && k.code <= 255;
  return known_extended_codes().contains(k.code);
}

std::string describe(const Key& k) {
  if (k.character != 0)
    return "character U+" + std::to_string(static_cast<std::uint32_t>(k.character)) + " code " +
           std::to_string(k.code);
  return (k.extended ? "extended " : "ordinary ") + std::to_string(k.code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const bool utf8 = (data[0] & 1) != 0;
  std::vector<KeyEvent> events;
  KeyTime now{0};
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const int kind = data[i] & 3;
    const int gap = data[i] >> 2;
    now += gap == 63 ? KeyTime{5000} : KeyTime{gap};
    const int value = data[i + 1];
    const int code = kind < 2 ? value : kind == 2 ? KEY_MIN + value : ERR;
    events.push_back({code, now});
  }

  KeyDecoder decoder(utf8);
  std::vector<Key> keys;
  const auto take_keys = [&] {
    while (const auto k = decoder.next()) {
      fuzz::check(is_valid_key(*k), "a key outside the table: " + describe(*k));
      keys.push_back(*k);
    }
    fuzz::check(!decoder.has_key(), "has_key after next() ran dry");
  };
  for (const KeyEvent& e : events) {
    decoder.feed(e.code, e.at);
    take_keys();
    const int wait = decoder.wait_ms(e.at);
    fuzz::check(decoder.pending() ? wait >= 0 && wait <= k_key_sequence_delay.count() : wait == -1,
                "wait_ms " + std::to_string(wait) + " does not match pending()");
  }
  fuzz::check(decode_key_events(events, utf8) == keys,
              "decode_key_events differs from feeding the decoder");

  const int wait = decoder.wait_ms(now);
  decoder.expire(now + KeyTime{wait < 0 ? 0 : wait});
  take_keys();
  fuzz::check(!decoder.pending(), "a sequence still pending after its wait");
  fuzz::check(decoder.wait_ms(now + KeyTime{1000}) == -1, "wait_ms not -1 when nothing pends");
  fuzz::check(keys.size() <= events.size(), std::to_string(keys.size()) + " keys from " +
                                                std::to_string(events.size()) + " events");
  return 0;
}
