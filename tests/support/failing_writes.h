#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "document/map_document.h"

namespace quarrix {

// Every later write of the working copy fails: the same file, open for reading only,
// takes the working copy's descriptor. Anything held back is written first. False when
// that could not be arranged.
inline bool make_working_copy_writes_fail(MapDocument& doc) {
  const int read_only = ::open(doc.working_copy_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (read_only < 0)
    return false;
  const bool moved = ::dup2(read_only, doc.working_copy().fd()) >= 0;
  ::close(read_only);
  return moved;
}

}  // namespace quarrix
