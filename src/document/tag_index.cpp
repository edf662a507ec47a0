#include "document/tag_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include "platform/joined_text.h"

namespace quarrix {

namespace {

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

void append_number(std::string& out, std::int32_t value) {
  std::array<char, 12> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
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
  channels_.clear();
  for (Entry& e : entries_) {
    e.channel = is_channel_tag(objects_[e.object], e.hitag);
    if (e.channel)
      channels_.push_back(e);
    if (e.hitag || e.channel)
      used[static_cast<std::size_t>(std::clamp(e.value, 0, 65536))] = true;
  }
  lowest_free_ = 1;
  while (used[static_cast<std::size_t>(lowest_free_)])
    ++lowest_free_;
  channel_starts_.assign(65537, 0);
  std::size_t at = 0;
  for (std::size_t v = 0; v <= 65536; ++v) {
    channel_starts_[v] = static_cast<std::uint32_t>(at);
    while (at < channels_.size() && channels_[at].value == static_cast<std::int32_t>(v))
      ++at;
  }
}

std::pair<std::vector<TagIndex::Entry>::const_iterator,
          std::vector<TagIndex::Entry>::const_iterator>
TagIndex::holding(const std::vector<Entry>& entries, std::int32_t value) {
  return std::equal_range(entries.begin(), entries.end(), Entry{value, 0, false},
                          [](const Entry& a, const Entry& b) { return a.value < b.value; });
}

std::vector<TagPartner> TagIndex::partners(std::int32_t value, ObjectType type, int n) const {
  std::vector<TagPartner> out;
  if (value == 0)
    return out;
  const auto range = holding(entries_, value);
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
  std::string text;
  text.reserve(static_cast<std::size_t>(width) + 8);  // one allocation for a whole row
  text.append(field_name(type, field)).append(" ");
  append_number(text, value);
  if (!is_channel_tag(o, hitag)) {
    const TagMeaning m = tag_meaning(o, hitag);
    if (!m.text.empty())
      text.append(": ").append(m.text);
    return text;
  }
  // "channel 5" as tag_meaning says it, without making the meaning on every key.
  text.append(": ").append(channel_word(o, hitag)).append(" ");
  append_number(text, value);
  // What listens on the channel (a value held by chance is not), as far as the row goes:
  // each holder written straight into the row, and taken off again when it overflows.
  const auto limit = static_cast<std::size_t>(width);
  text += " -";
  const std::size_t head = text.size();
  std::array<std::size_t, 40> ends{};  // where each holder's text ends; a row holds fewer
  std::size_t count = 0;
  bool cut = false;
  doc.tag_index().each_channel_holder(value, type, n, [&](const TaggedObject& p) {
    const std::size_t before = text.size();
    text.append(count == 0 ? " " : ", ").append(type_word(p.type)).append(" ");
    append_number(text, p.number);
    text.push_back(' ');
    const std::size_t named = text.size();
    append_object_role(text, p);
    if (text.size() == named)
      text.pop_back();  // nothing the game names
    if (text.size() > limit || count == ends.size()) {
      text.resize(before);
      cut = true;
      return false;
    }
    ends[count++] = text.size();
    return true;
  });
  if (count == 0 && !cut)
    return text.append(" nothing else on it");
  if (cut) {
    // More follow: room for ", ...", giving up holders as needed.
    while (count > 0 && ends[count - 1] + 5 > limit)
      --count;
    text.resize(count > 0 ? ends[count - 1] : head);
    text += count > 0 ? ", ..." : " ...";
  }
  return text;
}

}  // namespace quarrix
