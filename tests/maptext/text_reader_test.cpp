/*
 * Checks the reader that turns map text back into map bytes: which texts it refuses and with what
 * message, which edits it accepts, and how much heap it takes. Texts are made by dumping a built
 * map and editing single lines, so line numbers in expected errors depend on the layout of that
 * dump, which a test of its own pins down. The lists of bad, reordered and large texts are used
 * again to compare reading in parts with reading in order. The last tests measure memory on
 * hostile texts and run the program itself, to see that errors reach the user and no map is
 * written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "heap_peak.h"
#include "maptext_fixture.h"
#include "support/map_builder.h"
#include "support/text_lines.h"

namespace quarrix {
namespace {

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines)
    text += l + "\n";
  return text;
}

// One sector, one wall, one sprite and two trailer bytes, as text. Line 1 is the
// heading, 2-7 the header, 9-31 sector[0], 33-49 wall[0], 51-73 sprite[0], 74 the
// trailer.
std::vector<std::string> small_text() {
  MapBuilder b(1, 1, 1);
  b.set(ObjectType::sector, 0, 3, -512)
      .set(ObjectType::wall, 0, 7, 300)
      .set(ObjectType::sprite, 0, 5, 1405)
      .trailer("ab");
  return lines_of(dump_of(b.bytes()));
}

// Lines count from 1, as in the reader's errors, so a test can name the line it changes and expect
// the same number back. at() throws for a line past the text.
std::string replaced(std::size_t line, const std::string& with) {
  auto lines = small_text();
  lines.at(line - 1) = with;
  return text_of(lines);
}

// The lines after the removed one move up by one. The line must lie within 1 to 74, as erase
// checks nothing.
std::string removed(std::size_t line) {
  auto lines = small_text();
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
  return text_of(lines);
}

std::string plus(const std::string& more) {
  return text_of(small_text()) + more;
}

// The 23 lines of a sprite with every field 0.
std::string sprite_lines(int n) {
  std::string text;
  for (int k = 1; k <= field_count(ObjectType::sprite); ++k)
    text += "sprite[" + std::to_string(n) + "]." + std::string(field_name(ObjectType::sprite, k)) +
            " = 0\n";
  return text;
}

// Puts the result in one string: "35: ..." when the fault has a line, the bare message when line
// is 0, as for a header value that is nowhere in the text.
std::string error_of(const std::string& text) {
  const MapTextResult r = undump_of(text);
  if (r.error.empty())
    return "no error";
  // A refused text must not hand out part of a map along with its error.
  EXPECT_TRUE(r.pieces.empty());
  return r.line > 0 ? std::to_string(r.line) + ": " + r.error : r.error;
}

// Guards the numbers used in bad_texts: if the dump gains or loses a line, this fails first and
// shows why the others do. Index i here is line i + 1, and 6162 is "ab" in hex.
TEST(Undump, TheSmallTextIsWhatTheTableAssumes) {
  const auto lines = small_text();
  ASSERT_EQ(lines.size(), 74u);
  EXPECT_EQ(lines[1], "mapversion = 7");
  EXPECT_EQ(lines[10], "sector[0].ceilingz = -512");
  EXPECT_EQ(lines[32], "wall[0].x-coord = 0");
  EXPECT_EQ(lines[54], "sprite[0].picnum = 1405");
  EXPECT_EQ(lines[73], "trailer = 6162");
  EXPECT_EQ(error_of(text_of(lines)), "no error");
}

// `error` is in the form error_of returns, the line number included where there is one.
struct BadText {
  std::string what, text, error;
};

std::vector<BadText> bad_texts() {
  // 1000 characters in all, well past the limit of 256, although the reader would otherwise skip a
  // comment.
  const std::string long_comment = "# " + std::string(998, 'x');
  return {
      {"no text at all", "", "1: empty, not a quarrix map text"},
      {"not a dump", "hello\nworld\n",
       "1: not a quarrix map text (its first line must be \"# quarrix map text 1\")"},
      {"a map instead of its text", MapBuilder(1, 1, 1).bytes(),
       "1: not a quarrix map text (its first line must be \"# quarrix map text 1\")"},
      {"a later format", "# quarrix map text 2\nmapversion = 7\n",
       "1: map text version 2 is not known (this program reads version 1)"},
      {"a line of a thousand characters", replaced(30, long_comment),
       "30: line longer than 256 characters"},
      {"a thousand characters at the very end", plus(std::string(1000, '1')),
       "75: line longer than 256 characters"},
      {"a first line of a thousand characters", std::string(1000, '#') + "\n",
       "1: not a quarrix map text (its first line must be \"# quarrix map text 1\")"},
      {"a NUL byte", replaced(12, std::string("sector[0].floorz = 0\0", 21)),
       "12: a NUL byte, not text"},
      {"NUL bytes in a comment", replaced(8, std::string("# \0\0\0", 5)),
       "8: a NUL byte, not text"},
      {"an escape", replaced(3, "startx = \x1b[1m0"), "3: control byte 0x1b, not text"},
      {"no such field", replaced(35, "wall[0].point3 = 13"), "35: wall[0].point3: no such field"},
      {"no such type", replaced(35, "floor[0].picnum = 13"), "35: floor[0].picnum: no such field"},
      {"no number", replaced(35, "wall[].point2 = 13"), "35: wall[].point2: no such field"},
      {"no such header value", replaced(4, "startq = 1"), "4: startq: no such field"},
      {"too large for picnum", replaced(55, "sprite[0].picnum = 70000"),
       "55: value 70000 does not fit picnum (0 to 65535)"},
      {"below an unsigned field", replaced(39, "wall[0].picnum = -1"),
       "39: value -1 does not fit picnum (0 to 65535)"},
      {"too large for a signed byte", replaced(17, "sector[0].ceilshade = 128"),
       "17: value 128 does not fit ceilshade (-128 to 127)"},
      {"beyond four bytes", replaced(33, "wall[0].x-coord = 2147483648"),
       "33: value 2147483648 does not fit x-coord (-2147483648 to 2147483647)"},
      {"far beyond any field", replaced(33, "wall[0].x-coord = -99999999999999999999999"),
       "33: value -99999999999999999999999 does not fit x-coord (-2147483648 to 2147483647)"},
      {"not a whole number", replaced(12, "sector[0].floorz = 12a"),
       "12: value \"12a\" is not a whole number"},
      {"a sign alone", replaced(12, "sector[0].floorz = -"),
       "12: value \"-\" is not a whole number"},
      {"hex", replaced(12, "sector[0].floorz = 0x10"), "12: value \"0x10\" is not a whole number"},
      {"a version of another layout", replaced(2, "mapversion = 6"),
       "2: value 6 does not fit mapversion (7 to 9)"},
      {"a missing field", removed(11), "9: sector[0] has no ceilingz"},
      {"a field given twice", plus("sector[0].wallptr = 0\n"),
       "75: sector[0].wallptr: given twice"},
      {"a header value given twice", plus("startx = 5\n"), "75: startx: given twice"},
      {"a missing header value", removed(5), "startz is missing"},
      {"a count given", plus("numsprites = 3\n"),
       "75: numsprites: not given, the counts come from the objects present"},
      {"a gap in the numbering", plus(sprite_lines(2)),
       "75: sprite[2] is given but sprite[1] is not (objects are numbered from 0 without gaps)"},
      {"10^9 sprites", plus("sprite[999999999].x-coord = 0\n"),
       "75: sprite[999999999]: a map holds at most 65535 sprites"},
      {"one object too many", plus("wall[65535].x-coord = 0\n"),
       "75: wall[65535]: a map holds at most 65535 walls"},
      {"a line without a value", replaced(40, "wall[0].overpicnum 0"),
       "40: expected \"name = value\""},
      {"an empty value", replaced(40, "wall[0].overpicnum ="), "40: expected \"name = value\""},
      {"an empty name", replaced(40, " = 0"), "40: expected \"name = value\""},
      {"an odd trailer", replaced(74, "trailer = abc"), "74: trailer: an odd number of hex digits"},
      {"a trailer that is not hex", replaced(74, "trailer = 61zz"),
       "74: trailer: \"zz\" is not two hex digits"},
  };
}

// Compares the whole message, so a change of wording in the reader has to be made in the table as
// well.
TEST(Undump, BadTextsAreRefusedNamingTheLine) {
  for (const auto& c : bad_texts())
    EXPECT_EQ(error_of(c.text), c.error) << c.what;
}

// What a person editing the text may do: any order, blank lines, comments, blanks and
// tabs around the names and values, line ends of either kind, no last line end, the
// trailer cut into other pieces, capital hex digits, leading zeros.
std::string small_map() {
  // Must set the same values as small_text, since the edited forms of that text are expected to
  // read back as these bytes.
  return MapBuilder(1, 1, 1)
      .set(ObjectType::sector, 0, 3, -512)
      .set(ObjectType::wall, 0, 7, 300)
      .set(ObjectType::sprite, 0, 5, 1405)
      .trailer("ab")
      .bytes();
}

// Holds no expected result: the users compare with small_map or with a reading in one part, so a
// list may contain faulty texts too.
struct GoodText {
  std::string what, text;
};

std::vector<GoodText> texts_in_any_order() {
  const auto base = small_text();
  // Edits a copy, so each text differs from the dump by its own edit alone.
  const auto change = [&](auto edit) {
    auto lines = base;
    edit(lines);
    return text_of(lines);
  };
  return {
      {"as dumped", text_of(base)},
      {"backwards after the first line",
       change([](auto& l) { std::reverse(l.begin() + 1, l.end()); })},
      {"blank lines and comments", change([](auto& l) {
         // Goes from the end down so that an insertion does not shift the places still to come. It
         // stops at index 2, which keeps the heading the first line.
         for (std::size_t i = l.size(); i > 1; --i)
           l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), i % 2 ? "   \t" : "  # a note");
       })},
      {"blanks and tabs", change([](auto& l) {
         // Starts after the heading, which is no "name = value" line, and passes over comments.
         // "mapversion = 7" becomes the name and the value with blanks and tabs on both sides of
         // each.
         for (std::size_t i = 1; i < l.size(); ++i) {
           const auto eq = l[i].find(" = ");
           if (l[i][0] != '#')
             l[i] = "\t " + l[i].substr(0, eq) + "\t=  " + l[i].substr(eq + 3) + " \t";
         }
       })},
      {"carriage returns", change([](auto& l) {
         // The heading gets one as well, so it too must be recognised with a carriage return at
         // its end.
         for (auto& line : l)
           line += "\r";
       })},
      {"no last line end", text_of(base).substr(0, text_of(base).size() - 1)},
      {"the trailer byte by byte", change([](auto& l) {
         // Two trailer lines are joined in the order they stand, 61 then 62 giving "ab"; the
         // second also has no blanks around its sign.
         l.back() = "trailer = 61";
         l.push_back("trailer=62");
       })},
      {"capital hex", change([](auto& l) { l.back() = "trailer = 6162"; })},
      {"leading zeros", change([](auto& l) { l[10] = "sector[000].ceilingz = -000512"; })},
  };
}

// Expects the very bytes of the map, so an accepted edit may not change a value, the order of
// objects or the trailer.
TEST(Undump, LinesComeInAnyOrderWithBlankLinesCommentsAndBlanks) {
  const std::string map = small_map();
  for (const auto& c : texts_in_any_order()) {
    const MapTextResult r = undump_of(c.text);
    EXPECT_EQ(r.error, "") << c.what << ", line " << r.line;
    EXPECT_TRUE(bytes_of(r.bytes()) == map) << c.what;
  }
}

// With `parts` 1 the text is read in order, which the tests take as the reference for other
// numbers.
MapTextResult read_in(const std::string& text, unsigned parts) {
  StringSource in(text);
  return read_map_text(in, parts);
}

// 40 sectors, 60 walls and 50 sprites whose values differ, and a trailer of 100 bytes.
std::string map_of_many_objects() {
  MapBuilder b(40, 60, 50);
  for (const ObjectType type : k_object_types)
    for (int n = 0; n < (type == ObjectType::sector ? 40 : type == ObjectType::wall ? 60 : 50); ++n)
      for (int k = 1; k <= field_count(type); ++k)
        b.set(type, n, k, (n * 31 + k * 7) % 100 - (field_signed(type, k) ? 50 : 0));
  std::string trailer;
  // The cast keeps the low byte: i = 7 gives 259, stored as 3. As 37 is odd, the 100 bytes all
  // differ, so lost or swapped pieces are noticed.
  for (int i = 0; i < 100; ++i)
    trailer += static_cast<char>(i * 37);
  return b.header(2, -1234).trailer(trailer).bytes();
}

// Finds the first line with that start. Callers include the closing bracket, so that "wall[3]"
// cannot be taken for "wall[31]". If there is none the test fails but goes on with 0, an index the
// callers can still use.
std::ptrdiff_t index_of(const std::vector<std::string>& lines, const std::string& start) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(start))
      return static_cast<std::ptrdiff_t>(i);
  ADD_FAILURE() << "no line starts with " << start;
  return 0;
}

// Lines [from, to) taken out of `lines` and put before line `at` of what is left (the
// end when `at` is past it).
void move_lines(std::vector<std::string>& lines,
                std::ptrdiff_t from,
                std::ptrdiff_t to,
                std::ptrdiff_t at) {
  // Copied before the erase, which would destroy the lines. As `at` counts in what is left, a
  // caller moving lines downwards takes the number of moved lines off its target.
  const std::vector<std::string> moved(lines.begin() + from, lines.begin() + to);
  lines.erase(lines.begin() + from, lines.begin() + to);
  lines.insert(lines.begin() + std::min(at, static_cast<std::ptrdiff_t>(lines.size())),
               moved.begin(), moved.end());
}

// The text of many objects as dumped and changed in each way in which reading it in
// parts could go wrong: a value, the header or an object given in two parts, objects
// out of order, a gap, a missing field, an object's fields far apart, errors in more
// than one part (the first must be named), the trailer in pieces.
std::vector<GoodText> texts_of_many_objects() {
  const auto base = lines_of(dump_of(map_of_many_objects()));
  const auto change = [&](auto edit) {
    auto lines = base;
    edit(lines);
    return text_of(lines);
  };
  // Past the end of any text here; move_lines cuts it down to the size, which appends.
  constexpr std::ptrdiff_t k_end = 1 << 30;
  return {
      {"as dumped", text_of(base)},
      {"the first value again at the end", change([](auto& l) { l.push_back(l.at(8)); })},
      {"a late sprite's value again near the start", change([](auto& l) {
         // Put near the top, the copy comes first, so the real line of sprite[45] far below is the
         // second one and the one at fault.
         const std::string again = l[static_cast<std::size_t>(index_of(l, "sprite[45].picnum"))];
         l.insert(l.begin() + 9, again);
       })},
      {"a wall's value again in the next wall", change([](auto& l) {
         l.insert(l.begin() + index_of(l, "wall[31]."), "wall[30].picnum = 0");
       })},
      {"the header at the end", change([](auto& l) { move_lines(l, 1, 7, k_end); })},
      {"a header value given twice, far apart", change([](auto& l) { l.push_back("startx = 1"); })},
      {"a header value in the middle only", change([](auto& l) {
         // Taking out the angle line moves the walls up by one, hence the - 1 to land just before
         // wall[30].
         const std::ptrdiff_t angle = index_of(l, "angle = ");
         move_lines(l, angle, angle + 1, index_of(l, "wall[30].") - 1);
       })},
      {"a wall's last field at the end", change([](auto& l) {
         // The line before wall[31] is the last field of wall[30], which then completes its object
         // only after the trailer.
         const std::ptrdiff_t last = index_of(l, "wall[31].") - 1;
         move_lines(l, last, last + 1, k_end);
       })},
      {"the first sector at the end", change([](auto& l) {
         move_lines(l, index_of(l, "sector[0]."), index_of(l, "sector[1]."), k_end);
       })},
      {"the walls after the sprites", change([](auto& l) {
         // The block is the "# numwalls" line and 60 walls of 17 fields, 1021 lines. Its removal
         // moves the trailer up by as many, so they are subtracted to land just before it.
         const std::ptrdiff_t from = index_of(l, "# numwalls");
         const std::ptrdiff_t to = index_of(l, "# numsprites");
         move_lines(l, from, to, index_of(l, "trailer") - (to - from));
       })},
      {"a gap in the walls", change([](auto& l) {
         l.erase(l.begin() + index_of(l, "wall[30]."), l.begin() + index_of(l, "wall[31]."));
       })},
      {"the last wall missing a field",
       change([](auto& l) { l.erase(l.begin() + index_of(l, "wall[59].picnum")); })},
      {"a sprite in the middle missing a field",
       change([](auto& l) { l.erase(l.begin() + index_of(l, "sprite[25].picnum")); })},
      {"errors near the start and the end", change([](auto& l) {
         // Two faults that separate parts can each find alone; the one in sector[3] stands earlier
         // and has to be reported.
         l[static_cast<std::size_t>(index_of(l, "sector[3].floorz"))] = "sector[3].floorq = 0";
         l[static_cast<std::size_t>(index_of(l, "sprite[40].picnum"))] =
             "sprite[40].picnum = 70000";
       })},
      {"a value again late and an error later still", change([](auto& l) {
         const std::string again = l.at(8);
         l.insert(l.begin() + index_of(l, "sprite[30]."), again);
         l[static_cast<std::size_t>(index_of(l, "sprite[45].picnum"))] = "sprite[45].picnum = x";
       })},
      {"a long line in the middle", change([](auto& l) {
         l.insert(l.begin() + index_of(l, "wall[20]."), "# " + std::string(600, 'x'));
       })},
      {"objects past the limit in the middle", change([](auto& l) {
         l.insert(l.begin() + index_of(l, "wall[20]."), "wall[65535].x-coord = 0");
       })},
      {"the trailer's first line before the objects", change([](auto& l) {
         // Index 7 is the line after the header, so one piece of the trailer stands before the
         // objects and any others after them; they must join in text order.
         const std::ptrdiff_t first = index_of(l, "trailer");
         move_lines(l, first, first + 1, 7);
       })},
      {"comments and blank lines throughout", change([](auto& l) {
         // Downwards, so the places still to come do not shift. The odd step makes i alternate
         // between odd and even, and so blank lines with comments.
         for (std::size_t i = l.size() - 1; i > 7; i -= 7)
           l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), i % 2 ? "" : "# note");
       })},
      {"carriage returns", change([](auto& l) {
         for (auto& line : l)
           line += "\r";
       })},
      {"no last line end", text_of(base).substr(0, text_of(base).size() - 1)},
      {"no objects at all", dump_of(MapBuilder(0, 0, 0).trailer("xyz").bytes())},
      {"no walls", dump_of(MapBuilder(30, 0, 40).bytes())},
      {"sprites only", dump_of(MapBuilder(0, 0, 60).bytes())},
  };
}

// A text that can be read at any offset is read in parts on threads at once; whatever
// the text and wherever the parts begin, the map or the error (its line included) is
// that of reading it in order.
TEST(Undump, ReadingInPartsGivesWhatReadingInOrderGives) {
  // Good and faulty texts go together, as both must give the same outcome however they are split.
  // The expected errors of bad_texts are dropped because reading in one part supplies them.
  std::vector<GoodText> texts = texts_of_many_objects();
  for (auto& c : texts_in_any_order())
    texts.push_back(std::move(c));
  for (auto& c : bad_texts())
    texts.push_back({c.what, std::move(c.text)});

  // Ties the reference to the known map: without this the readings could agree with each other and
  // all be wrong. It needs the unedited dump to stay first in the list.
  const MapTextResult dumped = read_in(texts.front().text, 1);
  EXPECT_EQ(dumped.error, "");
  EXPECT_TRUE(bytes_of(dumped.bytes()) == map_of_many_objects());
  for (const auto& c : texts) {
    const MapTextResult in_order = read_in(c.text, 1);
    // The small texts have about 74 lines, so 64 parts ask for pieces of hardly more than a line,
    // with objects split between many of them.
    for (unsigned parts : {0u, 2u, 3u, 4u, 5u, 8u, 13u, 64u}) {
      const MapTextResult r = read_in(c.text, parts);
      EXPECT_EQ(r.error, in_order.error) << c.what << ", " << parts << " parts";
      EXPECT_EQ(r.line, in_order.line) << c.what << ", " << parts << " parts";
      // Compared for refused texts too, where both readings must give the same bytes.
      EXPECT_TRUE(r.bytes() == in_order.bytes()) << c.what << ", " << parts << " parts";
    }
  }
}

// Leaves out the header, so texts made with it lack required values and are refused whatever their
// lines say.
std::string heading_and(int lines, const std::function<std::string(int)>& line) {
  std::string text = std::string(k_map_text_heading) + "\n";
  for (int i = 0; i < lines; ++i)
    text += line(i);
  return text;
}

// Hostile texts end at their first fault having held little memory: a claim of many
// objects takes no room for them, a long line is not kept. (The reader keeps room for
// a map at the version-8 limits, about 2.5 MB, once a text has objects of each type.)
// Read in parts, each part keeps room only from the first object it gives.
TEST(Undump, HostileTextsAreRefusedWithoutHugeMemory) {
  constexpr std::size_t k_small = 4 << 20;
  constexpr std::size_t k_all_objects = 16 << 20;  // 65535 of each type with their marks
  // `parts` is 0 where a case does not give it. The cases in 16 parts have 40000 lines to share.
  // If each part took room for 65535 sprites of 23 fields, even one byte a field would come to
  // about 24 MB, far over the small limit.
  const struct {
    std::string what, text;
    std::size_t limit;
    unsigned parts = 0;
  } cases[] = {
      {"10^9 sprites", plus("sprite[1000000000].x-coord = 1\n"), k_small},
      {"10^18 walls", plus("wall[1000000000000000000].x-coord = 1\n"), k_small},
      {"a line of a megabyte", plus(std::string(1 << 20, 'x')), k_small},
      {"a megabyte of NUL bytes", plus(std::string(1 << 20, '\0')), k_small},
      {"the last object of every type and no other",
       "# quarrix map text 1\nsector[65534].wallptr = 0\nwall[65534].x-coord = 0\n"
       "sprite[65534].x-coord = 0\n",
       k_all_objects},
      {"the last sprite on every line, in 16 parts",
       heading_and(40000, [](int) { return "sprite[65534].x-coord = 1\n"; }), k_small, 16},
      {"the last object of each type in turn, in 16 parts",
       heading_and(40000,
                   [](int i) {
                     // Takes turns between the types with a field all three have, so neighbouring
                     // lines never belong to the same object type.
                     return std::string(i % 3 == 0   ? "sector"
                                        : i % 3 == 1 ? "wall"
                                                     : "sprite") +
                            "[65534].hitag = 1\n";
                   }),
       k_all_objects, 16},
      {"sprites numbered downwards from the last, in 16 parts",
       heading_and(40000,
                   [](int i) { return "sprite[" + std::to_string(65534 - i) + "].x-coord = 1\n"; }),
       k_all_objects, 16},
  };
  for (const auto& c : cases) {
    std::size_t peak = 0;
    std::string error;
    {
      // Made before the source and the reading, so their memory counts, while the case's text,
      // built earlier, does not. The count is kept in operator new and so includes what the
      // reader's threads take.
      const HeapPeak heap;
      StringSource in(c.text);
      error = read_map_text(in, c.parts).error;
      // Still the peak, although the result has been freed by now: freeing lowers the bytes in
      // use, not the highest value seen.
      peak = heap.bytes();
    }
    EXPECT_NE(error, "") << c.what;
    EXPECT_LT(peak, c.limit) << c.what << ": " << error;
  }
}

using UndumpProgram = MapTextTest;

// A fault in the text is reported as "map.txt:35:" without the program's name, while a text that
// cannot be opened gets the "quarrix:" form.
TEST_F(UndumpProgram, AnErrorNamesTheTextAndLineAndWritesNothing) {
  write_file(path("map.txt"), replaced(35, "wall[0].point3 = 13"));
  ProgramRun r = program("--undump map.txt NEW.MAP");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "map.txt:35: wall[0].point3: no such field\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"map.txt"}));

  // "-" reads the text from standard input. The missing startz belongs to no line, so the message
  // has no number after the name.
  r = program("--undump - NEW.MAP", removed(5));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "(standard input): startz is missing\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"map.txt"}));

  // With --force an existing map stays as it was.
  write_file(path("OLD.MAP"), "old bytes");
  // map.txt still holds the faulty line from above; --force allows the replacement but the text is
  // refused before the old map is touched.
  r = program("--undump --force map.txt OLD.MAP");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(file_bytes(path("OLD.MAP")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"OLD.MAP", "map.txt"}));
  EXPECT_EQ(program("--undump missing.txt NEW.MAP").err,
            "quarrix: missing.txt: cannot open: no such file\n");
}

}  // namespace
}  // namespace quarrix
