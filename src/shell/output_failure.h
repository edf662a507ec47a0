#pragma once

#include <iosfwd>

namespace quarrix {

// How each command-line mode says that its result could not be written to standard
// output: "quarrix: cannot write to standard output: REASON" on `err`, flushed. `error`
// is the errno the failed write left, 0 for none ("write error").
void tell_output_failed(std::ostream& err, int error);

}  // namespace quarrix
