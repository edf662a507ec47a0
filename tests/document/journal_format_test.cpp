#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/field_catalogue.h"
#include "document/journal_format.h"

namespace quarrix::journal {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Record {
  RecordKind kind;
  Bytes payload;
};

Bytes step_payload(std::int64_t time, StepKind kind, const std::vector<FieldChange>& changes) {
  Bytes p = time_payload(time);
  p.push_back(static_cast<std::uint8_t>(kind));
  for (const FieldChange& c : changes)
    put_change(p, c);
  return p;
}

Bytes changes_payload(const std::vector<FieldChange>& changes) {
  Bytes p;
  for (const FieldChange& c : changes)
    put_change(p, c);
  return p;
}

Bytes journal_of(const std::vector<Record>& records) {
  Bytes out(k_mark.begin(), k_mark.end());
  for (const Record& r : records)
    append_record(out, r.kind, r.payload);
  return out;
}

const MapIdentity k_map{"/maps/E1L1.MAP", 1184, 0x0123456789ABCDEFull};

FieldChange wall_change(int wall, std::int32_t from, std::int32_t to) {
  return FieldChange{FieldChange::place_of(ObjectType::wall, wall, 3), from, to};  // point2
}

// A journal of every kind of record: opened, a one-value edit, a run in two pieces, an
// undo, a redo, a save, a mend.
std::vector<Record> every_kind() {
  return {
      {RecordKind::opened, identity_payload(1000, k_map)},
      {RecordKind::step, step_payload(1001, StepKind::edit, {wall_change(12, 13, 14)})},
      {RecordKind::step,
       step_payload(1002, StepKind::search_run, {wall_change(0, 1, 2), wall_change(1, 2, 3)})},
      {RecordKind::more, changes_payload({wall_change(2, 3, 4)})},
      {RecordKind::undo, time_payload(1003)},
      {RecordKind::redo, time_payload(1004)},
      {RecordKind::saved, identity_payload(1005, MapIdentity{"/maps/NEW.MAP", 1184, 42})},
      {RecordKind::step, step_payload(1006, StepKind::mend, {wall_change(3, 4, 5)})},
  };
}

TEST(JournalFormat, EveryRecordReadsBackAsWritten) {
  const ParsedJournal p = parse_journal(journal_of(every_kind()));
  ASSERT_EQ(p.state, JournalState::whole) << p.problem;
  ASSERT_EQ(p.events.size(), 8u);
  EXPECT_EQ(p.events[0].kind, RecordKind::opened);
  EXPECT_EQ(p.events[0].identity, k_map);
  EXPECT_EQ(p.events[0].time, 1000);
  EXPECT_EQ(p.events[1].step_kind, StepKind::edit);
  EXPECT_EQ(p.events[2].step_kind, StepKind::search_run);
  EXPECT_EQ(p.events[2].time, 1002);
  EXPECT_EQ(p.events[3].kind, RecordKind::more);
  EXPECT_EQ(p.events[4].time, 1003);
  EXPECT_EQ(p.events[5].kind, RecordKind::redo);
  EXPECT_EQ(p.events[6].identity.path, "/maps/NEW.MAP");
  EXPECT_EQ(p.events[7].step_kind, StepKind::mend);
  const std::vector<FieldChange> changes = {wall_change(12, 13, 14), wall_change(0, 1, 2),
                                            wall_change(1, 2, 3), wall_change(2, 3, 4),
                                            wall_change(3, 4, 5)};
  EXPECT_EQ(p.changes, changes);
  EXPECT_EQ(p.events[2].first, 1u);
  EXPECT_EQ(p.events[2].count, 2u);
  EXPECT_EQ(p.events[3].first, 3u);
  EXPECT_EQ(p.whole_length, journal_of(every_kind()).size());
}

// A journal cut at any byte of its last record keeps every record before it, and
// nothing of the cut one; cut between records it is whole.
TEST(JournalFormat, ACutAtAnyByteKeepsTheWholeRecordsBeforeIt) {
  const std::vector<Record> records = every_kind();
  const Bytes whole = journal_of(records);
  std::vector<std::size_t> ends;  // where each record ends
  {
    Bytes grown(k_mark.begin(), k_mark.end());
    for (const Record& r : records) {
      append_record(grown, r.kind, r.payload);
      ends.push_back(grown.size());
    }
  }
  for (std::size_t cut = ends[0]; cut < whole.size(); ++cut) {
    const ParsedJournal p = parse_journal(Bytes(whole.begin(), whole.begin() + cut));
    std::size_t kept = 0;
    while (kept < ends.size() && ends[kept] <= cut)
      ++kept;
    const bool at_boundary = ends[kept - 1] == cut;
    ASSERT_EQ(p.state, at_boundary ? JournalState::whole : JournalState::cut_short) << cut;
    ASSERT_EQ(p.events.size(), kept) << cut;
    ASSERT_EQ(p.whole_length, ends[kept - 1]) << cut;
    const ParsedJournal full = parse_journal(Bytes(whole.begin(), whole.begin() + ends[kept - 1]));
    ASSERT_EQ(p.changes, full.changes) << cut;
  }
}

// Every byte of a journal is under a check: a change of any one byte is damage, never a
// journal that reads differently.
TEST(JournalFormat, AnyChangedByteIsDamage) {
  const Bytes whole = journal_of(every_kind());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = whole;
      bad[i] ^= flip;
      const ParsedJournal p = parse_journal(bad);
      ASSERT_EQ(p.state, JournalState::damaged) << "byte " << i << " ^ " << int(flip);
    }
  }
}

