#pragma once

namespace quarrix {

// Thrown only by `quit_program` once it has asked to save and deleted the working copy;
// caught once, in `run_program`.
struct ProgramQuit {};

}  // namespace quarrix
