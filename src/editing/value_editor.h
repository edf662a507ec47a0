#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/key_table.h"

#include "state/program_state.h"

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

// The keys of the value editor's decimal or binary editing, a line per description.
std::vector<KeyLine> value_editor_key_lines(bool binary);

enum class EditOutcome { back_to_browser, start_search };

// Enter in the browser (EditContext::browser): edits field current_field of the object on
// screen. A commit, changed or not, shows the object again; start_search is F5.
EditOutcome edit_field(ProgramState& ps);

// The search's hit step on field current_field of the object on screen, starting from
// the proposed value. It sets EditContext::search itself for its duration (and puts the
// old context back afterwards); the caller sets edit_mode: prompt, or automatic to commit
// at once (one read without waiting catches a typed-ahead P, which switches edit_mode for
// the rest of
// the run). Counts the outcome in ps.run (changed, same, out of range, skipped; Esc
// counts nothing) and leaves the key it read last in ps.last_key (Key{} when none).
// The object is not drawn again.
void edit_field_for_hit(ProgramState& ps, std::int64_t proposed_value);

// edit_field_for_hit for an automatic hit that changes the field to a value in its range
// with nothing typed ahead to read (the plain hit of an automatic run): true, with the
// field committed, counted and the prompt rows blanked as edit_field_for_hit leaves them.
// Any other hit: false, with nothing done. What the hit's drawing left of the colours and
// the cursor is not read: the change sets its own before anything reads them.
bool commit_plain_automatic_hit(ProgramState& ps, std::int64_t proposed_value);

}  // namespace quarrix
