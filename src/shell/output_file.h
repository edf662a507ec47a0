#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarrix {

// Writes a whole new file under `target` by the save's rules: made beside it under a
// passing name, flushed, then put in its place in one step, so that `target` is never
// half-made; a link is followed to the file it leads to; an existing file keeps its
// permission bits (and owner where the system allows). Without `replace`, a file that
// exists by then is left alone. Returns "" or a short reason; on failure nothing on
// disk has changed.
std::string write_output_file(const std::string& target,
                              const std::vector<std::uint8_t>& bytes,
                              bool replace);
// "" when `target` could be written now, otherwise the reason `write_output_file`
// would give.
std::string check_output_file(const std::string& target, bool replace);

}  // namespace quarrix
