// A journal left beside a map, made from the input: records of edits, runs, undos and
// redos (with values that follow on from the map's, or any values), whole or cut short
// anywhere, or the input's bytes themselves. Opening the map must judge it without
// fault; a journal judged recoverable must give, once recovered and undone to the end,
// the map's bytes back, and change as many fields as it said. The reader's own rules:
// the whole records of a journal read the same alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "document/journal_format.h"
#include "document/map_document.h"
#include "fuzz_support.h"

using namespace quarrix;

namespace {

using Bytes = std::vector<std::uint8_t>;

const fuzz::PrivateDir& private_dir() {
  static const fuzz::PrivateDir dir;
  return dir;
}

constexpr int k_sectors = 2, k_walls = 4, k_sprites = 3;

int count_of(ObjectType type) {
  return type == ObjectType::sector ? k_sectors : type == ObjectType::wall ? k_walls : k_sprites;
}

// A small map of version 7 whose bytes count up, so fields hold varied values.
Bytes small_map() {
  Bytes m(22 + 40 * k_sectors + 2 + 32 * k_walls + 2 + 44 * k_sprites + 3);
  for (std::size_t i = 0; i < m.size(); ++i)
    m[i] = static_cast<std::uint8_t>(i * 37 + 11);
  auto put16 = [&](std::size_t at, int v) {
    m[at] = static_cast<std::uint8_t>(v);
    m[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  m[0] = 7, m[1] = m[2] = m[3] = 0;
  put16(20, k_sectors);
  put16(22 + 40 * k_sectors, k_walls);
  put16(24 + 40 * k_sectors + 32 * k_walls, k_sprites);
  return m;
}

// Reads the input a byte at a time, zeros once it is spent.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::int32_t word() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | byte();
    return static_cast<std::int32_t>(v);
  }
};

std::int32_t into_range(std::int32_t v, ObjectType type, int field) {
  const int width = field_width(type, field);
  const std::int64_t span = std::int64_t{1} << (8 * width);
  const std::int64_t low = field_signed(type, field) ? -span / 2 : 0;
  const std::int64_t x = ((static_cast<std::int64_t>(v) - low) % span + span) % span + low;
  return static_cast<std::int32_t>(x);
}

// Builds the records from the input, keeping a model of the values they leave so that
// most changes follow on from the ones before (and from the map).
class Writer {
 public:
  Writer(const MapDocument& doc, const Bytes& map) : map_(map), header_(doc.map_header) {
    out_.assign(journal::k_mark.begin(), journal::k_mark.end());
    journal::append_record(out_, journal::RecordKind::opened,
                           journal::identity_payload(1, doc.identity()));
  }

  void play(Input& in) {
    while (in.more()) {
      const std::uint8_t op = in.byte();
      switch (op % 5) {
        case 0:
        case 1: {  // a step: an edit, or a run of a few changes
          const int n = op % 5 == 0 ? 1 : 1 + in.byte() % 6;
          Bytes p = journal::time_payload(100 + static_cast<std::int64_t>(out_.size()));
          p.push_back(op % 5 == 0 ? 1 : 2);
          std::vector<Change> step;
          for (int i = 0; i < n; ++i)
            add_change(in, p, step);
          steps_.resize(applied_);
          steps_.push_back(step);
          ++applied_;
          journal::append_record(out_, journal::RecordKind::step, p);
          break;
        }
        case 2: {  // more changes of the latest step (also when there is none)
          Bytes p;
          std::vector<Change> more;
          for (int i = 1 + in.byte() % 4; i > 0; --i)
            add_change(in, p, more);
          if (applied_ > 0 && applied_ == steps_.size())
            steps_.back().insert(steps_.back().end(), more.begin(), more.end());
          journal::append_record(out_, journal::RecordKind::more, p);
          break;
        }
        case 3:
        case 4: {  // undo or redo, possible or not
          const bool undo = op % 5 == 3;
          if (undo && applied_ > 0) {
            --applied_;
            for (auto c = steps_[applied_].rbegin(); c != steps_[applied_].rend(); ++c)
              values_[c->place] = c->from;
          } else if (!undo && applied_ < steps_.size()) {
            for (const Change& c : steps_[applied_])
              values_[c.place] = c.to;
            ++applied_;
          }
          journal::append_record(out_, undo ? journal::RecordKind::undo : journal::RecordKind::redo,
                                 journal::time_payload(200));
          break;
        }
      }
    }
  }
  const Bytes& bytes() const { return out_; }

 private:
  struct Change {
    std::uint32_t place;
    std::int32_t from, to;
  };

  std::int32_t value_now(ObjectType type, int n, int field) {
    const std::uint32_t place = FieldChange::place_of(type, n, field);
    if (const auto it = values_.find(place); it != values_.end())
      return it->second;
    const auto at =
        static_cast<std::size_t>(object_position(header_, type, n) - 1 + field_offset(type, field));
    const int width = field_width(type, field);
    std::int64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
      v = v * 256 + map_[at + static_cast<std::size_t>(i)];
    if (field_signed(type, field) && map_[at + static_cast<std::size_t>(width) - 1] >= 128)
      v -= std::int64_t{1} << (8 * width);
    return static_cast<std::int32_t>(v);
  }

