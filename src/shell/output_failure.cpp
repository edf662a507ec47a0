#include "shell/output_failure.h"

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace quarrix {

void tell_output_failed(std::ostream& err, int error) {
  err << "quarrix: cannot write to standard output: "
      << (error != 0 ? error_reason(error) : std::string("write error")) << "\n"
      << std::flush;
}

}  // namespace quarrix
