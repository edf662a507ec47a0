#include "document/tag_index.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace quarrix {

namespace {

// Pieces appended in order (GCC 12 -O3 warns of an overlapping copy for a literal
// put in front of a temporary string).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts)
    out += p;
  return out;
}

std::int32_t u16_at(const unsigned char* record, ObjectType type, int field) {
  const unsigned char* b = record + field_offset(type, field);
  return static_cast<std::int32_t>(b[0] | (b[1] << 8));
}

TaggedObject from_record(ObjectType type, int n, const unsigned char* record) {
  TaggedObject o;
  o.type = type;
  o.number = n;
  if (type == ObjectType::wall) {
    o.picnum = u16_at(record, type, 7);
    o.overpicnum = u16_at(record, type, 8);
  } else if (type == ObjectType::sprite) {
    o.picnum = u16_at(record, type, 5);
  }
  o.lotag = u16_at(record, type, tag_field(type, false));
  o.hitag = u16_at(record, type, tag_field(type, true));
  return o;
}

// Reads the records of a type in blocks, so that a large map needs no buffer of its size;
// the first record the map does not hold whole ends it.
template <typename Visit>
void each_record(RecordFile& file, const MapHeader& header, ObjectType type, Visit visit) {
  constexpr int k_block = 1024;
  const int size = record_size(type);
  const int count = object_count(header, type);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(k_block * size));
  for (int first = 0; first < count; first += k_block) {
    const int n = std::min(k_block, count - first);
    const std::size_t got = file.read_at(object_position(header, type, first), bytes.data(),
                                         static_cast<std::size_t>(n * size));
    const int whole = static_cast<int>(got / static_cast<std::size_t>(size));
    for (int i = 0; i < whole; ++i)
      visit(first + i, bytes.data() + static_cast<std::ptrdiff_t>(i) * size);
    if (whole < n)
      return;
  }
}

std::string_view type_word(ObjectType type) {
  return type_name_lower(type);
}

std::string place(const TaggedObject& o) {
  return std::string(type_word(o.type)) + " " + std::to_string(o.number);
}

}  // namespace

std::string partner_text(const TagPartner& p) {
  std::string text = place(p.object) + (p.hitag ? " hitag" : " lotag");
  std::string role =
      p.object.type == ObjectType::sector && !p.hitag ? p.meaning.text : object_role(p.object);
  if (p.object.type == ObjectType::sector && p.hitag)
    role = std::string(p.meaning.kind);
  else if (!p.meaning.kind.empty() && p.object.type != ObjectType::sector)
    role = joined({role, role.empty() ? "" : " ", "(", p.meaning.kind, ")"});
  if (!role.empty())
    text += ": " + role;
  return text;
}

std::string holder_text(const TaggedObject& o) {
  const std::string role = object_role(o);
  return role.empty() ? place(o) : joined({place(o), " (", role, ")"});
}

TagIndex TagIndex::read(RecordFile& file, const MapHeader& header) {
  TagIndex index;
  for (const ObjectType type : k_object_types)
    each_record(file, header, type, [&](int n, const unsigned char* record) {
      const TaggedObject o = from_record(type, n, record);
      if (o.lotag != 0 || o.hitag != 0)
        index.add(o);
    });
  index.finish();
  return index;
}

void TagIndex::add(const TaggedObject& object) {
  const auto at = static_cast<std::uint32_t>(objects_.size());
  objects_.push_back(object);
  if (object.lotag != 0)
    entries_.push_back({object.lotag, at, false});
  if (object.hitag != 0)
    entries_.push_back({object.hitag, at, true});
}

void TagIndex::finish() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.value < b.value; });
  // Values run up to 65535; one more is always free.
  std::vector<bool> used(65537, false);
  for (const Entry& e : entries_) {
    const TaggedObject& o = objects_[e.object];
    if (e.hitag || tag_meaning(o, false).channel)
      used[static_cast<std::size_t>(std::clamp(e.value, 0, 65536))] = true;
  }
  lowest_free_ = 1;
  while (used[static_cast<std::size_t>(lowest_free_)])
    ++lowest_free_;
}

std::vector<TagPartner> TagIndex::partners(std::int32_t value, ObjectType type, int n) const {
  std::vector<TagPartner> out;
  if (value == 0)
    return out;
  const auto range =
      std::equal_range(entries_.begin(), entries_.end(), Entry{value, 0, false},
                       [](const Entry& a, const Entry& b) { return a.value < b.value; });
  for (auto it = range.first; it != range.second; ++it) {
    const TaggedObject& o = objects_[it->object];
    if (o.type == type && o.number == n)
      continue;
    out.push_back({o, it->hitag, tag_meaning(o, it->hitag)});
  }
  std::stable_partition(out.begin(), out.end(),
                        [](const TagPartner& p) { return p.meaning.channel; });
  return out;
}

std::vector<std::int32_t> TagIndex::values() const {
  std::vector<std::int32_t> out;
  for (const Entry& e : entries_)
    if (out.empty() || out.back() != e.value)
      out.push_back(e.value);
  return out;
}

const TagIndex& MapDocument::tag_index() {
  if (!tag_index_) {
    write_held_object();
    tag_index_ = std::make_shared<TagIndex>(TagIndex::read(working_copy_, map_header));
  }
  return *tag_index_;
}

std::string tag_text(MapDocument& doc,
                     ObjectType type,
                     int n,
                     const ObjectFields& fields,
                     int field,
                     int width) {
  const bool hitag = field == tag_field(type, true);
  const TaggedObject o = tagged_object(type, n, fields);
  const std::int32_t value = hitag ? o.hitag : o.lotag;
  const TagMeaning m = tag_meaning(o, hitag);
  std::string text = std::string(field_name(type, field)) + " " + std::to_string(value);
  if (!m.text.empty())
    text += ": " + m.text;
  if (!m.channel)
    return text;
  std::vector<TagPartner> others = doc.tag_index().partners(value, type, n);
  // What listens on the channel; a value held by chance is not.
  others.erase(std::find_if(others.begin(), others.end(),
                            [](const TagPartner& p) { return !p.meaning.channel; }),
               others.end());
  if (others.empty())
    return text + " - nothing else on it";
  text += " -";
  const auto limit = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < others.size(); ++i) {
    const TaggedObject& p = others[i].object;
    const std::string role = object_role(p);
    const std::string item = joined({i ? ", " : " ", place(p), role.empty() ? "" : " ", role});
    // Keeps room for ", ..." when more follow.
    const std::size_t room = i + 1 < others.size() ? limit - 5 : limit;
    if (text.size() + item.size() > room) {
      text += i ? ", ..." : " ...";
      break;
    }
    text += item;
  }
  return text;
}

}  // namespace quarrix
