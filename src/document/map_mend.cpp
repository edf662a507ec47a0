/*
 * Answers questions about a finished mend plan and puts it into words for people. A problem's
 * index leads through `step_of` to a step, and the step to a run of `values`; both the selection
 * of values and the text for one problem follow that path. The wording comes from two tables, one
 * for why a value is set and one for why a problem stays. The plan is only read here, and no map
 * bytes are touched.
 */
#include "document/map_mend.h"

#include <algorithm>
#include <array>

#include "platform/joined_text.h"

namespace quarrix {

namespace {

std::string place_of(const MendValue& v) {
  if (v.place == CheckPlace::header)
    return "header " + std::string(header_name(v.field));
  return std::string(type_name_lower(v.type)) + " " + std::to_string(v.object) + " " +
         std::string(field_name(v.type, v.field));
}

std::string field_of(const MendValue& v) {
  return std::string(v.place == CheckPlace::header ? header_name(v.field)
                                                   : field_name(v.type, v.field));
}

// Ignores the field, so a wall's nextwall and nextsector count as one object. Text built from a
// step relies on this to group neighbouring values.
bool same_object(const MendValue& a, const MendValue& b) {
  return a.place == b.place && a.type == b.type && a.object == b.object;
}

}  // namespace

// Counts problems, not steps: when one step relinks both walls of a pair and each has a problem,
// that adds two.
int MapMends::mendable() const {
  return static_cast<int>(
      std::count_if(step_of.begin(), step_of.end(), [](int s) { return s >= 0; }));
}

// Marks steps first and copies afterwards, so a step shared by several chosen problems comes out
// once. If problems 5 and 2 both have step 3, its values appear a single time. Indexes past the
// end and problems without a step are skipped.
std::vector<MendValue> MapMends::values_for(const std::vector<std::size_t>& problems) const {
  std::vector<bool> taken(steps.size(), false);
  for (const std::size_t i : problems)
    if (i < step_of.size() && step_of[i] >= 0)
      taken[static_cast<std::size_t>(step_of[i])] = true;
  std::vector<MendValue> out;
  // Walking the steps rather than `problems` keeps the plan's order, whatever order the caller
  // chose the problems in.
  for (std::size_t s = 0; s < steps.size(); ++s)
    if (taken[s])
      out.insert(out.end(), values.begin() + static_cast<std::ptrdiff_t>(steps[s].first),
                 values.begin() + static_cast<std::ptrdiff_t>(steps[s].first + steps[s].count));
  return out;
}

std::string_view mend_reason(MendWhy why) {
  switch (why) {
    case MendWhy::wall_along:
      return "the wall along it in reverse";
    case MendWhy::no_wall_along:
      return "no wall runs along it in reverse";
    case MendWhy::sector_of_next:
      return "the sector of its nextwall";
    case MendWhy::sector_at:
      return "the sector that holds its position";
    case MendWhy::sector_at_height:
      return "the sector that holds its position and height";
    case MendWhy::start_at:
      return "the sector that holds the start position";
    case MendWhy::start_at_height:
      return "the sector that holds the start position and height";
    case MendWhy::no_sector_at:
      return "no sector holds the start position";
    case MendWhy::loop_closed:
      return "the wall no point2 leads to, which closes the loops";
  }
  return "";
}

std::string_view refusal_reason(MendRefusal refusal) {
  switch (refusal) {
    case MendRefusal::none:
      return "";
    case MendRefusal::not_a_mend:
      return "the map does not tell the right value";
    case MendRefusal::file_ends_early:
      return "the file ends early: what is missing cannot be made up";
    case MendRefusal::wrong_version:
      return "only maps of version 7, 8 and 9 are mended";
    case MendRefusal::above_limits:
      return "which objects to leave out is the designer's choice";
    case MendRefusal::wall_ranges:
      return "which walls belong to which sector is not known";
    case MendRefusal::loop_open:
      return "no one point2 closes every loop of the sector";
    case MendRefusal::few_walls:
      return "which walls the sector should have is the designer's choice";
    case MendRefusal::wall_sector_unknown:
      return "a wall here belongs to no one sector (broken ranges of walls)";
    case MendRefusal::wall_end_unknown:
      return "a sector's loops are broken: where its walls end is not known";
    case MendRefusal::several_walls_along:
      return "more than one wall runs along it in reverse";
    case MendRefusal::statnum:
      return "which status list a sprite belongs on is the game's";
    case MendRefusal::sector_unsound:
      return "no sound sector holds the position, and a broken one may";
    case MendRefusal::no_sector_there:
      return "no sector holds the position";
    case MendRefusal::several_sectors:
      return "several sectors hold the position and its height";
    case MendRefusal::makes_new_problems:
      return "mending it would bring up a problem the map does not have";
  }
  return "";
}

std::string mend_line(std::string_view path, const MendValue& value) {
  return std::string(path) + ": " + place_of(value) + ": " + std::to_string(value.old_value) +
         " -> " + std::to_string(value.new_value) + ": " + std::string(mend_reason(value.why));
}

// `problem` must be a valid index into `before.problems`; unlike `values_for`, this does no range
// check.
std::string mend_step_text(const MapMends& mends, std::size_t problem) {
  const int step = mends.step_of[problem];
  if (step < 0)
    return "";
  const CheckProblem& p = mends.before.problems[problem];
  const MendStep& s = mends.steps[static_cast<std::size_t>(step)];
  std::string text;
  for (std::size_t k = s.first; k < s.first + s.count; ++k) {
    const MendValue& v = mends.values[k];
    const bool more = k > s.first && same_object(v, mends.values[k - 1]);
    if (more) {
      text += ", ";
    } else {
      // The reason goes in once, after the first object's values, since the planner gives all
      // values of a step the same one. Later objects are set off by "; " alone.
      if (k > s.first)
        text += k == s.first + 1 || same_object(mends.values[k - 1], mends.values[s.first])
                    ? " (" + std::string(mend_reason(mends.values[s.first].why)) + "); "
                    : "; ";
      // Values of the problem's own object get no prefix. Seen from wall 41, a step for walls 12
      // and 41 names "wall 12: " and leaves 41's values bare.
      const bool own = v.place == p.place && (v.place == CheckPlace::header ||
                                              (v.type == p.type && v.object == p.object));
      if (!own && v.place == CheckPlace::object)
        text += std::string(type_name_lower(v.type)) + " " + std::to_string(v.object) + ": ";
    }
    text += field_of(v) + " " + std::to_string(v.new_value);
  }
  // Adds the reason when the step touches a single object, as the loop writes it only on reaching
  // a second. The count test comes first because an empty step has no last value to index.
  if (s.count > 0 && same_object(mends.values[s.first], mends.values[s.first + s.count - 1]))
    text += " (" + std::string(mend_reason(mends.values[s.first].why)) + ")";
  return text;
}

// Counts each value but each object once: nextwall and nextsector of wall 12 are two values of one
// wall.
std::string mend_count_text(const std::vector<MendValue>& values) {
  // Objects by type (1 sector, 2 wall, 3 sprite; 0 the header) and number.
  std::vector<std::uint64_t> objects;
  objects.reserve(values.size());
  for (const MendValue& v : values)
    objects.push_back(
        (v.place == CheckPlace::header ? 0u : static_cast<std::uint64_t>(type_number(v.type)))
            << 32 |
        static_cast<std::uint32_t>(v.object));
  // `unique` drops only adjacent equals, so the keys must be sorted first.
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  std::array<std::size_t, 4> per_type{};
  // The upper half of a key is the type number, which must stay within 0 to 3 to fit `per_type`.
  for (const std::uint64_t o : objects)
    ++per_type[static_cast<std::size_t>(o >> 32)];
  std::vector<std::string> parts;
  if (per_type[2] > 0)
    parts.push_back(plural(per_type[2], "wall"));
  if (per_type[3] > 0)
    parts.push_back(plural(per_type[3], "sprite"));
  if (per_type[1] > 0)
    parts.push_back(plural(per_type[1], "sector"));
  if (per_type[0] > 0)
    parts.push_back("the header");
  std::string text = plural(values.size(), "value");
  // Testing k == 0 first gives a lone part " of " rather than " and "; three parts read " of A, B
  // and C". With no values, nothing follows the count.
  for (std::size_t k = 0; k < parts.size(); ++k)
    text += (k == 0 ? " of " : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return text;
}

}  // namespace quarrix
