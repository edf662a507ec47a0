#pragma once

// The search-and-replace run that the benchmarks time in-process: the search form's keys
// and a headless program on a working copy of a map, ready for them.

#include <filesystem>

#include "console/memory_backend.h"
#include "console/text_console.h"
#include "shell/shell_screens.h"
#include "state/program_state.h"

namespace quarrix::bench {

// Types All, Values All, Elements All, Objects All, Auto Replace with use Function
// "elemx+1": every field of every object is a hit.
inline const char* const k_replace_everything_keys =
    "Space Up Space \"elemx+1\" Enter Up Up Space Down Down Down "   // and Replace, function, auto
    "Down Down Down Down Down Down Down Down Down Down Down Space "  // Types All
    "F5 Space";                                                      // run, then the report's key

// The program's state without a terminal, its working copy of `map` made, sector 0 read
// and the search form's object range over every sector.
struct HeadlessRun {
  explicit HeadlessRun(const std::filesystem::path& map) {
    ps.doc.open_map(map.string());
    ps.doc.make_working_copy();
    ps.search.object_range_last = ps.object_count(ObjectType::sector) - 1;
    ps.doc.read_object(ObjectType::sector, 0, ps.object_fields);
  }
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  MemoryBackend backend;
  TextConsole console{backend, true};
  ProgramState ps{console, shell_screens()};
};

}  // namespace quarrix::bench
