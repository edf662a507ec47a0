#pragma once

#include <cstdint>
#include <string>

#include "shell/program_state.h"

namespace quarrix {

struct FieldRange {
  std::int64_t lowest;
  std::int64_t highest;
};
// Unsigned 0 .. 256^w - 1; signed -256^w / 2 .. 256^w / 2 - 1.
FieldRange field_range(int width, bool is_signed);

// Sixteen binary digits of v (of 65536 + v when negative), or sixteen asterisks when
// |v| > 65535.
std::string bit_text(std::int64_t v);
// Sixteen characters read as an unsigned binary number, the last being bit 0.
std::int64_t value_of_bit_text(const std::string& text);

enum class EditOutcome { back_to_browser, start_search };

// Enter in the browser: edits field current_field of the object on screen.
EditOutcome edit_field(ProgramState& ps);

// The search's hit step: edit_context 2, edit_mode 1 (prompt) or 2 (commit at once),
// starting from the proposed value. Counts the outcome in ps.run and leaves the key it
// read last in ps.last_key.
void edit_field_for_hit(ProgramState& ps, std::int64_t proposed_value);

}  // namespace quarrix
