#include "document/tag_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// A number's digits in `digits`, from the end: a tag or object number has five digits at
// most, and row 23 writes several on every key.
std::string_view number_digits(std::array<char, 12>& digits, std::int32_t value) {
  char* const end = digits.data() + digits.size();
  char* at = end;
  auto rest =
      value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0)
    *--at = '-';
  return {at, static_cast<std::size_t>(end - at)};
}

// A row's text written through a cursor into a string made its full size once, with room
// past the row for the holder that overflows it: no size check or call for each piece of
// a row written on every key.
class RowText {
 public:
  RowText(std::string& out, std::size_t limit) : text_(out) { text_.resize(limit + k_spare); }
  std::size_t size() const { return size_; }
  void resize(std::size_t n) { size_ = n; }
  void append(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), text_.size() - size_);
    piece.copy(text_.data() + size_, n);
    size_ += n;
  }
  void append_number(std::int32_t value) {
    std::array<char, 12> digits;  // written before read
    append(number_digits(digits, value));
  }
  void finish() { text_.resize(size_); }

 private:
  static constexpr std::size_t k_spare = 64;  // more than a row's head or one holder's text
  std::string& text_;
  std::size_t size_ = 0;
};

// " sector " before the first holder, ", sector " before the others: one piece each
// (the type's word as type_word says it).
std::string_view holder_lead(ObjectType type, bool first) {
  constexpr std::array<std::string_view, 3> k_first = {" sector ", " wall ", " sprite "};
  constexpr std::array<std::string_view, 3> k_next = {", sector ", ", wall ", ", sprite "};
  const auto t = static_cast<std::size_t>(static_cast<int>(type) - 1);
  return first ? k_first[t] : k_next[t];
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
  std::string text;
  tag_text_into(text, doc, type, n, fields, field, width);
  return text;
}

void tag_text_into(std::string& out,
                   MapDocument& doc,
                   ObjectType type,
                   int n,
                   const ObjectFields& fields,
                   int field,
                   int width) {
  const bool hitag = field == tag_field(type, true);
  const TaggedObject o = tagged_object(type, n, fields);
  const std::int32_t value = hitag ? o.hitag : o.lotag;
  const auto limit = static_cast<std::size_t>(width);
  RowText row(out, limit);
  row.append(field_name(type, field));
  row.append(" ");
  row.append_number(value);
  if (!is_channel_tag(o, hitag)) {
    row.finish();
    const TagMeaning m = tag_meaning(o, hitag);
    if (!m.text.empty())
      out.append(": ").append(m.text);
    return;
  }
  // "channel 5" as tag_meaning says it, without making the meaning on every key.
  row.append(": ");
  row.append(channel_word(o, hitag));
  row.append(" ");
  row.append_number(value);
  // What listens on the channel (a value held by chance is not), as far as the row goes:
  // each holder written straight into the row, and taken off again when it overflows.
  row.append(" -");
  const std::size_t head = row.size();
  // Where each holder's text ends (a row holds fewer); set before read.
  std::array<std::size_t, 40> ends;
  std::size_t count = 0;
  bool cut = false;
  doc.tag_index().each_channel_holder(value, type, n, [&](const TaggedObject& p) {
    const std::size_t before = row.size();
    row.append(holder_lead(p.type, count == 0));
    row.append_number(p.number);
    const RoleWords role = role_words(p);
    if (!role.words[0].empty() || role.number) {  // else nothing the game names
      row.append(" ");
      for (const std::string_view w : role.words)
        row.append(w);
      if (role.number)
        row.append_number(*role.number);
    }
    if (row.size() > limit || count == ends.size()) {
      row.resize(before);
      cut = true;
      return false;
    }
    ends[count++] = row.size();
    return true;
  });
  if (count == 0 && !cut) {
    row.append(" nothing else on it");
    row.finish();
    return;
  }
  if (cut) {
    // More follow: room for ", ...", giving up holders as needed.
    while (count > 0 && ends[count - 1] + 5 > limit)
      --count;
    row.resize(count > 0 ? ends[count - 1] : head);
    row.append(count > 0 ? ", ..." : " ...");
  }
  row.finish();
}

}  // namespace quarrix
