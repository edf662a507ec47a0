#include "shell/output_failure.h"

#include <errno.h>

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace quarrix {

void tell_output_failed(std::ostream& err, int error) {
  err << "quarrix: cannot write to standard output: "
      << (error != 0 ? error_reason(error) : std::string("write error")) << "\n"
      << std::flush;
}

bool written_or_told(std::ostream& out, std::ostream& err, const std::string& text) {
  // A failed write sets errno; one left from before would name a wrong cause.
  errno = 0;
  if (out << text << std::flush)
    return true;
  tell_output_failed(err, errno);
  return false;
}

}  // namespace quarrix
