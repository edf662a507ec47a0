/*
 * Reports the tag values in use in a map file, as plain text. The command opens the file, checks
 * that the header is whole and the version known, builds a tag index from the same file and writes
 * the report made from it. Each failed check puts one message on the error stream and gives status
 * 1.
 */
#include "shell/tags_command.h"

#include <errno.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "document/tag_index.h"
#include "platform/file_system.h"
#include "platform/joined_text.h"
#include "shell/output_failure.h"

namespace quarrix {

namespace {

// A directory may be refused by its read, not only by its open.
std::string why_unreadable(int error_number) {
  return unreadable_reason(error_number == EISDIR ? EINVAL : error_number);
}

// The holders of one value, each object once, those on the channel first.
std::string value_line(const TagIndex& index, std::int32_t value) {
  // No object has the number -1, so no holder is left out as the current one.
  const std::vector<TagPartner> holders = index.partners(value, ObjectType::sector, -1);
  // One holder with the value in its hitag is enough to head the whole line "hitag".
  const bool in_hitag =
      std::any_of(holders.begin(), holders.end(), [](const TagPartner& p) { return p.hitag; });
  std::string line = joined({in_hitag ? "hitag " : "lotag ", std::to_string(value), ":"});
  std::vector<const TaggedObject*> listed;
  for (const TagPartner& p : holders) {
    const auto same = [&p](const TaggedObject* o) {
      return o->type == p.object.type && o->number == p.object.number;
    };
    // An object with 5 in both tags can come up as two holders; the first one found keeps its
    // place in the line.
    if (std::any_of(listed.begin(), listed.end(), same))
      continue;
    listed.push_back(&p.object);
    line += joined({listed.size() > 1 ? ", " : " ", holder_text(p.object)});
  }
  return line + "\n";
}

}  // namespace

std::string tags_report(const TagIndex& index) {
  std::string text;
  for (const std::int32_t value : index.values())
    text += value_line(index, value);
  text += joined({"lowest free hitag: ", std::to_string(index.lowest_free_channel()), "\n"});
  return text;
}

int run_tags_command(const std::string& path, std::ostream& out, std::ostream& err) {
  const ReadOnlyFile opened = open_plain_file_to_read(path);
  if (opened.fd < 0) {
    const int e = refusal_error(opened);
    err << "quarrix: " << path << ": cannot read: " << why_unreadable(e) << "\n" << std::flush;
    return 1;
  }
  RecordFile file(opened.fd);
  MapHeader header{};
  std::array<unsigned char, 22> head{};
  const bool whole_head = file.read_at(1, head.data(), head.size()) == head.size();
  read_map_header(file, header);
  if (!whole_head || !file.usable()) {
    err << "quarrix: " << path << ": cannot read: too short for a map header\n" << std::flush;
    return 1;
  }
  // As an unsigned number a negative version becomes huge, -1 turning into 4294967295, so the
  // upper bound refuses it too.
  const auto version = static_cast<std::uint32_t>(header[1]);
  if (version < 7 || version > 9) {
    err << "quarrix: " << path << ": not a map of version 7, 8 or 9 (version " << version << ")\n"
        << std::flush;
    return 1;
  }
  const TagIndex index = TagIndex::read(file, header);
  // A report that could not be written also gives status 1.
  return written_or_told(out, err, tags_report(index)) ? 0 : 1;
}

}  // namespace quarrix
