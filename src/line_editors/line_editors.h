#pragma once

#include <optional>

#include "console/key_codes.h"
#include "console/text_console.h"
#include "line_editors/editor_variables.h"

namespace quarrix {

// How one call of the text editor behaves beyond the editor variables.
struct TextEditing {
  // In a path Q is a letter like any other (a file name may hold one); elsewhere it quits.
  bool q_is_letter = false;
  // A key already read, acted on before the editor waits for the next one.
  std::optional<Key> first_key;
  // The text is a path in the host's own encoding: shown as the locale decodes it and
  // edited by whole characters, any character the locale can write accepted.
  bool host_text = false;
};

// The one-line editors; the caller fills the variables before a call and reads the
// result after it (`exit_code`; the bit pattern editor also leaves bit_cursor -1 after
// Esc).
void edit_number(TextConsole& con, EditorVariables& e);
void edit_bit_pattern(TextConsole& con, EditorVariables& e);
void edit_text(TextConsole& con, EditorVariables& e, const TextEditing& how = {});

}  // namespace quarrix