TEST(JournalFormat, RecordsThatMakeNoSenseTogetherAreDamage) {
  const Record opened{RecordKind::opened, identity_payload(1, k_map)};
  const Record edit{RecordKind::step, step_payload(2, StepKind::edit, {wall_change(1, 1, 2)})};
  const Record undo{RecordKind::undo, time_payload(3)};
  const Record redo{RecordKind::redo, time_payload(3)};
  const Record more{RecordKind::more, changes_payload({wall_change(2, 2, 3)})};
  // Any type number, also those no type has.
  auto bad_change = [](int type, int field, std::int32_t value) {
    const auto place = static_cast<std::uint32_t>(type) << 21 | static_cast<std::uint32_t>(field)
                                                                    << 16;
    return Record{RecordKind::step,
                  step_payload(2, StepKind::edit, {FieldChange{place, 0, value}})};
  };
  const struct {
    const char* what;
    std::vector<Record> records;
  } cases[] = {
      {"no opening first", {edit}},
      {"opened twice", {opened, opened}},
      {"undo of nothing", {opened, undo}},
      {"undo twice of one step", {opened, edit, undo, undo}},
      {"redo of nothing", {opened, edit, redo}},
      {"redo after a new step", {opened, edit, undo, edit, redo}},
      {"changes of no step", {opened, more}},
      {"changes after an undo", {opened, edit, undo, more}},
      {"changes after a save",
       {opened, edit, {RecordKind::saved, identity_payload(4, k_map)}, more}},
      {"a step without changes", {opened, {RecordKind::step, time_payload(2)}}},
      {"an unknown step kind", {opened, {RecordKind::step, step_payload(2, StepKind{7}, {})}}},
      {"an unknown record", {opened, {RecordKind{9}, time_payload(2)}}},
      {"a cut change", {opened, {RecordKind::more, Bytes(11, 0)}}},
      {"type 0: a header entry other than cursectnum", {opened, bad_change(0, 1, 0)}},
      {"type 0: cursectnum beyond 2 bytes", {opened, bad_change(0, 6, 65536)}},
      {"type 4", {opened, bad_change(4, 1, 0)}},
      {"field 0", {opened, bad_change(1, 0, 0)}},
      {"field 18 of a wall", {opened, bad_change(2, 18, 0)}},
      {"a value beyond a 1-byte field", {opened, bad_change(1, 9, 128)}},         // ceilshade
      {"a negative value of an unsigned field", {opened, bad_change(2, 7, -1)}},  // picnum
      {"an identity without a path", {{RecordKind::opened, Bytes(24, 0)}}},
  };
  for (const auto& c : cases) {
    const ParsedJournal p = parse_journal(journal_of(c.records));
    EXPECT_EQ(p.state, JournalState::damaged) << c.what;
    EXPECT_FALSE(p.problem.empty()) << c.what;
  }
  // The same records in a sensible order are fine.
  EXPECT_EQ(parse_journal(journal_of({opened, edit, undo, redo, undo, edit, more})).state,
            JournalState::whole);
  EXPECT_EQ(parse_journal(journal_of({opened, bad_change(1, 9, 127)})).state, JournalState::whole);
}

TEST(JournalFormat, WhatIsNotAJournalIsDamage) {
  const Bytes whole = journal_of(every_kind());
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"half the mark", Bytes(k_mark.begin(), k_mark.begin() + 4)},
      {"the mark alone", Bytes(k_mark.begin(), k_mark.end())},
      {"the first record cut", Bytes(whole.begin(), whole.begin() + 20)},
      {"another file", Bytes(100, 'F')},
      {"zeros after the mark",
       [] {
         // Zeros with the mark copied in, not the mark resized: GCC 12 -O3 takes the
         // resize for a copy out of bounds.
         Bytes b(100, 0);
         std::copy(k_mark.begin(), k_mark.end(), b.begin());
         return b;
       }()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_journal(c.bytes).state, JournalState::damaged) << c.what;
}

