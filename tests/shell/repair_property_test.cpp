// A mend never makes a map worse, over every map the map maker makes: each problem it
// mends is gone, the check finds nothing it did not find before, --diff MAP OUT lists
// exactly the values --repair names, and mending OUT again mends nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <tuple>

#include "document/map_mend.h"
#include "support/screen_checks.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace quarrix {
namespace {

// A problem as the check names it, without its values.
using Key = std::tuple<CheckRule, CheckPlace, ObjectType, int, int>;
// Leaving the values out lets a problem count as the same one before and after a mend even if its
// numbers moved. Two problems that agree in all five parts become one entry in a set of keys.
Key key_of(const CheckProblem& p) {
  return {p.rule, p.place, p.type, p.object, p.field};
}

// "wall 12 nextwall: 40 -> 41" as --diff writes it: "wall[12].nextwall: 40 -> 41".
std::string as_diff_line(const MendValue& v) {
  const std::string values =
      ": " + std::to_string(v.old_value) + " -> " + std::to_string(v.new_value);
  // A header value belongs to no numbered object, so its line starts straight with the field's
  // name and carries no "[n]" part.
  if (v.place == CheckPlace::header)
    return std::string(header_name(v.field)) + values;
  return std::string(type_name_lower(v.type)) + "[" + std::to_string(v.object) + "]." +
         std::string(field_name(v.type, v.field)) + values;
}

// Each entry goes into the map maker's command line unquoted, so "walls 5" arrives there as two
// arguments, the kind and its number.
const char* const k_maps[] = {
    "sample",
    "largest",
    "v8limits",
    "trailer",
    "walls 5",
    "walls 200",
    "noobjects",
    "nosectors",
    "nosprites",
    "version6",
    "version8",
    "version9",
    "bigversion",
    "truncated",
    "short21",
    "empty",
    "over-limits8",
    "too-many-sectors",
    "too-many-sprites",
    "orphan-walls",
    "two-walls",
    "bad-wallptr",
    "bad-wallnum",
    "zero-wallnum",
    "overlap",
    "bad-point2",
    "open-loop",
    "bad-nextwall",
    "bad-nextsector",
    "half-link",
    "lost-nextwall",
    "one-sided",
    "wrong-nextsector",
    "sides-apart",
    "bad-sectnum",
    "bad-statnum",
    "sprite-outside",
    "bad-cursectnum",
    "no-cursectnum",
    "start-outside",
    "cut-walls",
    "cut-sprites",
    "sides-apart-white",
    "sprite-outside-mended",
    "start-outside-mended",
    "white-nextsector",
    "open-loop-two",
    "two-along",
    "rooms-over",
    "rooms-over-bad-sectnum",
    "rooms-over-both",
    "mixed-faults",
    "damaged-largest",
    "damaged-v8limits",
};

// The mend is worked out twice: in memory, through the planning and checking functions, and by the
// program's --repair and --diff. The in-memory result serves as the yardstick for the program's
// file, its report and its diff.
TEST(RepairProperty, AMendNeverMakesAMapWorse) {
  TempDir tmp;
  const auto map = tmp.path() / "M.MAP";
  const auto out = tmp.path() / "OUT.MAP";
  const std::string program = QUARRIX_PROGRAM;
  for (const char* kind : k_maps) {
    SCOPED_TRACE(kind);
    // An OUT.MAP left from the previous kind must not stand in for one this round failed to write.
    std::filesystem::remove(out);
    ASSERT_EQ(
        std::system((std::string(QUARRIX_MAKE_MAPS) + " " + kind + " " + map.string()).c_str()), 0);
    const std::string bytes = file_bytes(map);
    // The plan brings its own check of the unmended bytes in mends.before; step_of runs parallel
    // to mends.before.problems.
    const MapMends mends = plan_mends_bytes(bytes);
    std::string mended = bytes;
    set_mend_values(mended, mends.values);
    const MapCheck after = check_map_bytes(mended);

    std::set<Key> before_keys, after_keys;
    for (const CheckProblem& p : mends.before.problems)
      before_keys.insert(key_of(p));
    for (const CheckProblem& p : after.problems) {
      after_keys.insert(key_of(p));
      // A problem that was there before may stay, so only keys missing from before_keys fail here.
      EXPECT_TRUE(before_keys.count(key_of(p))) << "new: " << problem_line("M", p);
    }
    for (std::size_t i = 0; i < mends.before.problems.size(); ++i) {
      // A step of 0 or more marks a problem that one of the mends deals with, and only those have
      // to be gone. A negative step means the problem may remain.
      if (mends.step_of[i] >= 0) {
        EXPECT_FALSE(after_keys.count(key_of(mends.before.problems[i])))
            << "left: " << problem_line("M", mends.before.problems[i]);
      }
    }
    // Planning again on the mended bytes must give no values, or a second --repair would keep
    // changing the file.
    EXPECT_TRUE(plan_mends_bytes(mended).values.empty()) << "mended again";

    // The program's own report and file agree, value for value.
    const std::vector<std::string> report =
        lines_of(run_command(program + " --repair '" + map.string() + "' '" + out.string() + "'"));
    std::vector<std::string> named;  // the report's value lines in --diff's words
    const std::string prefix = map.string() + ": ";
    // Stopping at the shorter of the two lists avoids indexing past a short report; the missing
    // lines then show up as a difference between named and expected.
    for (std::size_t k = 0; k < mends.values.size() && k < report.size(); ++k) {
      // The text between the map's name and the last ": " is kept. The search runs from the end
      // because the value part holds a ": " of its own, as in "wall 12 nextwall: 40 -> 41".
      const std::string line =
          report[k].substr(prefix.size(), report[k].rfind(": ") - prefix.size());
      std::istringstream words(line);
      std::string type, object, rest;
      words >> type >> object;
      std::getline(words, rest);
      // For "wall 12 nextwall: 40 -> 41", rest is " nextwall: 40 -> 41", and dropping its blank
      // gives "wall[12].nextwall: 40 -> 41". After "header" the second word is already the field
      // with its colon, so rest is added with its blank.
      named.push_back(type == "header" ? object + rest
                                       : type + "[" + object + "]." + rest.substr(1));
    }
    EXPECT_EQ(file_bytes(out), mended);
    std::vector<std::string> diffs =
        lines_of(run_command(program + " --diff '" + map.string() + "' '" + out.string() + "'"));
    std::vector<std::string> expected;
    for (const MendValue& v : mends.values)
      expected.push_back(as_diff_line(v));
    // Sorting takes the order of the lines out of the comparison, while a missing, extra or
    // repeated line still fails it.
    std::sort(diffs.begin(), diffs.end());
    std::sort(expected.begin(), expected.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(diffs, expected);
    EXPECT_EQ(named, expected);
    // The closing line for OUT must give the counts of the in-memory check, with the singular for
    // exactly 1: "1 error and 2 warnings left".
    EXPECT_EQ(lines_of(run_command(program + " --repair '" + out.string() + "'")).back(),
              out.string() + ": 0 mended; " + std::to_string(after.errors) +
                  (after.errors == 1 ? " error and " : " errors and ") +
                  std::to_string(after.warnings) +
                  (after.warnings == 1 ? " warning" : " warnings") + " left");
  }
}

}  // namespace
}  // namespace quarrix
