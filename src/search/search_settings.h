#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quarrix {

// What the search form builds and the run reads. Lives as long as the program.
struct SearchSettings {
  // Members of the object selection that the browser also sets (on opening a map and
  // on each change of type).
  int object_range_first = 0;
  int object_range_last = 0;
};

// The state of one search run. The counters are wide so that no count wraps.
struct SearchRun {
  std::int64_t found_count = 0;
  std::int64_t changed_count = 0;
  std::int64_t skipped_count = 0;
  std::int64_t out_of_range_count = 0;
  std::int64_t same_count = 0;
  std::int64_t select_counter = 0;
};

}  // namespace quarrix
