/*
 * Turns the problems of a check into English text. problem_line joins the path, problem_place,
 * severity_name and problem_message into one line. The meaning of a problem's values depends on
 * its rule, so each case of problem_message must agree with the order in which the check stores
 * them, as noted beside CheckRule. The small helpers at the top keep number and grammar right for
 * one, several or none.
 */
#include <string>

#include "document/map_check.h"
#include "platform/joined_text.h"

namespace quarrix {

namespace {

std::string num(std::int64_t v) {
  return std::to_string(v);
}

// "walls 10-15", "wall 10" for one, "no walls" for none.
std::string range(std::string_view what, std::int64_t first, std::int64_t last) {
  // the_map_has comes here with last = -1 for a count of 0, which gives "no walls". `what` must be
  // a singular that takes a plain "s".
  if (last < first)
    return "no " + std::string(what) + "s";
  if (first == last)
    return std::string(what) + " " + num(first);
  return std::string(what) + "s " + num(first) + "-" + num(last);
}

// The verb that goes with range(): one wall "belongs", two "belong".
std::string_view verb(std::int64_t first,
                      std::int64_t last,
                      std::string_view one,
                      std::string_view more) {
  return first == last ? one : more;
}

std::string point(std::int64_t x, std::int64_t y) {
  // Appended piece by piece: GCC 12 -O3 takes "(" + text for an overlapping copy.
  std::string text = "(";
  text += num(x);
  text += ", ";
  text += num(y);
  text += ')';
  return text;
}

// "the map has walls 0-19" / "the map has no walls".
std::string the_map_has(std::string_view what, std::int64_t count) {
  return "the map has " + range(what, 0, count - 1);
}

// Takes the number of a header entry, not a field of an object: 7 and 8 are the sector and wall
// counts, and whatever else is passed reads as sprites.
std::string count_name(int entry) {
  return entry == 7 ? "sector" : entry == 8 ? "wall" : "sprite";
}

// What a position outside sector `sector` should have: the sector there, or a move.
std::string sector_there(std::string_view field, std::int64_t there, std::int64_t sector) {
  // Must be told apart from -1 before the last return: not looked up does not mean that no sector
  // is there. The texts start with their own punctuation, as they are joined to a sentence. For
  // sector 3 and `there` -1 the sprite is told to move into sector 3, since no other number would
  // be right.
  if (there == k_not_looked_up)
    return "; " + std::string(field) + " should be the sector that holds it";
  if (there >= 0)
    return "; " + std::string(field) + " should be " + num(there) + ", the sector at that position";
  return ", and no sector holds it; it should move into sector " + num(sector);
}

}  // namespace

std::string_view severity_name(CheckSeverity s) {
  switch (s) {
    case CheckSeverity::error:
      return "error";
    case CheckSeverity::warning:
      return "warning";
    case CheckSeverity::information:
      return "information";
  }
  // Reached only by a value that is none of the enumerators.
  return "error";
}

std::string problem_place(const CheckProblem& p) {
  // The type and object number have a meaning for objects only, so the other two places are dealt
  // with first.
  if (p.place == CheckPlace::file)
    return "file";
  if (p.place == CheckPlace::header)
    return "header " + std::string(header_name(p.field));
  return std::string(type_name_lower(p.type)) + " " + num(p.object) + " " +
         std::string(field_name(p.type, p.field));
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new CheckRule without a text.
std::string problem_message(const CheckProblem& p) {
  const auto& v = p.values;
  switch (p.rule) {
    case CheckRule::short_for_header:
      return "the file has " + plural(v[0], "byte") + "; a map begins with a header of 22 bytes";
    case CheckRule::wrong_version:
      return "not a map of version 7, 8 or 9 (mapversion is " + num(v[0]) + ")";
    case CheckRule::count_above_limit:
      return plural(v[0], count_name(p.field)) + ", more than the " + num(v[1]) +
             " a map of version " + num(v[2]) + " may have";
    // For 10 sectors in a file of 100 bytes the values are 10, 1, 100 and 424; the size needed
    // includes the 2-byte count behind the records.
    case CheckRule::records_cut:
      return plural(v[0], count_name(p.field)) + ", but the file (" + plural(v[2], "byte") +
             ") holds only " + num(v[1]) + " of them; it needs at least " + num(v[3]) + " bytes";
    // The field here is the entry that is cut off, not the table before it: a file ending right
    // after its sectors is said to end before numwalls.
    case CheckRule::count_cut:
      return "the file (" + plural(v[0], "byte") + ") ends before " +
             std::string(header_name(p.field)) + "; it needs at least " + num(v[1]) + " bytes";
    case CheckRule::wallptr_outside:
      return num(v[0]) + " is not a wall (" + the_map_has("wall", v[1]) + ")";
    case CheckRule::wallnum_zero:
      return "0 walls; a sector needs a loop of at least 3 walls";
    // The wallptr is known to be a wall here, so the limit given is at least 1: with 20 walls and
    // wallptr 18 it is 2.
    case CheckRule::walls_past_end:
      return num(v[0]) + " walls from wall " + num(v[1]) + " run past the last wall (" +
             the_map_has("wall", v[2]) + "); wallnum should be at most " + num(v[2] - v[1]);
    // The verb helper gives just an ending here: "wall 5 overlaps", "walls 5-8 overlap". If the
    // other sector has walls 0-9, the proposed wallptr is 10, the first wall behind them.
    case CheckRule::walls_overlap:
      return "its " + range("wall", v[0], v[1]) + " overlap" +
             std::string(verb(v[0], v[1], "s", "")) + " those of sector " + num(v[2]) + " (" +
             range("wall", v[3], v[4]) + "); each wall belongs to one sector, so this wallptr" +
             " should be " + num(v[4] + 1) + " or sector " + num(v[2]) + " should hold fewer walls";
    // The field tells which side the gap is on: wallnum for walls after the sector's own, wallptr
    // for walls before them. A sector with walls 0-3 and a gap 4-5 reads "walls 4-5 after its
    // walls belong to no sector; wallnum 4 should be 6 to hold them".
    case CheckRule::walls_without_sector:
      if (p.field == 2)
        return range("wall", v[0], v[1]) + " after its walls " +
               std::string(verb(v[0], v[1], "belongs", "belong")) + " to no sector; wallnum " +
               num(v[2]) + " should be " + num(v[3]) + " to hold them";
      return range("wall", v[0], v[1]) + " before its walls " +
             std::string(verb(v[0], v[1], "belongs", "belong")) + " to no sector; wallptr " +
             num(v[2]) + " should be " + num(v[3]) + " to hold them";
    case CheckRule::walls_without_any:
      return range("wall", v[0], v[1]) + " " + std::string(verb(v[0], v[1], "belongs", "belong")) +
             " to no sector (the map has no sectors)";
    case CheckRule::point2_outside:
      return num(v[0]) + " is not a wall of sector " + num(v[1]) + " (" +
             range("wall", v[2], v[3]) + ")";
    case CheckRule::point2_not_a_wall:
      return num(v[0]) + " is not a wall (" + the_map_has("wall", v[1]) + ")";
    // The third value is a wall that no point2 leads to. It is a guess at the right target, hence
    // "probably": the faulty point2 may also be an earlier one in the loop.
    case CheckRule::loop_not_closed:
      return num(v[0]) + " leads to a wall already on the way, so the loop from wall " + num(v[1]) +
             " never comes back to it; point2 should probably be " + num(v[2]) +
             ", which no wall leads to";
    case CheckRule::nextwall_invalid:
      return num(v[0]) + " is neither -1 (no wall behind) nor a wall (" +
             the_map_has("wall", v[1]) + ")";
    case CheckRule::nextsector_invalid:
      return num(v[0]) + " is neither -1 (no sector behind) nor a sector (" +
             the_map_has("sector", v[1]) + ")";
    // matching_wall gives -1 when it finds no wall along this one; the text then describes the
    // wall instead of printing a number.
    case CheckRule::nextwall_missing:
      return "-1 (no wall behind), but nextsector is " + num(v[0]) + "; it should be " +
             (v[1] >= 0 ? num(v[1]) + ", the wall of sector " + num(v[0]) + " along this one"
                        : "the wall of sector " + num(v[0]) + " along this one") +
             ", or nextsector -1";
    case CheckRule::nextsector_missing:
      return "-1 (no sector behind), but nextwall is " + num(v[0]) + "; it should be " +
             (v[1] >= 0 ? num(v[1]) + ", the sector of wall " + num(v[0])
                        : "the sector of wall " + num(v[0])) +
             ", or nextwall -1";
    case CheckRule::sectnum_invalid:
      return num(v[0]) + " is not a sector (" + the_map_has("sector", v[1]) + ")";
    case CheckRule::statnum_invalid:
      return num(v[0]) + " is outside 0 to 1023";
    // The problem is listed at the wall whose link is not returned, so the object's own number is
    // what the other wall's nextwall should hold. Either side may be the wrong one, and the text
    // offers both.
    case CheckRule::link_one_sided:
      return "wall " + num(v[0]) + " behind it does not lead back here (its nextwall is " +
             num(v[1]) + "); its nextwall should be " + num(p.object) +
             ", or this nextwall is wrong";
    case CheckRule::link_wrong_sector:
      return num(v[0]) + " is not the sector of wall " + num(v[1]) + " behind it; it should be " +
             num(v[2]);
    // The second value picks the sentence: 0 compares this wall's end with the other's start, 1
    // this wall's start with the other's end. The first point is this wall's in both.
    case CheckRule::sides_apart:
      if (v[1] == 0)
        return "this wall ends at " + point(v[2], v[3]) + ", but wall " + num(v[0]) +
               " behind it starts at " + point(v[4], v[5]) + "; the two should meet end to end";
      return "this wall starts at " + point(v[2], v[3]) + ", but wall " + num(v[0]) +
             " behind it ends at " + point(v[4], v[5]) + "; the two should meet end to end";
    case CheckRule::few_walls:
      return plural(v[0], "wall") + "; a sector needs a loop of at least 3 walls";
    case CheckRule::sprite_outside:
      return "the sprite at " + point(v[0], v[1]) + " lies outside sector " + num(v[2]) +
             sector_there("sectnum", v[3], v[2]);
    case CheckRule::cursectnum_invalid: {
      // Without sectors only 65535 can be right, so that is tested first. A start sector of -1 or
      // -2 gets the same general wording; with 5 the text offers "5, the sector of the start
      // position, or 65535 for none".
      std::string should =
          v[1] == 0   ? "65535 for none"
          : v[2] >= 0 ? num(v[2]) + ", the sector of the start position, or " + "65535 for none"
                      : "the sector of the start position, or 65535 for none";
      return num(v[0]) + " is not a sector (" + the_map_has("sector", v[1]) + "); it should be " +
             should;
    }
    case CheckRule::start_outside:
      return "the start position " + point(v[0], v[1]) + " lies outside sector " + num(v[2]) +
             sector_there("cursectnum", v[3], v[2]);
    case CheckRule::bytes_after_sprites:
      return plural(v[0], "byte") + " after the last sprite; they are kept as they are";
  }
  return "";
}

std::string problem_line(std::string_view path, const CheckProblem& p) {
  return std::string(path) + ": " + problem_place(p) + ": " +
         std::string(severity_name(p.severity)) + ": " + problem_message(p);
}

std::string check_summary_line(std::string_view path, const MapCheck& check) {
  // Information is left out of the summary, so a map with nothing else listed shows no errors and
  // no warnings.
  return std::string(path) + ": " + plural(check.errors, "error") + ", " +
         plural(check.warnings, "warning");
}

}  // namespace quarrix
