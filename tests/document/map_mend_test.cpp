/*
 * Plans mends for maps damaged in known ways and compares them with what is expected, value by
 * value. A map is made from named arguments and read back as bytes; plan_mends_bytes turns these
 * into the problems found, the values to set, a reason for each problem it leaves, and the counts
 * of a check after the mend. set_mend_values then writes the values into the same bytes, which
 * must equal a separately made clean map. Other tests cover what is refused or kept back, and the
 * texts shown for steps and counts.
 */
#include "document/map_mend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_fixture.h"

namespace quarrix {
namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's M.MAP. Within one test
// the calls of made share that file name, and each call replaces the map of the one before.
class MapMendTest : public ::testing::Test {
 protected:
  // Returns a copy of the file's bytes, so a map got earlier stays valid when the next call
  // overwrites M.MAP. The check is an EXPECT because GoogleTest's ASSERT macros return without a
  // value and cannot stand in a function that returns one.
  std::string made(const std::string& args) {
    const std::string path = dir.file("M.MAP");
    EXPECT_TRUE(make_map(args, path)) << args;
    const Bytes b = read_bytes(path);
    return std::string(b.begin(), b.end());
  }

  TempDir dir;
};

// Keeps the order of mends.values, so comparing two reports checks the order of the values as well
// as their text. The "M" given as the map's name is the "M: " in front of the expected lines.
std::vector<std::string> report_of(const MapMends& mends) {
  std::vector<std::string> lines;
  for (const MendValue& v : mends.values)
    lines.push_back(mend_line("M", v));
  return lines;
}

// The clean map is not always the sample: where the damage has lost what the sample held, as in
// sides-apart, the row names another map that fits the mended values.
struct MendRow {
  const char* damaged;  // the map maker's arguments
  std::vector<std::string> report;
  const char* clean;  // the map the mend gives back
};

// Each damaged map, the values its mend sets, and the clean map it gives back byte for
// byte; the check of the result finds nothing but the sample's trailer.
TEST_F(MapMendTest, EachDamagedMapGivesBackItsCleanMap) {
  // The rows also fix the order of the values. In mixed-faults the point2 of wall 14 comes before
  // the nextwall of wall 11, since loops are closed before links are set, and the sprite comes
  // last. A mend may also fall on the partner: in one-sided it is wall 11 that gets both values, 1
  // and 0.
  const MendRow rows[] = {
      {"bad-nextwall", {"M: wall 1 nextwall: 9000 -> 11: the wall along it in reverse"}, "sample"},
      {"lost-nextwall", {"M: wall 1 nextwall: -1 -> 11: the wall along it in reverse"}, "sample"},
      {"one-sided",
       {"M: wall 11 nextwall: -1 -> 1: the wall along it in reverse",
        "M: wall 11 nextsector: -1 -> 0: the wall along it in reverse"},
       "sample"},
      {"bad-nextsector", {"M: wall 1 nextsector: 99 -> 1: the sector of its nextwall"}, "sample"},
      {"half-link", {"M: wall 1 nextsector: -1 -> 1: the sector of its nextwall"}, "sample"},
      {"wrong-nextsector", {"M: wall 1 nextsector: 2 -> 1: the sector of its nextwall"}, "sample"},
      {"white-nextsector",
       {"M: wall 5 nextsector: 2 -> -1: no wall runs along it in reverse"},
       "sample"},
      {"sides-apart",
       {"M: wall 1 nextwall: 11 -> -1: no wall runs along it in reverse",
        "M: wall 1 nextsector: 1 -> -1: no wall runs along it in reverse",
        "M: wall 11 nextwall: 1 -> -1: no wall runs along it in reverse",
        "M: wall 11 nextsector: 0 -> -1: no wall runs along it in reverse"},
       "sides-apart-white"},
      {"open-loop",
       {"M: wall 14 point2: 13 -> 15: the wall no point2 leads to, which closes the loops"},
       "sample"},
      {"bad-sectnum",
       {"M: sprite 2 sectnum: 9000 -> 1: the sector that holds its position"},
       "sample"},
      {"sprite-outside",
       {"M: sprite 4 sectnum: 2 -> 3: the sector that holds its position"},
       "sprite-outside-mended"},
      {"rooms-over-bad-sectnum",
       {"M: sprite 4 sectnum: 9000 -> 2: the sector that holds its position and height"},
       "rooms-over"},
      {"bad-cursectnum",
       {"M: header cursectnum: 4 -> 0: the sector that holds the start position"},
       "sample"},
      {"mixed-faults",
       {"M: wall 14 point2: 13 -> 15: the wall no point2 leads to, which closes the loops",
        "M: wall 11 nextwall: -1 -> 1: the wall along it in reverse",
        "M: wall 11 nextsector: -1 -> 0: the wall along it in reverse",
        "M: wall 15 nextsector: 3 -> 1: the sector of its nextwall",
        "M: sprite 2 sectnum: 9000 -> 1: the sector that holds its position"},
       "sample"},
      {"start-outside",
       {"M: header cursectnum: 0 -> 2: the sector that holds the start position"},
       "start-outside-mended"},
  };
  for (const MendRow& row : rows) {
    SCOPED_TRACE(row.damaged);
    std::string bytes = made(row.damaged);
    const MapMends mends = plan_mends_bytes(bytes);
    EXPECT_EQ(report_of(mends), row.report);
    // Errors and warnings together must all be mendable, so a row cannot pass while one of its
    // problems is left over.
    EXPECT_EQ(mends.mendable(), mends.before.errors + mends.before.warnings);
    EXPECT_EQ(mends.after.errors + mends.after.warnings, 0);
    // Changes bytes in place. The plan has to be made before this, from the damaged values that
    // the report names as the old ones.
    set_mend_values(bytes, mends.values);
    // Compared with == inside EXPECT_TRUE, so that a failure prints the name of the clean map and
    // not two whole binary maps.
    EXPECT_TRUE(bytes == made(row.clean)) << "not the map " << row.clean;
    // Planning again on the mended bytes must give nothing to set: one pass is enough, and a
    // second changes nothing.
    EXPECT_TRUE(plan_mends_bytes(bytes).values.empty());
  }
}

// One problem that must stay. A map with several such problems has a row for each, as
// open-loop-two does for its broken loop and for the link that cannot be judged because of it.
struct RefusalRow {
  const char* damaged;
  const char* place;   // of the problem left
  const char* reason;  // why it is left
};

// What the map does not determine is left, with its reason, and nothing else changes.
TEST_F(MapMendTest, WhatTheMapDoesNotDetermineIsLeftWithItsReason) {
  const RefusalRow rows[] = {
      {"too-many-sectors", "header numsectors",
       "which objects to leave out is the designer's choice"},
      {"too-many-sprites", "header numsprites",
       "which objects to leave out is the designer's choice"},
      {"truncated", "header numsectors", "the file ends early: what is missing cannot be made up"},
      {"cut-walls", "header numwalls", "the file ends early: what is missing cannot be made up"},
      {"cut-sprites", "header numsprites",
       "the file ends early: what is missing cannot be made up"},
      {"short21", "file", "the file ends early: what is missing cannot be made up"},
      {"version6", "header mapversion", "only maps of version 7, 8 and 9 are mended"},
      {"overlap", "sector 1 wallptr", "which walls belong to which sector is not known"},
      {"bad-wallptr", "sector 2 wallptr", "which walls belong to which sector is not known"},
      {"orphan-walls", "sector 3 wallnum", "which walls belong to which sector is not known"},
      {"two-walls", "sector 4 wallnum",
       "which walls the sector should have is the designer's choice"},
      {"bad-point2", "wall 2 point2", "no one point2 closes every loop of the sector"},
      {"open-loop-two", "wall 14 point2", "no one point2 closes every loop of the sector"},
      {"open-loop-two", "wall 9 nextwall",
       "a sector's loops are broken: where its walls end is not known"},
      {"two-along", "wall 1 nextwall", "more than one wall runs along it in reverse"},
      {"bad-statnum", "sprite 3 statnum", "which status list a sprite belongs on is the game's"},
      {"rooms-over-both", "sprite 4 sectnum", "several sectors hold the position and its height"},
      {"nosectors", "sprite 0 sectnum", "no sector holds the position"},
  };
  for (const RefusalRow& row : rows) {
    // Names the place as well as the map, because two rows share the map open-loop-two.
    SCOPED_TRACE(std::string(row.damaged) + ": " + row.place);
    const MapMends mends = plan_mends_bytes(made(row.damaged));
    bool found = false;
    // step_of and refusal run parallel to before.problems: entry i of each tells what became of
    // problem i. The loop does not stop at the first match, so every problem at the row's place is
    // checked.
    for (std::size_t i = 0; i < mends.before.problems.size(); ++i) {
      if (problem_place(mends.before.problems[i]) != row.place)
        continue;
      found = true;
      // -1 stands for no step, which is when the refusal holds the reason.
      EXPECT_EQ(mends.step_of[i], -1);
      EXPECT_EQ(refusal_reason(mends.refusal[i]), row.reason);
    }
    // Without this a row whose place matches no problem would pass with nothing compared.
    EXPECT_TRUE(found);
    // Only the start of a map without sectors is mended among these.
    if (std::string(row.damaged) != "nosectors") {
      EXPECT_TRUE(mends.values.empty());
    }
  }
}

// A mend that would bring up a new problem is kept back alone: the others still go.
TEST_F(MapMendTest, AMendThatWouldMakeANewProblemIsKeptBackAlone) {
  // The map has a sprite that can be mended and a wall link whose mend is refused, which shows
  // that the two are decided apart.
  const MapMends mends = plan_mends_bytes(made("kept-back"));
  EXPECT_EQ(report_of(mends),
            std::vector<std::string>{
                "M: sprite 2 sectnum: 9000 -> 1: the sector that holds its position"});
  bool kept = false;
  for (std::size_t i = 0; i < mends.before.problems.size(); ++i)
    if (problem_place(mends.before.problems[i]) == "wall 0 nextwall") {
      kept = true;
      EXPECT_EQ(refusal_reason(mends.refusal[i]),
                "mending it would bring up a problem the map does not have");
    }
  EXPECT_TRUE(kept);
  // Exactly one problem fewer: the sprite's is gone, the wall's is still counted, and no new one
  // has come up.
  EXPECT_EQ(mends.after.errors + mends.after.warnings,
            mends.before.errors + mends.before.warnings - 1);
}

// The start of a map without sectors, which no sector can hold, becomes none.
TEST_F(MapMendTest, AStartThatNoSectorHoldsBecomesNone) {
  // The value 65535 is -1 in 16 bits, and the report shows it unsigned.
  const MapMends mends = plan_mends_bytes(made("nosectors"));
  EXPECT_EQ(report_of(mends),
            std::vector<std::string>{
                "M: header cursectnum: 0 -> 65535: no sector holds the start position"});
}

// What the check list shows of a mend, and row 22's count of what was done.
TEST_F(MapMendTest, StepTextsNameEveryValue) {
  // The problem is wall 1's; only wall 11 changes.
  const MapMends one_sided = plan_mends_bytes(made("one-sided"));
  // An ASSERT, since the text below only makes sense if the first problem is wall 1's. The text
  // starts with "wall 11:" because the values fall on another object than the problem does.
  ASSERT_EQ(problem_place(one_sided.before.problems[0]), "wall 1 nextwall");
  EXPECT_EQ(mend_step_text(one_sided, 0),
            "wall 11: nextwall 1, nextsector 0 (the wall along it in reverse)");
  // Here the problem and the value are both wall 1's, so the text leaves the object out.
  const MapMends lost = plan_mends_bytes(made("lost-nextwall"));
  EXPECT_EQ(mend_step_text(lost, 0), "nextwall 11 (the wall along it in reverse)");
  const MapMends start = plan_mends_bytes(made("bad-cursectnum"));
  EXPECT_EQ(mend_step_text(start, 0), "cursectnum 0 (the sector that holds the start position)");
  // Wall 1 white leaves wall 11 pointing one way: a step of its own.
  const MapMends apart = plan_mends_bytes(made("sides-apart"));
  // Stops the test unless there are two steps, one for each side of the pair. Each sets nextwall
  // and nextsector to -1, which makes the four values counted below.
  ASSERT_EQ(apart.steps.size(), 2u);
  EXPECT_EQ(mend_step_text(apart, 0),
            "nextwall -1, nextsector -1 (no wall runs along it in reverse)");
  // Objects are counted once however many of their fields change: two fields each on walls 1 and
  // 11 are 4 values of 2 walls.
  EXPECT_EQ(mend_count_text(apart.values), "4 values of 2 walls");
  std::vector<MendValue> mixed = apart.values;
  // Added by hand to get a mix no single map above gives: 4 + 1 + 1 = 6 values. The header's entry
  // also carries ObjectType::sector and object 0, yet it must count as the header and not as a
  // sector.
  mixed.push_back({CheckPlace::object, ObjectType::sprite, 3, 14, 0, 1, MendWhy::sector_at});
  mixed.push_back({CheckPlace::header, ObjectType::sector, 0, 6, 4, 0, MendWhy::start_at});
  EXPECT_EQ(mend_count_text(mixed), "6 values of 2 walls, 1 sprite and the header");
}

}  // namespace
}  // namespace quarrix
