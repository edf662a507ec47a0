#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/map_document.h"
#include "document/tag_meanings.h"

namespace quarrix {

// Every object of a map that holds a tag, and who shares a value: the partners of a
// tagged object, the values in use, the lowest channel nobody uses.

// One object's lotag or hitag holding a value.
struct TagPartner {
  TaggedObject object;
  bool hitag = false;
  TagMeaning meaning;
};

// "sprite 40 hitag: SECTOREFFECTOR 20 (channel)", "sector 12 lotag: door that opens
// upward", "wall 7 lotag".
std::string partner_text(const TagPartner& p);
// "sprite 40 (SECTOREFFECTOR 20)", "sector 12": one holder in the text of `--tags`.
std::string holder_text(const TaggedObject& o);

class TagIndex {
 public:
  // The objects of a working copy (or map) as far as it can be read whole.
  static TagIndex read(RecordFile& file, const MapHeader& header);

  // Builds one from objects given one by one; `finish` before asking.
  void add(const TaggedObject& object);
  void finish();

  // Every object but (type, n) whose lotag or hitag holds `value`, those the game links
  // through it as a channel first, then in the map's order. None for 0, which is no tag.
  std::vector<TagPartner> partners(std::int32_t value, ObjectType type, int n) const;
  // Those of them the game links through `value` as a channel, in the map's order, each
  // handed to `visit` until it returns false.
  template <typename Visit>
  void each_channel_holder(std::int32_t value, ObjectType type, int n, Visit visit) const {
    if (value <= 0 || value > 65535 || channel_starts_.empty())
      return;
    const auto v = static_cast<std::size_t>(value);
    for (std::uint32_t i = channel_starts_[v]; i < channel_starts_[v + 1]; ++i) {
      const TaggedObject& o = objects_[channels_[i].object];
      if (!(o.type == type && o.number == n) && !visit(o))
        return;
    }
  }
  // Every nonzero value some object holds in a tag, from the lowest.
  std::vector<std::int32_t> values() const;
  // The lowest value from 1 that no object holds in a hitag or sends or hears on as a
  // channel in its lotag: a channel free for a new link.
  std::int32_t lowest_free_channel() const { return lowest_free_; }
  std::size_t size() const { return objects_.size(); }

 private:
  struct Entry {
    std::int32_t value;
    std::uint32_t object;  // into objects_
    bool hitag;
    bool channel = false;  // set by finish
  };
  // The entries of `entries` holding `value`.
  static std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> holding(
      const std::vector<Entry>& entries,
      std::int32_t value);
  std::vector<TaggedObject> objects_;
  std::vector<Entry> entries_;   // by value, then as added
  std::vector<Entry> channels_;  // those of them that are channels
  // Where the channel entries of each value from 0 to 65535 begin in channels_ (and, at
  // 65536, where they end): row 23 asks on every key.
  std::vector<std::uint32_t> channel_starts_;
  std::int32_t lowest_free_ = 1;
};

// Row 23 for a lotag or hitag field of object n: "lotag 20: door that opens upward",
// "hitag 5: channel 5 - sprite 41 ACTIVATOR, sector 12", "lotag 7". Fits `width` columns.
std::string tag_text(MapDocument& doc,
                     ObjectType type,
                     int n,
                     const ObjectFields& fields,
                     int field,
                     int width);
// The same into `out`, whose room is kept from one call to the next.
void tag_text_into(std::string& out,
                   MapDocument& doc,
                   ObjectType type,
                   int n,
                   const ObjectFields& fields,
                   int field,
                   int width);

}  // namespace quarrix
