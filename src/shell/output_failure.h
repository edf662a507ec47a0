#pragma once

#include <iosfwd>
#include <string>

namespace quarrix {

// How each command-line mode says that its result could not be written to standard
// output: "quarrix: cannot write to standard output: REASON" on `err`, flushed. `error`
// is the errno the failed write left, 0 for none ("write error").
void tell_output_failed(std::ostream& err, int error);

// Writes a mode's whole result to `out` and flushes it; false, after telling so on
// `err`, when `out` could not take it.
bool written_or_told(std::ostream& out, std::ostream& err, const std::string& text);

}  // namespace quarrix
