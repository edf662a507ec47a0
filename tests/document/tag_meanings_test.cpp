/*
 * Checks how lotags and hitags are put into words, from tile names up to the note shown for a tag.
 * Tables of hand-made objects go through tag_meaning, and a sweep over thousands of tiles holds
 * the quick is_channel_tag to the same answers. TagIndex is then tested for who shares a value and
 * which channel is free: objects are added, finish() is called, and only then is it queried. The
 * last tests take the index from a MapDocument's working copy, where edits must show in it.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/tag_index.h"
#include "document/tag_meanings.h"
#include "document/tile_names.h"
#include "document_fixture.h"

namespace quarrix {
namespace {

struct TileRow {
  int picnum;
  const char* name;
};

// The first and last of the game's list, neighbours of a gap, a name the list gives out
// of order, and numbers beyond it.
TEST(TileNames, AreTheGamesOwnList) {
  // A number without a name gives an empty string and not a failure, also for -1 and 65535, so
  // callers need no range check of their own.
  const TileRow rows[] = {
      {1, "SECTOREFFECTOR"},
      {2, "ACTIVATOR"},
      {10, "GPSPEED"},
      {11, ""},
      {12, ""},
      {13, "FOF"},
      {1352, "MONK"},
      {1405, "APLAYER"},
      {1406, ""},
      {3999, "FRAMEEFFECT1_13"},
      {4094, "POOP"},
      {4943, "JURYGUY"},
      {4944, ""},
      {0, ""},
      {-1, ""},
      {65535, ""},
      {487, ""},  // left out of the list: it stands in a comment there
  };
  for (const TileRow& r : rows)
    EXPECT_EQ(tile_name(r.picnum), r.name) << r.picnum;
}

// The total is checked as well as the names, because a test that found no picture field at all
// would pass the name check without ever running it.
TEST(PictureFields, AreThePicnumsOfEachType) {
  int count = 0;
  for (const ObjectType type : k_object_types)
    for (int f = 1; f <= field_count(type); ++f)
      if (is_picture_field(type, f)) {
        ++count;
        EXPECT_NE(std::string(field_name(type, f)).find("picnum"), std::string::npos);
      }
  EXPECT_EQ(count, 5);
  EXPECT_EQ(picture_text(ObjectType::sprite, 5, 1), "picnum 1: SECTOREFFECTOR");
  EXPECT_EQ(picture_text(ObjectType::sprite, 5, 1405), "picnum 1405: APLAYER");
  EXPECT_EQ(picture_text(ObjectType::wall, 8, 663), "overpicnum 663: W_FORCEFIELD");
  // Tile 4000 has no name, so the text ends after the number, with no colon.
  EXPECT_EQ(picture_text(ObjectType::sector, 7, 4000), "ceilpicnum 4000");
}

// These helpers fix the object's number and leave only pictures and tags to vary. A picture the
// type does not have is -1: sprites have no overpicnum, sectors neither picture.
TaggedObject sprite(int picnum, int lotag, int hitag) {
  return {ObjectType::sprite, 40, picnum, -1, lotag, hitag};
}
TaggedObject wall(int picnum, int overpicnum, int lotag, int hitag) {
  return {ObjectType::wall, 7, picnum, overpicnum, lotag, hitag};
}
TaggedObject sector(int lotag, int hitag) {
  return {ObjectType::sector, 12, -1, -1, lotag, hitag};
}

// One tag of one object: `hitag` picks which of its two tags is asked about, `text` is the meaning
// and empty if there is none, and `channel` tells whether the value links objects.
struct MeaningRow {
  TaggedObject object;
  bool hitag;
  const char* text;
  bool channel;
};

// Each special sprite's two tags, the switches, sector types with their bits, and values
// the game gives no meaning.
TEST(TagMeaning, ReadsTagsAsTheGameDoes) {
  // Some meanings depend on the other tag: hitag 5 of tile 1 is a channel with lotag 20, but with
  // lotag 10 the hitag is a delay. Others come from an offset: sound 1003 is echo 3, and sector
  // lotag 10074 is sound 74. For sectors, 16384 adds "locked" and 32768 "open" to the type below
  // them. The whole values 32767 and 65535 must be matched before those bits are split off, since
  // they contain them too.
  const MeaningRow rows[] = {
      {sprite(1, 0, 3), false, "rotating sector", false},
      {sprite(1, 20, 5), false, "stretching bridge", false},
      {sprite(1, 36, 5), false, "shooter", false},
      {sprite(1, 34, 5), false, "", false},
      {sprite(1, 99, 5), false, "", false},
      {sprite(1, 20, 5), true, "channel 5", true},
      {sprite(1, 10, 64), true, "delay 64", false},
      {sprite(1, 18, 4), true, "step 4", false},
      {sprite(1, 20, 0), true, "", false},  // channel 0 links nothing
      {sprite(2, 5, 0), false, "channel 5", true},
      {sprite(2, 5, 1), true, "only while its sector is shut", false},
      {sprite(2, 5, 2), true, "only while its sector is open", false},
      {sprite(3, 9, 0), false, "channel 9", true},
      {sprite(3, 9, 2), true, "works 2 times", false},
      {sprite(4, 9, 0), false, "channel 9", true},
      {sprite(5, 74, 0), false, "sound 74", false},
      {sprite(5, 1003, 0), false, "echo 3", false},
      {sprite(5, 74, 75), true, "second sound or range 75", false},
      {sprite(6, 2, 0), false, "stop 2", false},
      {sprite(7, 128, 6), false, "phase 128", false},
      {sprite(7, 128, 6), true, "channel 6", true},
      {sprite(8, 6, 30), false, "channel 6", true},
      {sprite(8, 6, 30), true, "delay 30", false},
      {sprite(9, 6, 1680), false, "channel 6", true},
      {sprite(9, 6, 1680), true, "spawns LIZTROOP", false},
      {sprite(9, 6, 4000), true, "spawns tile 4000", false},
      {sprite(10, 48, 0), false, "speed 48", false},
      {sprite(134, 6, 0), false, "channel 6", true},  // LIGHTSWITCH
      {sprite(135, 6, 0), false, "channel 6", true},  // LIGHTSWITCH, on
      {sprite(134, 65535, 0), false, "end of level", false},
      {sprite(134, 6, 12), true, "sound 12", false},
      {sprite(162, 6, 1), true, "right when flipped", false},  // DIPSWITCH
      {sprite(1680, 3, 7), false, "", false},                  // LIZTROOP: no special meaning
      {sprite(1680, 3, 7), true, "", false},
      {wall(149, 0, 6, 0), false, "channel 6", true},    // MULTISWITCH, fourth state
      {wall(152, 0, 6, 0), false, "channel 6", true},    // DOORTILE1
      {wall(703, 0, 6, 0), false, "channel 6", true},    // WALLLIGHT1
      {wall(100, 663, 6, 0), false, "channel 6", true},  // W_FORCEFIELD
      {wall(100, 0, 6, 0), false, "", false},
      {wall(100, 0, 6, 6), true, "", false},
      {sector(2, 0), false, "underwater", false},
      {sector(20, 0), false, "door that opens upward", false},
      {sector(20 + 16384, 0), false, "door that opens upward, locked", false},
      {sector(20 + 32768, 0), false, "door that opens upward, open", false},
      {sector(32767, 0), false, "secret place", false},
      {sector(65535, 0), false, "end of level", false},
      {sector(10074, 0), false, "sound on entering: 74", false},
      {sector(3, 0), false, "", false},
      {sector(24, 0), false, "", false},
      {sector(0, 4), true, "channel 4", true},
      {sector(65534, 4), true, "sound 4", false},
  };
  for (const MeaningRow& r : rows) {
    const TagMeaning m = tag_meaning(r.object, r.hitag);
    EXPECT_EQ(m.text, r.text) << type_name_lower(r.object.type) << " picnum " << r.object.picnum
                              << " lotag " << r.object.lotag << " hitag " << r.object.hitag
                              << (r.hitag ? " (hitag)" : " (lotag)");
    EXPECT_EQ(m.channel, r.channel) << m.text;
    // is_channel_tag gives the answer without building the text, so it is held to the same
    // expected value as the full meaning.
    EXPECT_EQ(is_channel_tag(r.object, r.hitag), r.channel) << m.text;
  }
}

// The quick test row 23 makes on every key agrees with the meaning, for every tile.
TEST(TagMeaning, ChannelTestAgreesWithTheMeaningEverywhere) {
  // The lotags include those that change what a hitag means: 10 and 18 make an effector's hitag a
  // delay or a step, and 65534 makes a sector's hitag a sound. Hitag 0 is there because it links
  // nothing.
  for (int picnum = -1; picnum <= 5000; ++picnum)
    for (const int lotag : {0, 5, 10, 18, 65534, 65535})
      for (const int hitag : {0, 7}) {
        // The third object puts the tile in overpicnum and keeps picnum at 100, which has no
        // meaning of its own, so only the overlay picture can make its lotag a channel.
        const TaggedObject objects[] = {sprite(picnum, lotag, hitag), wall(picnum, 0, lotag, hitag),
                                        wall(100, picnum, lotag, hitag), sector(lotag, hitag)};
        for (const TaggedObject& o : objects)
          for (const bool h : {false, true})
            ASSERT_EQ(is_channel_tag(o, h), tag_meaning(o, h).channel)
                << type_name_lower(o.type) << " picnum " << o.picnum << " overpicnum "
                << o.overpicnum << " lotag " << lotag << " hitag " << hitag << (h ? " h" : " l");
        for (const TaggedObject& o : objects) {
          for (const bool h : {false, true}) {
            // channel_word is asked only about tags that are channels; the others are passed over.
            if (!is_channel_tag(o, h))
              continue;
            // The word, a space and the tag's value must make up the full text, as "channel" and 5
            // make "channel 5", so a caller may build it from the parts.
            ASSERT_EQ(std::string(channel_word(o, h)) + " " + std::to_string(h ? o.hitag : o.lotag),
                      tag_meaning(o, h).text)
                << type_name_lower(o.type) << " picnum " << o.picnum << " overpicnum "
                << o.overpicnum << " lotag " << lotag << " hitag " << hitag << (h ? " h" : " l");
          }
        }
      }
}

TEST(TagFields, AreLotagAndHitag) {
  for (const ObjectType type : k_object_types)
    for (int f = 1; f <= field_count(type); ++f) {
      const std::string name(field_name(type, f));
      // Compares both ways: a tag field that is missed fails just as a field wrongly taken for
      // one.
      EXPECT_EQ(is_tag_field(type, f), name == "lotag" || name == "hitag") << name;
    }
}

// Sprite 40 an effector on channel 5 with an activator and a wall switch; a plain sprite
// holds 5 without meaning it; a transporter pair on 1; sector 12 a door on hitag 3.
TagIndex small_index() {
  TagIndex index;
  index.add({ObjectType::sector, 12, -1, -1, 20, 3});
  index.add({ObjectType::sector, 13, -1, -1, 5, 0});
  index.add({ObjectType::wall, 7, 134, 0, 5, 0});
  index.add({ObjectType::sprite, 3, 1680, -1, 5, 0});
  index.add({ObjectType::sprite, 40, 1, -1, 20, 5});
  index.add({ObjectType::sprite, 41, 2, -1, 5, 0});
  index.add({ObjectType::sprite, 50, 1, -1, 7, 1});
  index.add({ObjectType::sprite, 51, 1, -1, 7, 1});
  // Comes after the last add and before any query, an order that each index built by hand in these
  // tests keeps.
  index.finish();
  return index;
}

std::vector<std::string> texts(const std::vector<TagPartner>& partners) {
  std::vector<std::string> out;
  for (const TagPartner& p : partners)
    out.push_back(partner_text(p));
  return out;
}

TEST(TagIndex, ListsThePartnersLinkedThroughTheChannelFirst) {
  // partners takes a value and the object that asks, which is left out of its own list: sprite 40
  // holds 5 but is not named. Channel links come first, then objects that merely hold the same
  // number, so wall 7 stands before sector 13 although the sector was added earlier.
  const TagIndex index = small_index();
  EXPECT_EQ(texts(index.partners(5, ObjectType::sprite, 40)),
            (std::vector<std::string>{"wall 7 lotag: LIGHTSWITCH (channel)",
                                      "sprite 41 lotag: ACTIVATOR (channel)", "sector 13 lotag",
                                      "sprite 3 lotag: LIZTROOP"}));
  // No channel is involved in 20 here, yet each holder is listed with what the number means to it:
  // a door type for the sector, an effect for the sprite.
  EXPECT_EQ(texts(index.partners(20, ObjectType::sprite, 41)),
            (std::vector<std::string>{"sector 12 lotag: door that opens upward",
                                      "sprite 40 lotag: SECTOREFFECTOR 20 (effect)"}));
  EXPECT_EQ(texts(index.partners(1, ObjectType::sprite, 50)),
            (std::vector<std::string>{"sprite 51 hitag: SECTOREFFECTOR 7 (channel)"}));
  // The asking object need not hold the value itself: sprite 50 has no 3.
  EXPECT_EQ(texts(index.partners(3, ObjectType::sprite, 50)),
            (std::vector<std::string>{"sector 12 hitag: channel"}));
  // Sector 12 is the only holder of 3, so nothing is left once it is taken out.
  EXPECT_TRUE(index.partners(3, ObjectType::sector, 12).empty());
  // 0 means untagged. Several objects here have a hitag of 0, and they are neither partners nor
  // listed by values().
  EXPECT_TRUE(index.partners(0, ObjectType::sprite, 40).empty());
  EXPECT_TRUE(index.partners(999, ObjectType::sprite, 40).empty());
  // Each value in use is given once, in rising order, whether it comes from a lotag or a hitag.
  EXPECT_EQ(index.values(), (std::vector<std::int32_t>{1, 3, 5, 7, 20}));
}

TEST(TagIndex, LowestFreeChannelSkipsHitagsAndChannelLotags) {
  // Hitags 1, 3 and 5, and the lotags 5 of the switch and activator: 2 is free, and a
  // lotag that is no channel (the door's 20, the plain sprite's 5) takes no channel.
  EXPECT_EQ(small_index().lowest_free_channel(), 2);
  TagIndex empty;
  empty.finish();
  EXPECT_EQ(empty.lowest_free_channel(), 1);
  // With hitags 1 to 65535 all taken the answer is 65536, more than a 16-bit tag can hold, so a
  // caller must check for it before storing the number.
  TagIndex full;
  for (int v = 1; v <= 65535; ++v)
    full.add({ObjectType::sector, v, -1, -1, 0, v});
  full.finish();
  EXPECT_EQ(full.lowest_free_channel(), 65536);
  TagIndex lotags;
  lotags.add({ObjectType::sprite, 0, 2, -1, 1, 0});   // an activator sends on 1
  lotags.add({ObjectType::sector, 0, -1, -1, 2, 0});  // underwater: no channel
  lotags.finish();
  EXPECT_EQ(lotags.lowest_free_channel(), 2);
}

// Read from a map: the tagged sample, its notes on row 23, and an edit that changes them.
TEST(TagIndex, IsReadFromTheWorkingCopyAndFollowsEdits) {
  TempDir dir;
  ASSERT_TRUE(make_map("tags", dir.file("TAGS.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("TAGS.MAP"));
  doc.make_working_copy();
  EXPECT_EQ(doc.tag_index().lowest_free_channel(), 2);
  ObjectFields fields{};
  doc.read_object(ObjectType::sprite, 0, fields);
  // A copy that keeps hitag 5, since `fields` goes into the commit below and is then used for the
  // note on hitag 2.
  const ObjectFields se = fields;
  EXPECT_EQ(tag_text(doc, ObjectType::sprite, 0, se, 21, 77), "lotag 12: light switch");
  EXPECT_EQ(tag_text(doc, ObjectType::sprite, 0, se, 22, 77),
            "hitag 5: channel 5 - wall 2 LIGHTSWITCH, sprite 2 ACTIVATOR, ...");
  // The last argument is the width of the row. The full note has 82 characters, so it fits 200 but
  // not 77, where the third holder gives way to ", ..." and 64 remain. At 60 the first two holders
  // alone would fit with 59, but not with the ", ..." after them, so the second goes too and 44
  // remain.
  EXPECT_EQ(tag_text(doc, ObjectType::sprite, 0, se, 22, 200),
            "hitag 5: channel 5 - wall 2 LIGHTSWITCH, sprite 2 ACTIVATOR, sprite 7 MASTERSWITCH");
  // A narrow row: a holder that leaves no room for ", ..." gives way to it.
  EXPECT_EQ(tag_text(doc, ObjectType::sprite, 0, se, 22, 60),
            "hitag 5: channel 5 - wall 2 LIGHTSWITCH, ...");
  // Not even the first holder fits, as it would need 39 characters. The value and its meaning
  // stay, and "..." still tells that others share the channel.
  EXPECT_EQ(tag_text(doc, ObjectType::sprite, 0, se, 22, 30), "hitag 5: channel 5 - ...");
  // Channel 2 taken by the effector: 1, 2, 3 and 5 are used now.
  doc.commit_field(ObjectType::sprite, 0, fields, 22, 2);
  // The commit alone brings the index up to date. 5 stays taken by the switch and the activator,
  // so 4 is the first gap.
  EXPECT_EQ(doc.tag_index().lowest_free_channel(), 4);
  EXPECT_EQ(tag_text(doc, ObjectType::sprite, 0, fields, 22, 77),
            "hitag 2: channel 2 - nothing else on it");
  doc.read_object(ObjectType::sector, 3, fields);
  EXPECT_EQ(tag_text(doc, ObjectType::sector, 3, fields, 21, 77), "lotag 32767: secret place");
  doc.read_object(ObjectType::wall, 0, fields);
  // A lotag without a meaning is shown as bare name and value. Walls have their lotag at field 15,
  // sprites and sectors at 21.
  EXPECT_EQ(tag_text(doc, ObjectType::wall, 0, fields, 15, 77), "lotag 7");
}

// Row 23 reuses one string from key to key: each note is whole and nothing of a longer one
// before it is left, in either order.
TEST(TagIndex, ANoteIntoAStringKeptFromKeyToKeyIsTheSameAsOnItsOwn) {
  TempDir dir;
  ASSERT_TRUE(make_map("tags", dir.file("TAGS.MAP")));
  MapDocument doc;
  doc.open_map(dir.file("TAGS.MAP"));
  doc.make_working_copy();
  ObjectFields se{};
  doc.read_object(ObjectType::sprite, 0, se);
  // The order makes the notes shrink and grow in turn: 82 characters, then 22, 24 and 64. The
  // width of 4 is narrower than the lotag's note, so cutting is tried in the kept string too.
  const struct {
    int field;
    int width;
  } notes[] = {{22, 200}, {21, 77}, {22, 30}, {22, 77}, {21, 4}, {22, 60}};
  // Declared outside the loop on purpose: each call finds the text of the one before it still
  // there.
  std::string kept;
  for (const auto& note : notes) {
    tag_text_into(kept, doc, ObjectType::sprite, 0, se, note.field, note.width);
    EXPECT_EQ(kept, tag_text(doc, ObjectType::sprite, 0, se, note.field, note.width))
        << note.field << " " << note.width;
  }
}

}  // namespace
}  // namespace quarrix
