/*
 * Checks the report box that closes a search run. Most tests play a key script through the search
 * form and read the box back from the console's cells; one fills the counters in ps.run by hand
 * and calls show_search_report itself. Where a test looks at the box, the script has to run out
 * while the report waits for a key, because a key that closes the report also clears its rows.
 */
#include "run_keys.h"
#include "search/search_run.h"
#include "state/program_exit.h"

namespace quarrix {
namespace {

class ReportTest : public SearchTest {
 protected:
  void SetUp() override { open("sample", ObjectType::sector); }
  // Values One 12345 finds nothing in the sample.
  const std::string no_hits = values_one("12345");
};

TEST_F(ReportTest, LayoutOfTheBox) {
  search_until_keys_run_out(no_hits + "F5");
  EXPECT_EQ(cells(19, 33, 15), "Search Finished");
  EXPECT_EQ(foreground(19, 33), colour::yellow);
  EXPECT_EQ(background(19, 33), colour::cyan);
  EXPECT_EQ(cells(19, 8, 1), "\xC9");
  EXPECT_EQ(cells(19, 72, 1), "\xBB");
  EXPECT_EQ(cells(23, 8, 1), "\xC8");
  EXPECT_EQ(foreground(19, 8), colour::red);
  EXPECT_EQ(cells(20, 12, 21), " RESULTS:   Found: 0 ");
  EXPECT_EQ(cells(21, 12, 21), "          Changed: 0 ");
  EXPECT_EQ(cells(22, 12, 21), "        Unchanged: 0 ");
  EXPECT_EQ(cells(20, 38, 26), "\xDA\xC4\xC4\xC4\xC4\xC4 Skipped by user: 0 ");
  EXPECT_EQ(cells(21, 38, 26), "\xC3\xC4\xC4 Out of Valid Range: 0 ");
  // The Unchanged count is written over the start of the line beside it.
  EXPECT_EQ(cells(22, 30, 34), " 0 \xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4 Same to start with: 0 ");
  EXPECT_EQ(foreground(20, 31), colour::light_cyan);
  EXPECT_EQ(foreground(20, 12), colour::white);
}

// Counts of a run whose select function visits objects again and again: the numbers stay
// inside their columns, so the lines' corners and the frame stay whole.
TEST_F(ReportTest, LargeCountsKeepTheFrameAndTheCorners) {
  // Left counts have seven columns and right counts ten. A longer number is cut to whole thousands
  // and marked k, without rounding: 123456789 becomes 123456k and 12345678901 becomes 12345678k,
  // while 9876543210 just fits. Unchanged has no counter of its own here; it is found less
  // changed, so 9999999 - 1234567 gives 8765432.
  const struct {
    std::int64_t found, changed, skipped, out_of_range, same;
    const char* rows[3];  // columns 8 to 72
  } cases[] = {
      {9999999,
       1234567,
       1234567,
       7654321,
       9999999,
       {"\xBA    RESULTS:   Found: 9999999\xDA\xC4\xC4\xC4\xC4\xC4 Skipped by user: 1234567   \xBA",
        "\xBA             Changed: 1234567\xC3\xC4\xC4 Out of Valid Range: 7654321   \xBA",
        "\xBA           Unchanged: 8765432\xC1\xC4\xC4 Same to start with: 9999999   \xBA"}},
      {123456789,
       0,
       12345678901,
       9876543210,
       0,
       {"\xBA    RESULTS:   Found: 123456k\xDA\xC4\xC4\xC4\xC4\xC4 Skipped by user: 12345678k \xBA",
        "\xBA             Changed: 0      \xC3\xC4\xC4 Out of Valid Range: 9876543210\xBA",
        "\xBA           Unchanged: 123456k\xC1\xC4\xC4 Same to start with: 0         \xBA"}},
  };
  for (const auto& c : cases) {
    ps.run.found_count = c.found;
    ps.run.changed_count = c.changed;
    ps.run.skipped_count = c.skipped;
    ps.run.out_of_range_count = c.out_of_range;
    ps.run.same_count = c.same;
    ps.run.last_hit_object = 0;
    ps.run.last_hit_field = 1;
    // No keys are queued, so the report draws itself and throws at its first wait, which leaves
    // the box on the screen to be read.
    EXPECT_THROW(show_search_report(ps), ScriptExhausted);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(cells(20 + r, 8, 65), c.rows[r]) << "found " << c.found << ", row " << 20 + r;
    EXPECT_EQ(cells(19, 72, 1), "\xBB");
    EXPECT_EQ(cells(23, 72, 1), "\xBC");
  }
}

TEST_F(ReportTest, TitleIsCentred) {
  search_until_keys_run_out(replace_value("3") + no_hits + "F5");
  // The title has 27 characters, so it starts 13 columns left of column 40. The shorter "Search
  // Finished" has 15 and starts at 33, around the same centre.
  EXPECT_EQ(cells(19, 40 - 13, 27), "Search and Replace Finished");
}

TEST_F(ReportTest, KeysTypedAheadAreDiscardedBeforeAndAfterTheKey) {
  // The keys after each "!" are typed ahead. If the report did not drop abc before its wait and
  // xyz after the Space, keys would be left over or would answer the wrong prompt.
  search(no_hits + "F5 !\"abc\" Space !\"xyz\"");
  EXPECT_TRUE(con.script_empty());
  for (int r = 19; r <= 24; ++r)
    EXPECT_EQ(row(r), "") << "row " << r;
}

TEST_F(ReportTest, F2ShowsTheLegendAndWaitsAgain) {
  search_until_keys_run_out(no_hits + "F5 F2");
  EXPECT_EQ(row(24).find("SPACE  ESC  Q  F2"), std::size_t{30});
  // An empty row 20 shows that the box has made way for the legend, and the script running out
  // shows that F2 did not close the report.
  EXPECT_EQ(row(20), "");
}

TEST_F(ReportTest, QuitLeavesTheProgram) {
  con.queue_script(parse_key_script(no_hits + "F5 \"q\""));
  // The quit leaves the form as an exception, so the fixture's search(), which expects a normal
  // return, can't be used.
  EXPECT_THROW(open_search_form(ps), ProgramQuit);
}

TEST_F(ReportTest, LatestHitOfATypesAllRunIsKeptWithinTheLastType) {
  // The last hit is in a sector numbered beyond the walls; the run ends on the sprites.
  open("sample", ObjectType::sector);
  const int sectors = ps.object_count(ObjectType::sector);
  const int sprites = ps.object_count(ObjectType::sprite);
  ASSERT_GT(sectors, 1);
  set_field(ObjectType::sector, sectors - 1, 23, 4321);
  // The value must stand in the sector alone, since a hit in a wall or sprite would come later and
  // become the latest one.
  ASSERT_EQ(fields_where(ObjectType::sprite, [](int v, int) { return v == 4321; }).size(), 0u);
  ASSERT_EQ(fields_where(ObjectType::wall, [](int v, int) { return v == 4321; }).size(), 0u);
  ps.current_field = 23;
  // Item 12 of the form makes the run cover all types. Enter answers the prompt at the single hit
  // and Space closes the report.
  search(values_one("4321") + downs(11) + "Space " + ups(11) + "F5 Enter Space");
  EXPECT_EQ(ps.run.found_count, 1);
  EXPECT_EQ(ps.current_type, ObjectType::sprite);
  // The hit's object number is cut to the last sprite: with 10 sectors and 4 sprites, sector 9
  // would leave the browser on sprite 3.
  EXPECT_EQ(ps.current_object, std::min(sectors - 1, sprites - 1));
  EXPECT_EQ(ps.current_field, 23);
}

}  // namespace
}  // namespace quarrix
