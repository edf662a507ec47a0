#pragma once

#include <string>

#include "state/program_state.h"

namespace quarrix {

// What opening a map says besides the browser itself.

// Why the file at `path` is no map: its path on row 2, "*  Cannot open this file as a
// MAP:" on row 12 and under it the reason, wrapped, its path shortened in the middle when
// the rows are too few, so that the reason is never cut.
void show_open_problem(TextConsole& con, const std::string& path, const std::string& problem);

// Under the version message, in its colours: the version found and that Alt+O opens the
// map anyway; for versions 8 and 9 that they share the record layout of version 7.
void show_version_hint(TextConsole& con, const MapDocument& doc);
// Blanks the version message and its hint.
void blank_version_message(TextConsole& con);

// A map that ends before its header's counts: says so once, in a box, until a key.
void show_cut_off_notice(ProgramState& ps);
// The text of that box; empty when the map holds every object its header counts.
std::string cut_off_text(const MapDocument& doc);

}  // namespace quarrix
