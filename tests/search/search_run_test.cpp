/*
 * Plays whole search runs from the form's keys and checks what they leave in the working copy, the
 * counters in ps.run and the found list. The tests cover how a run picks its objects (range, list
 * or select function), which values match, how a proposed replacement is applied or refused, and
 * how keys pause or cancel the run. The settings in ps.search outlive a run, so tests that loop
 * over cases reset the ones that would disturb the next case. Expected values are worked out
 * before the run, because the run changes the data they come from.
 */
#include <filesystem>

#include "editing/value_editor.h"
#include "run_keys.h"
#include "support/failing_writes.h"

namespace quarrix {
namespace {

constexpr int k_lotag = 15;  // wall field, 2 bytes unsigned

class WallRunTest : public SearchTest {
 protected:
  // The lotag is made the browser's current field because only_current_field() limits a run to
  // whichever field that is.
  void SetUp() override {
    open("walls 20", ObjectType::wall);
    ps.current_field = k_lotag;
    for (int n = 0; n < 20; ++n)
      original.push_back(field(ObjectType::wall, n, k_lotag));
  }
  std::vector<int> lotags() {
    std::vector<int> out;
    for (int n = 0; n < 20; ++n)
      out.push_back(field(ObjectType::wall, n, k_lotag));
    return out;
  }
  // Entries are numbered from 1, so the loop includes found_list_count and leaves out index 0.
  std::vector<int> found_list() const {
    std::vector<int> out;
    for (int i = 1; i <= ps.search.found_list_count; ++i)
      out.push_back(ps.search.found_list[static_cast<std::size_t>(i)]);
    return out;
  }
  // Lotags as the map maker left them. Tests copy this list and overwrite just the walls a run
  // should reach, so a stray write to another wall shows up too.
  std::vector<int> original;
};

TEST_F(WallRunTest, RangeCountsSelectNumbers) {
  search(replace_function_auto("select#") + only_current_field() + objects_range("10", "12") +
         "F5 Space");
  std::vector<int> expected = original;
  // select# counts the objects picked, from 1, and not their numbers: wall 10 is the first pick
  // and gets 1.
  expected[10] = 1;
  expected[11] = 2;
  expected[12] = 3;
  EXPECT_EQ(lotags(), expected);
  EXPECT_EQ(ps.run.select_counter, 3);
  EXPECT_EQ(ps.run.run_status, "Finished");
}

TEST_F(WallRunTest, SelectFunctionWalks) {
  struct Case {
    std::string function;
    int start_object;
    std::vector<int> written;  // walls that get 7
    std::string status;
  };
  std::vector<int> all, from6, below5, from1;
  for (int n = 0; n < 20; ++n) {
    all.push_back(n);
    if (n >= 6)
      from6.push_back(n);
    if (n >= 1)
      from1.push_back(n);
  }
  below5 = {4, 3, 2, 1, 0};
  // A walk that passes the last wall is finished: select#-1 gives 0 to 19 and then 20. One that
  // drops below wall 0 and stays there is aborted: from wall 5, object#-1 gives 4, 3, 2, 1, 0 and
  // then negative numbers. object# starts from the browser's current object, which is why
  // start_object matters.
  const std::vector<Case> cases = {
      {"select#-1", 0, all, "Finished"},
      {"select#", 0, from1, "Finished"},
      {"object#+1", 5, from6, "Finished"},
      {"object#-1", 5, below5, "Aborted"},
      // Fails at its first step (1/0): nothing is visited.
      {"1/(select#-1)", 0, {}, "Aborted"},
  };
  for (const Case& c : cases) {
    // Puts back the lotags that the case before overwrote with 7.
    for (int n = 0; n < 20; ++n)
      set_field(ObjectType::wall, n, k_lotag, original[static_cast<std::size_t>(n)]);
    ps.current_object = c.start_object;
    // objects_function() types no Del, so a formula kept from the previous case has to be emptied
    // here first.
    ps.search.select_function.clear();
    // The endless loop message takes one key before the report appears. The formula that fails at
    // its first step aborts without that message, and an extra Space would then be left over and
    // fail the test.
    const std::string endless_key =
        c.status == "Aborted" && c.function != "1/(select#-1)" ? "Space " : "";
    search(replace_value_auto("7") + only_current_field() + objects_function(c.function) + "F5 " +
           endless_key + "Space");
    std::vector<int> expected = original;
    for (int n : c.written)
      expected[static_cast<std::size_t>(n)] = 7;
    EXPECT_EQ(lotags(), expected) << c.function;
    EXPECT_EQ(ps.run.run_status, c.status) << c.function;
    EXPECT_EQ(found_list(), c.written) << c.function;
    // only_current_field() relies on an empty selection, so the field chosen in this case must not
    // carry over to the next.
    ps.search.field_selection.fill(false);
  }
}

TEST_F(WallRunTest, EndlessLoopStop) {
  ps.current_object = 2;
  // From wall 2 the walk visits 1 and 0 and then stays below the first wall. The p ends the
  // prompting at hits, so the script runs out at the message and leaves it on the screen.
  search_until_keys_run_out(objects_function("object#-1") + "F5 \"p\"");
  EXPECT_EQ(cells(20, 16, 41), "** Endless loop detected - Search aborted");
  EXPECT_EQ(cells(22, 16, 47), " * Check Object select function (use \"select#\")");
  EXPECT_EQ(foreground(20, 16), colour::yellow);
}

TEST_F(WallRunTest, SelectFunctionStuckBelowTheBoundsStopsAtTheStepLimit) {
  // select#-70000 would first reach wall 0 at step 70000. The limit comes earlier, at step 65536,
  // where the formula still gives -4464, so no wall is ever visited. One Space answers the message
  // and the other closes the report.
  search(objects_function("select#-70000") + "F5 Space Space");
  EXPECT_EQ(ps.run.run_status, "Aborted");
  EXPECT_EQ(ps.run.select_counter, 65536);
}

TEST_F(WallRunTest, ListEntriesNamingNoObjectArePassedOver) {
  ps.search.object_list[1] = 3;
  ps.search.object_list[2] = -1;
  ps.search.object_list[3] = 4;
  ps.search.object_list_count = 3;
  // The keys add 25 to the entries 3, -1 and 4. The walls are numbered 0 to 19, so neither -1 nor
  // 25 names one, yet the run goes on past both.
  search(replace_value_auto("7") + only_current_field() + downs(9) +
         "Space Ins Del \"25\" Enter Esc Enter " + ups(9) + "F5 Space");
  std::vector<int> expected = original;
  expected[3] = expected[4] = 7;
  EXPECT_EQ(lotags(), expected);
  EXPECT_EQ(found_list(), (std::vector<int>{3, 4}));
  // The counter also moves for entries that are passed over, so it ends above the two walls
  // visited.
  EXPECT_EQ(ps.run.select_counter, 5);
}

TEST_F(WallRunTest, SelectBitsWithTheLastBitRequired) {
  ps.current_field = 1;  // x-coord, 4 bytes signed
  // 1, 3 and -1 have their lowest bit set (-1 has every bit set), while 2 and 70000 are even.
  // Walls 0 to 2 are therefore the hits, and each takes one Enter.
  const std::vector<int> values = {1, 3, -1, 2, 70000};
  for (int n = 0; n < 5; ++n)
    set_field(ObjectType::wall, n, 1, values[static_cast<std::size_t>(n)]);
  search(downs(4) + "Space Del \"1\" Enter " + ups(4) + objects_range("0", "4") +
         "F5 Enter Enter Enter Space");
  EXPECT_EQ(ps.run.found_count, 3);
  EXPECT_EQ(ps.run.same_count, 3);
  EXPECT_EQ(found_list(), (std::vector<int>{0, 1, 2}));
}

TEST_F(WallRunTest, ValuesAllNeverMatchesBeyondItsBounds) {
  set_field(ObjectType::wall, 0, 1, 1000000);
  set_field(ObjectType::wall, 0, 2, -1000000);
  int expected = 0;
  // The bounds are -999999 and 999999, so the two coordinates set above lie just one step outside.
  // That leaves 15 of the wall's 17 fields, and the assertion below confirms that no other field
  // is out of bounds.
  for (int f = 1; f <= field_count(ObjectType::wall); ++f)
    expected += std::abs(field(ObjectType::wall, 0, f)) <= 999999 ? 1 : 0;
  ASSERT_EQ(expected, 15);
  search(objects_range("0", "0") + "F5 \"p\" Space");
  EXPECT_EQ(ps.run.found_count, expected);
  EXPECT_EQ(ps.run.same_count, expected);
}

TEST_F(WallRunTest, EscAtTheThirdHitCancels) {
  for (int n : {2, 5, 7, 9})
    set_field(ObjectType::wall, n, k_lotag, 42);
  // Makes sure that no other field of any wall holds 42, since the run looks at every field and an
  // extra hit would shift the third prompt.
  ASSERT_EQ(fields_where(ObjectType::wall, [](int v, int) { return v == 42; }).size(), 4u);
  search_until_keys_run_out(values_one("42") + "F5 Enter Enter Esc");
  EXPECT_EQ(ps.run.run_status, "Cancelled");
  // The hit at wall 7 counts as found as soon as it is prompted, but Esc leaves it out of the same
  // and skipped counts. Hence 3 found and 2 the same, with Unchanged showing 3 - 0 = 3.
  EXPECT_EQ(ps.run.found_count, 3);
  EXPECT_EQ(ps.run.same_count, 2);
  EXPECT_EQ(ps.run.changed_count, 0);
  EXPECT_EQ(cells(19, 40 - 8, 16), "Search Cancelled");
  EXPECT_EQ(cells(20, 30, 3), " 3 ");
  EXPECT_EQ(cells(22, 30, 3), " 3 ");
  EXPECT_EQ(cells(22, 61, 3), " 2 ");
  EXPECT_EQ(cells(20, 61, 3), " 0 ");
  // The browser stands on the latest hit.
  EXPECT_EQ(ps.current_object, 7);
  EXPECT_EQ(ps.current_field, k_lotag);
  EXPECT_EQ(cells(9, 2, 15), "WALL Number 7 :");
}

TEST_F(WallRunTest, AutomaticRunKeys) {
  struct Case {
    std::string keys;  // from F5 on
    std::vector<int> written;
    std::int64_t found;
    std::string status;
  };
  // In the last case Enter applies the hit on wall 0 and Space skips wall 1. The p at wall 2
  // applies that hit and makes the run automatic again, so wall 1 alone keeps its lotag. In the
  // middle case Esc at wall 1 cancels, which gives two hits found but one written.
  const std::vector<Case> cases = {
      // ESC typed ahead: the current hit is still applied.
      {"F5 !Esc Space", {0}, 1, "Cancelled"},
      // P typed ahead: this hit and the next are prompted.
      {"F5 !\"p\" Enter Esc Space", {0}, 2, "Cancelled"},
      {"F5 !\"p\" Enter Space \"p\" Space",
       {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
       20,
       "Finished"},
  };
  for (const Case& c : cases) {
    for (int n = 0; n < 20; ++n)
      set_field(ObjectType::wall, n, k_lotag, original[static_cast<std::size_t>(n)]);
    ps.search.field_selection.fill(false);
    search(replace_value_auto("7") + only_current_field() + c.keys);
    std::vector<int> expected = original;
    for (int n : c.written)
      expected[static_cast<std::size_t>(n)] = 7;
    EXPECT_EQ(lotags(), expected) << c.keys;
    EXPECT_EQ(ps.run.found_count, c.found) << c.keys;
    EXPECT_EQ(ps.run.run_status, c.status) << c.keys;
  }
}

// Every field of every wall replaced in one automatic run: each hit builds on the ones
// before it in the same object, and every object reaches the working copy.
TEST_F(WallRunTest, ReplacingEveryFieldKeepsEveryEarlierHitOfTheObject) {
  std::vector<std::vector<std::int32_t>> expected;
  for (int n = 0; n < 20; ++n) {
    expected.emplace_back();
    for (int f = 1; f <= field_count(ObjectType::wall); ++f) {
      // Held in 64 bits so that adding 1 to the highest 4-byte value can't overflow.
      const std::int64_t v = field(ObjectType::wall, n, f);
      const FieldRange range =
          field_range(field_width(ObjectType::wall, f), field_signed(ObjectType::wall, f));
      // A field already at the top of its range keeps its value: 255 in an unsigned byte would
      // become 256, which is refused.
      expected.back().push_back(static_cast<std::int32_t>(v + 1 <= range.highest ? v + 1 : v));
    }
  }
  search(replace_function_auto("elemx+1") + "F5 Space");
  EXPECT_EQ(ps.run.run_status, "Finished");
  EXPECT_EQ(ps.run.found_count, 20 * field_count(ObjectType::wall));
  // Read back from the working copy itself: the run holds nothing back after it ends.
  for (int n = 0; n < 20; ++n)
    for (int f = 1; f <= field_count(ObjectType::wall); ++f)
      EXPECT_EQ(field(ObjectType::wall, n, f),
                expected[static_cast<std::size_t>(n)][static_cast<std::size_t>(f - 1)])
          << "wall " << n << " field " << f;
}

// A write of the working copy that fails during an automatic run ends the program
// without the save question, as a failed edit does: where the held objects are written,
// when they reach their bound or as the run ends.
TEST_F(WallRunTest, FailedWriteDuringARunEndsTheProgram) {
  const int walls = ps.object_count(ObjectType::wall);
  // Each wall counts as 32 towards the bound. With a bound of 1 or 3 walls the write fails as soon
  // as that many are held. With one wall more than the map has, the bound is never reached, so all
  // 20 walls are run and the write at the end fails.
  const struct {
    int bound_in_walls;
    int walls_run;
  } cases[] = {{1, 1}, {3, 3}, {walls + 1, walls}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound_in_walls);
    open("walls 20", ObjectType::wall);
    ps.search = SearchSettings{};  // the form's typed texts are kept from run to run
    // The path is taken now because the failed run deletes the file, and the check below needs to
    // know where it was.
    const std::string copy = ps.doc.working_copy_path();
    ASSERT_TRUE(make_working_copy_writes_fail(ps.doc));
    ps.doc.set_held_bound(static_cast<std::size_t>(c.bound_in_walls * 32));
    // No key follows F5, as the run must end in the exception before any report could wait for
    // one.
    con.queue_script(parse_key_script(replace_function_auto("elemx+1") + "F5"));
    EXPECT_THROW(open_search_form(ps), ProgramFatal);
    EXPECT_EQ(row(22), " *** ERROR - program execution terminated ***");
    EXPECT_FALSE(ps.doc.has_unsaved_changes());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(ps.run.found_count, c.walls_run * field_count(ObjectType::wall))
        << "the hits of the walls held, then the end";
  }
}

// Each wall but the first and the last visited twice, every field replaced by field 1 plus 1: each
// visit reads back the values the run has already written, the held ones included,
// whatever the bound on the held objects.
TEST_F(WallRunTest, ARunReadingWhatItChangedSeesEveryChangeItHolds) {
  const int walls = ps.object_count(ObjectType::wall);
  const int fields = field_count(ObjectType::wall);
  std::vector<std::vector<std::int32_t>> expected(static_cast<std::size_t>(walls));
  for (int n = 0; n < walls; ++n)
    for (int f = 1; f <= fields; ++f)
      expected[static_cast<std::size_t>(n)].push_back(field(ObjectType::wall, n, f));
  for (int n = 0; n < walls; ++n) {
    std::vector<std::int32_t>& v = expected[static_cast<std::size_t>(n)];
    // Replays the run by hand. Field 1 comes first and feeds the others: if it holds 10, the first
    // visit makes it 11 and the rest 12, and the second visit makes it 12 and the rest 13. The
    // first and last walls get a single visit.
    for (int visit = 0; visit < (n == 0 || n == walls - 1 ? 1 : 2); ++visit)
      for (int f = 1; f <= fields; ++f) {
        // The sum is done in float and then rounded, since a float can't hold every whole number
        // above 16777216 and an integer sum could differ there.
        const auto proposed = std::llrint(static_cast<float>(v[0]) + 1.0f);
        const FieldRange range =
            field_range(field_width(ObjectType::wall, f), field_signed(ObjectType::wall, f));
        // A proposal outside the field's range leaves the field as it was, and later fields and
        // visits go on from that old value.
        if (proposed >= range.lowest && proposed <= range.highest)
          v[static_cast<std::size_t>(f - 1)] = static_cast<std::int32_t>(proposed);
      }
  }
  // The bounds run from less than one wall, through five walls, to the document's own limit, so
  // values are read back both after early writes and while still held.
  for (const std::size_t bound : {std::size_t{1}, std::size_t{5 * 32}, MapDocument::k_held_bound}) {
    SCOPED_TRACE(bound);
    open("walls 20", ObjectType::wall);
    ps.search = SearchSettings{};  // the form's typed texts are kept from run to run
    ps.doc.set_held_bound(bound);
    // select# 1, 2, 3, ... gives walls 0, 1, 1, 2, 2, ..., 18, 18, 19 and then 19.25,
    // beyond the last wall, which ends the walk.
    search(replace_function_auto("elem(1)+1") + objects_function("select#/2-0.25") + "F5 Space");
    EXPECT_EQ(ps.run.run_status, "Finished");
    // With 20 walls this is 38 visits of 17 fields, 646 hits.
    EXPECT_EQ(ps.run.found_count, (2 * walls - 2) * fields);
    for (int n = 0; n < walls; ++n)
      for (int f = 1; f <= fields; ++f)
        ASSERT_EQ(field(ObjectType::wall, n, f), expected[static_cast<std::size_t>(n)][f - 1])
            << "wall " << n << " field " << f;
  }
}

TEST_F(WallRunTest, FailingReplacementFormulaProposesThePresentValue) {
  set_field(ObjectType::wall, 0, k_lotag, 4);
  set_field(ObjectType::wall, 1, k_lotag, 0);
  // Wall 0 gives 8/4 = 2 and is changed. Wall 1 divides by zero, so its present 0 is proposed
  // again and counted as the same, not as skipped or out of range.
  search(replace_function_auto("8/elemx") + only_current_field() + objects_range("0", "1") +
         "F5 Space");
  EXPECT_EQ(field(ObjectType::wall, 0, k_lotag), 2);
  EXPECT_EQ(field(ObjectType::wall, 1, k_lotag), 0);
  EXPECT_EQ(ps.run.changed_count, 1);
  EXPECT_EQ(ps.run.same_count, 1);
}

class SpriteRunTest : public SearchTest {
 protected:
  void SetUp() override { open("sample", ObjectType::sprite); }
};

TEST_F(SpriteRunTest, ValuesOneMinusOneHitsInSpriteAndFieldOrder) {
  const auto hits = fields_where(ObjectType::sprite, [](int v, int) { return v == -1; });
  // With only a few hits the order check further down would prove little.
  ASSERT_GT(hits.size(), 3u);
  // Each hit is given its own hit number, so the values show the order of the hits.
  search(replace_function_auto("tfound#") + values_one("1-") + "F5 Space");
  EXPECT_EQ(ps.run.found_count, static_cast<std::int64_t>(hits.size()));
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const auto [n, f] = hits[i];
    EXPECT_EQ(field(ObjectType::sprite, n, f), static_cast<int>(i) + 1)
        << "sprite " << n << " field " << f;
  }
  // Hit numbers start at 1 and can't equal the -1 they replace, so every hit counts as changed.
  EXPECT_EQ(ps.run.changed_count, static_cast<std::int64_t>(hits.size()));
}

TEST_F(SpriteRunTest, PlainSearchWithPAtTheFirstPrompt) {
  const auto hits = fields_where(ObjectType::sprite, [](int v, int) { return v == -1; });
  // The p at the first prompt lets the run pass the remaining hits without asking, so one Space
  // for the report is all that is left to type.
  search(values_one("1-") + "F5 \"p\" Space");
  EXPECT_EQ(ps.run.found_count, static_cast<std::int64_t>(hits.size()));
  EXPECT_EQ(ps.run.same_count, ps.run.found_count);
  EXPECT_EQ(ps.run.changed_count, 0);
  EXPECT_FALSE(ps.doc.has_unsaved_changes());
  // The prompts at hits work with these two fields, so the run has to leave them set for the
  // browser again.
  EXPECT_EQ(ps.edit_mode, EditMode::prompt);
  EXPECT_EQ(ps.edit_context, EditContext::browser);
}

TEST_F(SpriteRunTest, TwoHitsInOneSpriteGiveOneFoundEntry) {
  set_field(ObjectType::sprite, 2, 4, 99);
  set_field(ObjectType::sprite, 2, 9, 99);
  ASSERT_EQ(fields_where(ObjectType::sprite, [](int v, int) { return v == 99; }),
            (std::vector<std::pair<int, int>>{{2, 4}, {2, 9}}));
  search(values_one("99") + "F5 \"p\" Space");
  EXPECT_EQ(ps.run.found_count, 2);
  // The list holds objects, not hits, so both hits in sprite 2 share one entry. The assertion
  // comes first so that entry 1 is read only if it was filled.
  ASSERT_EQ(ps.search.found_list_count, 1);
  EXPECT_EQ(ps.search.found_list[1], 2);
}

TEST_F(SpriteRunTest, OutOfRangeReplacementOnAOneByteField) {
  constexpr int k_clipdist = 8;  // 1 byte unsigned
  ps.current_field = k_clipdist;
  struct Case {
    std::string options;
    std::string at_hit;
    std::int32_t value;
    std::int64_t changed, skipped, out_of_range;
  };
  // 300 doesn't fit in one byte. At a prompt, Enter on it is refused and counted as out of range,
  // and the prompt stays open: typing 200 then changes the field, while Space adds a skip to the
  // count. The automatic run doesn't ask; it keeps the 5 and counts neither a change nor a skip.
  const std::vector<Case> cases = {
      {replace_value("300"), "Enter Del \"200\" Enter", 200, 1, 0, 1},
      {replace_value("300"), "Enter Space", 5, 0, 1, 1},
      {replace_value_auto("300"), "", 5, 0, 0, 1},
  };
  for (const Case& c : cases) {
    set_field(ObjectType::sprite, 0, k_clipdist, 5);
    ps.search.field_selection.fill(false);
    search(c.options + only_current_field() + objects_range("0", "0") + values_one("5") + "F5 " +
           c.at_hit + " Space");
    EXPECT_EQ(field(ObjectType::sprite, 0, k_clipdist), c.value) << c.options << c.at_hit;
    EXPECT_EQ(ps.run.found_count, 1);
    EXPECT_EQ(ps.run.changed_count, c.changed) << c.at_hit;
    EXPECT_EQ(ps.run.skipped_count, c.skipped) << c.at_hit;
    EXPECT_EQ(ps.run.out_of_range_count, c.out_of_range) << c.at_hit;
  }
  set_field(ObjectType::sprite, 0, k_clipdist, 5);
  // The field selected by the last case is still in force, so only_current_field(), which needs an
  // empty selection, is left out. The script stops at the refusal, which keeps the range message
  // on the screen.
  search_until_keys_run_out(replace_value("300") + objects_range("0", "0") + values_one("5") +
                            "F5 Enter");
  EXPECT_EQ(row(21), "   * The largest possible numeric range for this item is:");
  EXPECT_EQ(row(22), "     from:   0       to:   255");
}

TEST(TypesAllRunTest, MapWithoutSpritesEndsOnWalls) {
  // The local class makes the fixture's protected members public, and the empty TestBody lets it
  // be created as a plain object.
  class Run : public SearchTest {
    void TestBody() override {}

   public:
    using SearchTest::fields_where;
    using SearchTest::open;
    using SearchTest::ps;
    using SearchTest::search;
  } t;
  t.open("nosprites", ObjectType::sector);
  const auto is_zero = [](int v, int) { return v == 0; };
  // Counted before the run, over sectors and walls only, as the map has no sprites to add hits.
  const std::size_t expected = t.fields_where(ObjectType::sector, is_zero).size() +
                               t.fields_where(ObjectType::wall, is_zero).size();
  t.search(values_one("0") + downs(11) + "Space " + ups(11) + "F5 \"p\" Space");
  // The run ends on the last type that has objects, so the browser is not left on a sprite that
  // doesn't exist.
  EXPECT_EQ(t.ps.current_type, ObjectType::wall);
  EXPECT_EQ(t.ps.run.found_count, static_cast<std::int64_t>(expected));
  EXPECT_EQ(t.ps.run.run_status, "Finished");
}

}  // namespace
}  // namespace quarrix

namespace quarrix {
namespace {

TEST(LongRunTest, CountsBeyondSixteenBitsAndAFullFoundList) {
  class Run : public SearchTest {
    void TestBody() override {}

   public:
    using SearchTest::cells;
    using SearchTest::open;
    using SearchTest::ps;
    using SearchTest::search_until_keys_run_out;
  } t;
  t.open("walls 2000", ObjectType::wall);
  // P at the first prompt: every field of every wall is a hit, passed as it is.
  t.search_until_keys_run_out("F5 \"p\"");
  // 34000 is beyond 32767, the most a signed 16-bit counter can hold.
  EXPECT_EQ(t.ps.run.found_count, 2000 * 17);
  EXPECT_EQ(t.ps.run.same_count, 2000 * 17);
  // The found list stops growing at its capacity while the hit counters go on. Entries start at 1
  // and each wall is listed once, so entry 1000 is wall 999.
  EXPECT_EQ(t.ps.search.found_list_count, k_found_list_capacity);
  EXPECT_EQ(t.ps.search.found_list[1000], 999);
  EXPECT_EQ(t.cells(20, 30, 7), " 34000 ");
  EXPECT_EQ(t.cells(22, 61, 7), " 34000 ");
}

}  // namespace
}  // namespace quarrix
