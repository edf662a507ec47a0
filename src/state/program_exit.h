#pragma once

namespace quarrix {

// The ways out of the screens. Each is thrown where it starts, once its work is done, and
// caught once, in `run_program`.

// Q: the save question has been asked and the working copy is gone (`quit_program`).
struct ProgramQuit {};

// The fatal end: its message is on the screen and the working copy is gone, without the
// save question (`fatal_error`, `end_after_failed_write`).
struct ProgramFatal {};

// The open map is left: the save question has been asked and every file of the map is
// closed (`leave_map`); the next map is chosen.
struct MapLeft {};

}  // namespace quarrix
