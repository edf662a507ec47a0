#include <gtest/gtest.h>

#include "faults/fault_fixture.h"
#include "search/run_keys.h"
#include "support/failing_writes.h"

namespace quarrix {
namespace {

// A write of the working copy that fails ends the whole program through the fatal end
// (exit status 1), never as a quit: after an edit in the browser and during a search
// run alike. Nothing is asked, the map stays as it was and the working copy is gone;
// the journal stays, and the next opening offers its edits.
TEST(FailedWrite, EndsTheProgramThroughTheFatalEnd) {
  const struct {
    const char* what;
    std::string keys;  // after the writes have started to fail
  } cases[] = {
      {"value editor", edit_keys("5")},
      {"automatic search run", "F5 " + replace_function_auto("elemx+1") + "F5"},
      {"prompting search run", "F5 " + replace_value("3") + only_current_field() + "F5 Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path map = scratch / "MAP.MAP";
    ASSERT_TRUE(make_map("sample", map));
    const FileBytes original = file_bytes(map);
    bool arranged = false;
    const Played p =
        play(map.string(),
             {[&](ProgramState& ps) { arranged = make_working_copy_writes_fail(ps.doc); }, c.keys});
    ASSERT_TRUE(arranged);
    EXPECT_EQ(p.end, ProgramEnd::fatal) << p.screen;
    EXPECT_EQ(p.keys_left, 0u);
    EXPECT_TRUE(has_text(p.screen, " *** ERROR - program execution terminated ***")) << p.screen;
    EXPECT_FALSE(has_text(p.screen, "Save Current File")) << p.screen;
    EXPECT_EQ(file_bytes(map), original);
    EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"MAP.MAP", "quarrix.jnl"}));
    std::string offer;
    const Played next = play(
        map.string(), {[&](ProgramState& ps) { offer = ps.console.dump_text(); }, "\"n\" \"q\""});
    EXPECT_EQ(next.end, ProgramEnd::quit) << next.screen;
    EXPECT_TRUE(has_text(offer, "Recover these edits? (Y/N)")) << offer;
    EXPECT_EQ(file_bytes(map), original);
  }
}

}  // namespace
}  // namespace quarrix
