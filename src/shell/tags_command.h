#pragma once

#include <ostream>
#include <string>

namespace quarrix {

// --tags MAP: one line per tag value in use ("hitag 5: sprite 40 (SECTOREFFECTOR 20),
// sprite 41 (ACTIVATOR), sector 12"), then "lowest free hitag: 23". Returns 0, or 1 with
// a message on `err` when the map cannot be read or is not of version 7, 8 or 9.
int run_tags_command(const std::string& path, std::ostream& out, std::ostream& err);

// The lines of --tags for an index, each ending in a newline.
class TagIndex;
std::string tags_report(const TagIndex& index);

}  // namespace quarrix
