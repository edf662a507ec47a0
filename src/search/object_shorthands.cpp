/*
 * Turns two select-function texts into a ready object list: walls(n) gathers the chain of walls
 * that starts at sector n's first wall, and sprites(n) gathers the sprites whose sector field
 * equals n. Both read fields from the working copy and collect into a local copy of the list. The
 * search settings are assigned only on success, so after a false return the earlier list and count
 * still stand.
 */
#include <optional>

#include "console/colours.h"
#include "console/screen_layout.h"
#include "document/field_catalogue.h"
#include "search/formulas.h"
#include "search/object_selection.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

constexpr int k_wallptr = 1;   // sector field
constexpr int k_point2 = 3;    // wall field
constexpr int k_sectnum = 14;  // sprite field
// The most entries either shorthand collects. The list is filled from index 1, so 999 is also the
// highest index written.
constexpr int k_shorthand_limit = 999;

// The sector number written between `opening` and the next ")": digits and blanks only,
// at least one character. nullopt when there is no such argument.
std::optional<long long> sector_argument(const std::string& text, const std::string& opening) {
  const auto start = text.find(opening);
  if (start == std::string::npos)
    return std::nullopt;
  const auto from = start + opening.size();
  const auto end = text.find(')', from);
  if (end == std::string::npos || end == from)
    return std::nullopt;
  long long n = 0;
  for (std::size_t i = from; i < end; ++i) {
    const char c = text[i];
    // Blanks are skipped wherever they stand: "1 2" reads as 12, and blanks alone read as 0.
    if (c == ' ')
      continue;
    if (c < '0' || c > '9')
      return std::nullopt;
    // Digits are dropped once n has ten figures, so a long number cannot overflow: 99999999999
    // stays at 9999999999, still far too large to pass the callers' test against the sector count.
    if (n < 1000000000)
      n = n * 10 + (c - '0');
  }
  return n;
}

// Two unsigned bytes of a field of object n, read from the working copy.
std::optional<int> read_short_field(ProgramState& ps, ObjectType type, int n, int field) {
  const std::int64_t position =
      object_position(ps.doc.map_header, type, n) + field_offset(type, field);
  const Result<std::int32_t> value = read_field_value(ps.doc.working_copy(), position, 2, false);
  if (!value)
    return std::nullopt;
  return *value;
}

}  // namespace

bool apply_walls_shorthand(ProgramState& ps, const std::string& text) {
  const std::string lower = lower_case(text);
  if (ps.current_type != ObjectType::wall)
    return false;
  const auto n = sector_argument(lower, "walls(");
  if (!n || *n >= ps.object_count(ObjectType::sector))
    return false;
  const int walls = ps.object_count(ObjectType::wall);
  const auto first = read_short_field(ps, ObjectType::sector, static_cast<int>(*n), k_wallptr);
  if (!first || *first >= walls)
    return false;
  SearchSettings& s = ps.search;
  int count = 1;
  auto taken = s.object_list;
  taken[1] = static_cast<std::int16_t>(*first);
  int wall = *first;
  // Follows each wall's link until it names the first wall again: 4 to 5 to 6 and back to 4 gives
  // the list 4, 5, 6 with a count of 3. A chain still open at the limit is kept as far as it was
  // followed.
  while (count < k_shorthand_limit) {
    const auto next = read_short_field(ps, ObjectType::wall, wall, k_point2);
    if (!next || *next >= walls)
      return false;
    if (*next == *first)
      break;
    wall = *next;
    taken[++count] = static_cast<std::int16_t>(wall);
  }
  s.object_list = taken;
  s.object_list_count = count;
  return true;
}

bool apply_sprites_shorthand(ProgramState& ps, const std::string& text) {
  const std::string lower = lower_case(text);
  if (ps.current_type != ObjectType::sprite || lower.find("walls(") != std::string::npos)
    return false;
  const auto n = sector_argument(lower, "sprites(");
  if (!n || *n >= ps.object_count(ObjectType::sector))
    return false;
  TextConsole& con = ps.console;
  con.write_at(k_note_row, 22, "** Finding sprites - please wait **", colour::yellow,
               colour::black);
  SearchSettings& s = ps.search;
  auto taken = s.object_list;
  int count = 0;
  bool readable = true;
  const int sprites = ps.object_count(ObjectType::sprite);
  for (int i = 0; i < sprites && count < k_shorthand_limit; ++i) {
    // A sprite the end of the map cuts is passed over, as a search passes over it.
    if (!ps.doc.object_complete(ObjectType::sprite, i))
      continue;
    const auto sector = read_short_field(ps, ObjectType::sprite, i, k_sectnum);
    // Unlike a cut sprite, a failed read gives up the whole gathering, so no partial list is
    // stored.
    if (!sector) {
      readable = false;
      break;
    }
    if (*sector == *n)
      taken[++count] = static_cast<std::int16_t>(i);
  }
  // The notice is cleared before the result is tested, so it also goes when the shorthand fails.
  con.blank(k_note_row, 1, 80);
  con.set_colours(15, 3);
  if (!readable || count == 0)
    return false;
  s.object_list = taken;
  s.object_list_count = count;
  return true;
}

}  // namespace quarrix
