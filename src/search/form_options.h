#pragma once

#include <string>

#include "state/program_state.h"

namespace quarrix {

// SPACE or ENTER (right_arrow false) or Right arrow on a form item.
void activate_item(ProgramState& ps, FormItem item, bool right_arrow);

// The numeric line editor at (row, col) with `width` digits, starting from `start`, in
// the form's colours. Returns the exit code; the value is in ps.editor.value.
EditorExit run_number_editor(ProgramState& ps, int row, int col, int width, float start);

// The free-text editor of the two use Function items: ">" at (row, 43), the text at
// column 45 in a 21-character window. Returns the exit code; the text is in
// ps.editor.edit_text.
EditorExit run_function_editor(ProgramState& ps,
                               int row,
                               const std::string& text,
                               int start_length);
// ": " and the text, shortened to 18 characters and "..." beyond 20.
void show_function_text(ProgramState& ps, int row, const std::string& text);
// A formula just accepted: its text, or in its place until the form's next key the note
// of a formula the run must rewrite at every step ("runs slower: write 2*elemx").
void show_accepted_function(ProgramState& ps, int row, const std::string& text, FormulaNames names);
// The form's next key: a note gives way to the formula's text again.
void end_formula_note(ProgramState& ps);

// Types current type only marked, Types All unmarked.
void mark_current_type_only(ProgramState& ps);

}  // namespace quarrix
