#pragma once

#include <optional>

#include "shell/program_state.h"

namespace quarrix {

// How one call of the text editor behaves beyond the editor variables.
struct TextEditing {
  // In a path Q is a letter like any other (a file name may hold one); elsewhere it quits.
  bool q_is_letter = false;
  // A key already read, acted on before the editor waits for the next one.
  std::optional<Key> first_key;
};

// The one-line editors; they read and write ps.editor.
void edit_number(ProgramState& ps);
void edit_bit_pattern(ProgramState& ps);
void edit_text(ProgramState& ps, const TextEditing& how = {});

}  // namespace quarrix