  void add_change(Input& in, Bytes& payload, std::vector<Change>& step) {
    const std::uint8_t how = in.byte();
    const auto type = static_cast<ObjectType>(1 + in.byte() % 3);
    const int n = in.byte() % (how & 0x20 ? 8 : count_of(type));  // now and then beyond
    const int field = 1 + in.byte() % field_count(type);
    const std::int32_t raw_new = in.word();
    const std::int32_t to = how & 0x40 ? raw_new : into_range(raw_new, type, field);
    std::int32_t from = in.word();
    if ((how & 0x80) == 0 && n < count_of(type))
      from = value_now(type, n, field);
    const FieldChange c{FieldChange::place_of(type, n, field), from, to};
    journal::put_change(payload, c);
    step.push_back({c.place, from, to});
    values_[c.place] = to;
  }

  const Bytes& map_;
  MapHeader header_;
  Bytes out_;
  std::map<std::uint32_t, std::int32_t> values_;
  std::vector<std::vector<Change>> steps_;
  std::size_t applied_ = 0;
};

void check_the_reader(const Bytes& bytes) {
  const journal::ParsedJournal p = journal::parse_journal(bytes);
  fuzz::check(p.whole_length <= bytes.size(), "whole records beyond the end");
  if (p.state == journal::JournalState::damaged) {
    fuzz::check(!p.problem.empty(), "damage without a reason");
    return;
  }
  fuzz::check(!p.events.empty() && p.events[0].kind == journal::RecordKind::opened,
              "a journal that does not open a map");
  const journal::ParsedJournal whole =
      journal::parse_journal(std::span<const std::uint8_t>(bytes.data(), p.whole_length));
  fuzz::check(whole.state == journal::JournalState::whole, "its whole records are not whole");
  fuzz::check(whole.events.size() == p.events.size() && whole.changes == p.changes,
              "its whole records read otherwise alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = private_dir().path();
  fuzz::empty_directory(dir);
  const Bytes map = small_map();
  const auto map_path = dir / "SMALL.MAP";
  fuzz::write_bytes(map_path, map.data(), map.size());

  Input in{data, size};
  const std::uint8_t mode = in.byte();
  Bytes journal;
  {
    MapDocument doc;
    doc.open_map(map_path.string());
    doc.make_working_copy();
    if (mode % 4 == 0) {
      journal.assign(data + in.at, data + size);  // the input's bytes as they are
    } else {
      Writer w(doc, map);
      w.play(in);
      journal = w.bytes();
      if (mode % 4 == 2 && journal.size() > 0)  // cut short somewhere
        journal.resize(journal.size() - (static_cast<std::size_t>(mode) * 7 % journal.size()));
    }
  }
  check_the_reader(journal);
  fuzz::write_bytes(dir / "quarrix.jnl", journal.data(), journal.size());

  MapDocument doc;
  doc.open_map(map_path.string());
  doc.make_working_copy();
  std::vector<LeftEdits> left = doc.find_left_edits();
  fuzz::check(left.size() <= 1, "more journals than were left");
  if (!left.empty() && left[0].verdict == LeftEdits::Verdict::recoverable) {
    const std::size_t values = left[0].values;
    doc.recover(left[0]);
    fuzz::check(doc.copy_usable(), "the recovery broke the working copy");
    doc.flush_writes();
    const std::string text = fuzz::read_bytes(doc.working_copy_path());
    const Bytes recovered(text.begin(), text.end());
    std::size_t differing = 0;
    for (const ObjectType type : k_object_types)
      for (int n = 0; n < count_of(type); ++n)
        for (int f = 1; f <= field_count(type); ++f) {
          const auto at = static_cast<std::size_t>(object_position(doc.map_header, type, n) - 1 +
                                                   field_offset(type, f));
          differing +=
              !std::equal(map.begin() + static_cast<std::ptrdiff_t>(at),
                          map.begin() + static_cast<std::ptrdiff_t>(at) + field_width(type, f),
                          recovered.begin() + static_cast<std::ptrdiff_t>(at));
        }
    fuzz::check(differing == values, "the box's count of values is not what was recovered");
    while (doc.undo()) {
    }
    fuzz::check(doc.copy_usable(), "undoing the recovered edits broke the working copy");
    doc.flush_writes();
    std::string back = fuzz::read_bytes(doc.working_copy_path());
    std::copy(doc.true_header.begin(), doc.true_header.end(), back.begin());
    fuzz::check(back == std::string(map.begin(), map.end()),
                "undoing every recovered edit does not give the map back");
    fuzz::check(!doc.has_unsaved_changes(), "back at the map, yet something to save");
  } else if (!left.empty()) {
    doc.delete_left_edits(left[0]);
  }
  return 0;
}
