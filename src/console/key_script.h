#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/text_console.h"

namespace quarrix {

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a key script: blank-separated tokens, "#" to end of line a comment, a token in
// double quotes types its characters (\" and \\ inside), any other token a key name,
// "!" in front marking a key typed ahead. Throws KeyScriptError on an unknown name.
std::deque<ScriptKey> parse_key_script(std::string_view text);

// The key a key name stands for ("Enter", "F5", "Alt+2", a printable character such as
// "P"); nullopt if unknown.
std::optional<Key> key_from_name(std::string_view name);

}  // namespace quarrix
