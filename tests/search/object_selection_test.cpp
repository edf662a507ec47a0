/*
 * Drives the search form with scripted keys to check how the objects to search are chosen: by a
 * number range, by a typed list or by a select function. Tests read the outcome from ps.search,
 * from the marks on the form items and from screen cells. The choices share state: walls(n),
 * sprites(n) and objsrch() fill the same object list that is typed by hand, and a choice left with
 * Esc or an empty list falls back to all objects. Scripts for search leave the form again, while
 * search_until_keys_run_out is used where the form must still be on the screen.
 */
#include "search_fixture.h"

namespace quarrix {
namespace {

// Items 8 to 11 from item 1.
const std::string k_objects_range = downs(8);
const std::string k_objects_specific = downs(9);
const std::string k_objects_function = downs(10);

// Entries are counted from 1, so slot 0 is skipped and the slot at object_list_count is included.
// Slots beyond the count may hold old numbers and are not part of the list.
std::vector<int> list_of(const SearchSettings& s) {
  std::vector<int> out;
  for (int i = 1; i <= s.object_list_count; ++i)
    out.push_back(s.object_list[static_cast<std::size_t>(i)]);
  return out;
}

class ObjectRangeTest : public SearchTest {
 protected:
  void SetUp() override { open("walls 150", ObjectType::wall); }
};

// With 150 walls the highest number is 149, so 200 to 400 becomes 149 to 149. An upper bound below
// the lower one is raised to it (10 to 3 gives 10 to 10), and the malformed "5-" counts as 0.
TEST_F(ObjectRangeTest, BoundsAreBroughtIntoTheType) {
  struct Case {
    std::string lower, upper;
    int first, last;
  };
  const std::vector<Case> cases = {
      {"200", "400", 149, 149},
      {"10", "3", 10, 10},
      {"5-", "7", 0, 7},
      {"20", "140", 20, 140},
  };
  for (const Case& c : cases) {
    // Del clears the number already in the input before a new one is typed, since the settings
    // carry over from one case to the next.
    search(k_objects_range + "Space Del \"" + c.lower + "\" Enter Del \"" + c.upper +
           "\" Enter Esc");
    EXPECT_EQ(ps.search.object_range_first, c.first) << c.lower << " to " << c.upper;
    EXPECT_EQ(ps.search.object_range_last, c.last) << c.lower << " to " << c.upper;
    EXPECT_TRUE(ps.search.marked(FormItem::objects_range));
  }
}

TEST_F(ObjectRangeTest, RangeLineAndEscape) {
  search_until_keys_run_out(k_objects_range + "Space Del \"10\" Enter Del \"12\" Enter");
  EXPECT_EQ(cells(13, 43, 7), " 10    ");
  EXPECT_EQ(cells(13, 49, 7), "  to:  ");
  EXPECT_EQ(cells(13, 57, 4), " 12 ");
  // The first Esc gives up the range input and the second leaves the form; the range's mark from
  // the search above must not survive.
  search(k_objects_range + "Space Esc Esc");
  EXPECT_TRUE(ps.search.marked(FormItem::objects_all));
  EXPECT_FALSE(ps.search.marked(FormItem::objects_range));
}

class ObjectListTest : public SearchTest {
 protected:
  void SetUp() override { open("walls 150", ObjectType::wall); }
  // Fills the list directly, without the form's checks, so a case can start from numbers that
  // typing might not give. The cursor is left alone.
  void set_list(const std::vector<int>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      ps.search.object_list[i + 1] = static_cast<std::int16_t>(entries[i]);
    ps.search.object_list_count = static_cast<int>(entries.size());
  }
};

TEST_F(ObjectListTest, NumbersTypedOneAfterTheOther) {
  // The first Space opens the list and the second starts typing. Enter stores a number and moves
  // on to a new entry, Esc drops the unused fourth one, and the last Enter accepts the list.
  search_until_keys_run_out(k_objects_specific +
                            "Space Space \"5\" Enter \"9\" Enter \"12\" Enter Esc Enter");
  EXPECT_EQ(list_of(ps.search), (std::vector<int>{5, 9, 12}));
  EXPECT_EQ(ps.search.object_list_cursor, 3);
  EXPECT_EQ(cells(14, 43, 21), " 3 object(s) selected");
  EXPECT_TRUE(ps.search.marked(FormItem::objects_specific));
}

// Up moves to the higher entry number, so one press from entry 1 shows entry 2, which holds wall
// 8.
TEST_F(ObjectListTest, ListLineShowsCursorTypeAndEntry) {
  set_list({4, 8});
  search_until_keys_run_out(k_objects_specific + "Space Up");
  EXPECT_EQ(cells(14, 44, 3), " 2)");
  EXPECT_EQ(cells(14, 49, 9), "Wall # 8 ");
}

TEST_F(ObjectListTest, EditingKeys) {
  struct Case {
    std::vector<int> start;
    std::string keys;  // on the open list
    std::vector<int> list;
    int cursor;
  };
  // Opening the list starts at entry 1 whatever the case before left: the first case ends at
  // cursor 4, yet "Up Del" in the second removes entry 2. An entry outside the type also ends the
  // list, so in {3, 200, 4} the valid 4 is lost too.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5}, "Up Up Up Up Del", {1, 2, 3, 4}, 4},  // DEL on the last entry
      {{1, 2, 3, 4, 5}, "Up Del", {1, 3, 4, 5}, 2},           // DEL on entry 2 of 5
      {{7}, "Del", {}, 1},                                    // DEL empties the list
      {{1, 2}, "Up Up Up", {1, 2}, 2},                        // Up stops at the last
      {{1, 2}, "Down Down", {1, 2}, 1},                       // Down stops at 1
      {{1, 2}, "Ins Del \"9\" Enter Esc", {1, 2, 9}, 3},      // INS appends
      {{1, 2}, "Up Space Del \"6\" Enter Esc", {1, 6}, 2},    // SPACE edits in place
      {{3, 200, 4}, "", {3}, 1},                              // cut before 200 (150 walls)
      {{3, 5, -2}, "Up Up Right Del \"8\" Enter Esc", {3, 5, 8}, 3},
  };
  for (const Case& c : cases) {
    set_list(c.start);
    search(k_objects_specific + "Space " + c.keys + " Esc Esc");
    // ESC leaves the list as it stands but searches all objects.
    EXPECT_EQ(list_of(ps.search), c.list) << c.keys;
    EXPECT_EQ(ps.search.object_list_cursor, c.cursor) << c.keys;
    EXPECT_TRUE(ps.search.marked(FormItem::objects_all)) << c.keys;
  }
}

// The two ways of adding have different limits. Ins on 99 entries adds nothing, while typing on
// from entry to entry fills the list up to 999; 1001 numbers are sent to go past that end. The
// repeated 1 also shows that duplicates are kept.
TEST_F(ObjectListTest, InsertStopsAtNinetyNineTypingGoesOnTo999) {
  std::vector<int> many;
  for (int i = 0; i < 99; ++i)
    many.push_back(i);
  set_list(many);
  search(k_objects_specific + "Space Ins Enter Esc");
  EXPECT_EQ(ps.search.object_list_count, 99);
  EXPECT_TRUE(ps.search.marked(FormItem::objects_specific));

  set_list({});
  std::string keys = k_objects_specific + "Space Space ";
  for (int i = 0; i < 1001; ++i)
    keys += "\"1\" Enter ";
  search(keys + "Esc Enter Esc");
  EXPECT_EQ(ps.search.object_list_count, 999);
  EXPECT_EQ(ps.search.object_list_cursor, 999);
}

TEST_F(ObjectListTest, EnterOnAnEmptyListMarksAll) {
  set_list({});
  search(k_objects_specific + "Space Enter Esc");
  EXPECT_TRUE(ps.search.marked(FormItem::objects_all));
  EXPECT_FALSE(ps.search.marked(FormItem::objects_specific));
}

// Has no SetUp because the tests need different maps and current types, so each must call open
// itself before it reads a field.
class SelectFunctionTest : public SearchTest {};

TEST_F(SelectFunctionTest, WallsShorthandTakesTheFirstLoopOnly) {
  open("sample", ObjectType::wall);
  // Independently: sector 0's first loop from its wallptr along point2.
  const int first = field(ObjectType::sector, 0, 1);
  std::vector<int> loop{first};
  // Follows field 3, point2, until it leads back to the first wall, so the sample map's loop must
  // be closed for this to end.
  for (int w = field(ObjectType::wall, first, 3); w != first; w = field(ObjectType::wall, w, 3))
    loop.push_back(w);
  // Field 2 is the sector's wall count. The loop must be shorter than that, or listing all walls
  // of the sector would pass as well.
  ASSERT_LT(static_cast<int>(loop.size()), field(ObjectType::sector, 0, 2))
      << "sector 0 has one loop";
  search(k_objects_function + "Space \"walls(0)\" Enter Enter Esc");
  EXPECT_EQ(list_of(ps.search), loop);
  EXPECT_TRUE(ps.search.marked(FormItem::objects_specific));
  EXPECT_FALSE(ps.search.marked(FormItem::objects_function));
  EXPECT_EQ(ps.search.select_function, "");
}

TEST_F(SelectFunctionTest, ShorthandsRefusedBecomeFormulas) {
  open("sample", ObjectType::sprite);
  const std::string sectors = std::to_string(ps.object_count(ObjectType::sector));
  // walls(1) does not fit the current type, sprite, and the sector count is one past the last
  // sector number. The other two hold no number at all.
  for (const std::string& text : std::vector<std::string>{"walls(1)", "sprites(" + sectors + ")",
                                                          "sprites(x)", "sprites()"}) {
    // The pause counter keeps adding up over the cases, so it is read afresh before each one.
    const int paused = backend.paused_seconds();
    search(k_objects_function + "Space \"" + text + "\" Enter Esc Esc");
    EXPECT_FALSE(ps.search.marked(FormItem::objects_specific)) << text;
    EXPECT_TRUE(ps.search.marked(FormItem::objects_all)) << text;
    EXPECT_EQ(backend.paused_seconds(), paused + 1) << text << " is refused with the error pause";
  }
}

TEST_F(SelectFunctionTest, SpritesShorthandListsTheSectorsSprites) {
  open("sample", ObjectType::sprite);
  std::vector<int> expected;
  for (int i = 0; i < ps.object_count(ObjectType::sprite); ++i)
    if (field(ObjectType::sprite, i, 14) == 1)
      expected.push_back(i);
  ASSERT_FALSE(expected.empty());
  // The blank before the 1 is deliberate: the shorthand must accept it and still list sector 1's
  // sprites in ascending order.
  search(k_objects_function + "Space \"sprites( 1)\" Enter Enter Esc");
  EXPECT_EQ(list_of(ps.search), expected);
  EXPECT_EQ(row(23), "");
}

// Sprites that the end of the map cuts off cannot be searched: the shorthand passes over
// them and lists the whole ones of the sector, instead of refusing the whole list.
TEST_F(SelectFunctionTest, SpritesShorthandPassesOverSpritesCutByTheEnd) {
  open("cut-sprites", ObjectType::sprite);
  ASSERT_GT(ps.doc.objects_cut_off(ObjectType::sprite), 0);
  const int sector = field(ObjectType::sprite, 0, 14);
  std::vector<int> expected;
  // object_complete is asked first so that field is not called for a sprite that is cut off.
  for (int i = 0; i < ps.object_count(ObjectType::sprite); ++i)
    if (ps.doc.object_complete(ObjectType::sprite, i) && field(ObjectType::sprite, i, 14) == sector)
      expected.push_back(i);
  ASSERT_FALSE(expected.empty());
  const int paused = backend.paused_seconds();
  search(k_objects_function + "Space \"sprites(" + std::to_string(sector) + ")\" Enter Enter Esc");
  EXPECT_EQ(list_of(ps.search), expected);
  EXPECT_TRUE(ps.search.marked(FormItem::objects_specific));
  EXPECT_EQ(backend.paused_seconds(), paused) << "no error pause";
  EXPECT_TRUE(ps.doc.copy_usable());
}

TEST_F(SelectFunctionTest, FormulaIsCheckedStoredAndShown) {
  open("sample", ObjectType::sector);
  // The blanks around the formula are dropped and its capitals are kept, both in the setting and
  // on the form's line.
  search_until_keys_run_out(k_objects_function + "Space \" OBJECT#+1 \" Enter");
  EXPECT_EQ(ps.search.select_function, "OBJECT#+1");
  EXPECT_EQ(cells(15, 43, 11), ": OBJECT#+1");
  EXPECT_TRUE(ps.search.marked(FormItem::objects_function));
  // A field name has no meaning in a select function.
  ps.search.select_function.clear();
  search(k_objects_function + "Space \"elemx\" Enter Esc Esc");
  // The count runs from the start of the test, so 1 also shows that the accepted formula above
  // caused no pause.
  EXPECT_EQ(backend.paused_seconds(), 1);
  EXPECT_EQ(ps.search.select_function, "");
  EXPECT_FALSE(ps.search.marked(FormItem::objects_function));
}

TEST_F(SelectFunctionTest, FoundObjectsOfARunWithoutHits) {
  open("sample", ObjectType::sector);
  // A count left from an earlier run is planted here, so that the zero checked below must come
  // from this run clearing it.
  ps.search.found_list_count = 2;
  // Values One 12345: nothing is found; the report's key returns.
  search(downs(2) + "Space \"12345\" Enter F5 Space");
  EXPECT_EQ(ps.run.found_count, 0);
  EXPECT_EQ(ps.search.found_list_count, 0);
  // objsrch() turns the empty found list into an empty object list, and accepting that with the
  // second Enter marks all objects.
  search(k_objects_function + "Space \"objsrch()\" Enter Enter Esc");
  EXPECT_EQ(ps.search.object_list_count, 0);
  EXPECT_TRUE(ps.search.marked(FormItem::objects_all));
}

}  // namespace
}  // namespace quarrix
