#pragma once

#include <cstddef>

namespace quarrix {

// Asks the system to give the whole pages of [start, start + bytes) their memory now, in
// one call, instead of a fault at the first write to each: for memory that is about to be
// written through from one end to the other. Pages the range covers only in part are
// left as they are; where the system cannot do it, nothing happens and the pages come
// at their first write, as they would have.
void ready_pages_for_writing(void* start, std::size_t bytes);

}  // namespace quarrix
