#pragma once

#include <string>

namespace quarrix {

// The don't-care position of a bit pattern.
inline constexpr char k_dont_care = static_cast<char>(249);

// How a line editor was left. Space ends the number editor only; quit is Q where Q is no
// letter of the text, and the caller then quits at once.
enum class EditorExit { enter = 0, esc = 1, space = 2, quit = 3 };

// The shared variables of the line editors: the caller fills them before a call and
// reads the result after it.
struct EditorVariables {
  int row = 1;
  int column = 1;
  float value = 0.0f;  // number editor: in and out
  int width = 0;       // number: digits; text: visible window
  EditorExit exit_code = EditorExit::enter;
  std::string bit_pattern;  // 16 characters
  int field_foreground = 15;
  int field_background = 3;
  int three_state = 0;  // 1: a position may be don't-care (character 249)
  int bit_cursor = 0;   // 0 rightmost .. 15 leftmost; -1 after Esc
  std::string edit_text;
  int text_cursor = 0;  // 1 .. length + 1; 0 at entry puts it at the end
  int first_visible = 1;
};

}  // namespace quarrix
