#pragma once

#include <optional>
#include <vector>

#include "console/key_table.h"
#include "state/program_state.h"

namespace quarrix {

// G on a lotag or hitag field: a box over the browser, in the form of the check list,
// listing every other object that holds the same value in a tag (those the game links
// through it as a channel first), with the lowest free channel in its head. Returns the
// chosen object's place (its tag field that holds the value) after Enter, nothing after
// Esc or when there is no partner; the box is gone either way.
std::optional<BrowserPlace> show_tag_partners(ProgramState& ps);

// The box's keys, a line per description.
std::vector<KeyLine> tag_partner_key_lines();

}  // namespace quarrix