// The check is CRC-32C: its standard check value, the bit-by-bit definition, the same
// value for a text taken in any two pieces (whatever their lengths against the eight
// bytes taken at a time), and the same by the processor's instruction and without it.
TEST(JournalFormat, TheCheckIsCrc32cInAnyPiecesWithOrWithoutTheInstruction) {
  const std::string nine = "123456789";
  const std::span nine_bytes(reinterpret_cast<const std::uint8_t*>(nine.data()), nine.size());
  EXPECT_EQ(crc32c(nine_bytes), 0xE3069283u);
  EXPECT_EQ(crc32c_portable(nine_bytes), 0xE3069283u);
  EXPECT_EQ(crc32c({}), 0u);
  Bytes bytes(67);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::uint32_t by_bits = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) {
    by_bits ^= b;
    for (int k = 0; k < 8; ++k)
      by_bits = (by_bits & 1) ? 0x82F63B78u ^ (by_bits >> 1) : by_bits >> 1;
  }
  const std::span<const std::uint8_t> all(bytes);
  EXPECT_EQ(crc32c(all), ~by_bits);
  EXPECT_EQ(crc32c_portable(all), ~by_bits);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ASSERT_EQ(crc32c(all.subspan(cut), crc32c(all.first(cut))), ~by_bits) << cut;
    ASSERT_EQ(crc32c_portable(all.subspan(cut), crc32c_portable(all.first(cut))), ~by_bits) << cut;
    ASSERT_EQ(crc32c(all.first(cut)), crc32c_portable(all.first(cut))) << cut;
  }
}

// Long stretches (a run's records are about 48 KB) are checked in several lanes at once
// where the processor has the instruction: the same value as the bit-by-bit definition
// for lengths about the lanes' sizes, from any value carried in, in any two pieces.
TEST(JournalFormat, TheCheckOfLongStretchesIsCrc32c) {
  Bytes bytes(3 * 3 * 4096 + 777);
  std::uint32_t x = 12345;
  for (std::uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  const std::span<const std::uint8_t> all(bytes);
  const auto by_bits = [](std::span<const std::uint8_t> some, std::uint32_t carried) {
    std::uint32_t c = ~carried;
    for (const std::uint8_t b : some) {
      c ^= b;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
    }
    return ~c;
  };
  for (const std::size_t length :
       {std::size_t{3 * 4096 - 1}, std::size_t{3 * 4096}, std::size_t{3 * 4096 + 8},
        std::size_t{6 * 4096 + 3}, bytes.size()})
    for (const std::uint32_t carried : {0u, 0xDEADBEEFu}) {
      const auto some = all.first(length);
      const std::uint32_t expected = by_bits(some, carried);
      EXPECT_EQ(crc32c(some, carried), expected) << length;
      EXPECT_EQ(crc32c_portable(some, carried), expected) << length;
      for (const std::size_t cut : {std::size_t{5}, std::size_t{4096}, length / 2})
        EXPECT_EQ(crc32c(some.subspan(cut), crc32c(some.first(cut), carried)), expected)
            << length << " cut at " << cut;
    }
}

// A run's records are built in one pass; they must be the very bytes of the general
// form, for a step (with its time and kind in front) and for more changes, of any
// number of changes, with values of every sign.
TEST(JournalFormat, ChangeRecordsAreTheBytesOfTheGeneralForm) {
  std::vector<FieldChange> changes;
  for (int i = 0; i < 9; ++i)
    changes.push_back(FieldChange{FieldChange::place_of(ObjectType::sprite, 1000 * i, 1 + i),
                                  -i * 70000, i * 123457 - 1});
  const Bytes prefixes[] = {{}, step_payload(0x1122334455667788, StepKind::search_run, {})};
  for (const Bytes& prefix : prefixes)
    for (std::size_t n = 0; n <= changes.size(); ++n) {
      const std::span<const FieldChange> some(changes.data(), n);
      Bytes payload = prefix;
      for (const FieldChange& c : some)
        put_change(payload, c);
      const RecordKind kind = prefix.empty() ? RecordKind::more : RecordKind::step;
      Bytes general = {9, 9};  // records are appended to what is there
      append_record(general, kind, payload);
      Bytes built = {9, 9};
      append_change_record(built, kind, prefix, some);
      ASSERT_EQ(built, general) << n << " changes, prefix of " << prefix.size();
    }
}

TEST(ContentHash, TheSameBytesInAnyPiecesGiveOneHash) {
  Bytes bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ContentHash whole;
  whole.add(bytes);
  for (const std::vector<std::size_t>& cuts :
       {std::vector<std::size_t>{1}, {7, 8, 9}, {3, 5, 11, 13, 500, 999}, {22, 64, 65}}) {
    ContentHash pieces;
    std::size_t from = 0;
    for (const std::size_t to : cuts) {
      pieces.add(std::span(bytes).subspan(from, to - from));
      from = to;
    }
    pieces.add(std::span(bytes).subspan(from));
    EXPECT_EQ(pieces.value(), whole.value()) << cuts.size();
    EXPECT_EQ(pieces.size(), bytes.size());
  }
}

TEST(ContentHash, AnyOtherByteOrLengthGivesAnotherHash) {
  Bytes bytes(77, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i);
  auto hash = [](const Bytes& b) {
    ContentHash h;
    h.add(b);
    return h.value();
  };
  const std::uint64_t original = hash(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Bytes other = bytes;
    other[i] ^= 0x40;
    ASSERT_NE(hash(other), original) << i;
  }
  Bytes longer = bytes;
  longer.push_back(0);  // a zero at the end is not the padding of the last word
  EXPECT_NE(hash(longer), original);
  EXPECT_NE(hash(Bytes(8, 0)), hash(Bytes(16, 0)));
}

}  // namespace
}  // namespace quarrix::journal
