#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/change_history.h"

namespace quarrix {

// The journal's bytes: an 8-byte mark, then records. Every record is
//   u32 payload length, u8 kind, 3 zero bytes, u32 CRC-32C of those 8 bytes,
//   the payload, u32 CRC-32C of everything before it in the record,
// all little-endian. The first check tells a damaged length from a record cut short:
// a file that ends inside a record whose header is whole and right was cut while that
// record was written; any record whose checks fail is damage.
namespace journal {

inline constexpr std::array<std::uint8_t, 8> k_mark = {'Q', 'R', 'X', 'J', 'N', 'L', 2, '\n'};
inline constexpr std::size_t k_record_overhead = 16;
inline constexpr std::size_t k_change_bytes = 12;
// No record of ours comes near this; a larger length is damage.
inline constexpr std::uint32_t k_max_payload = 1u << 24;

enum class RecordKind : std::uint8_t {
  opened = 1,  // the map as opened: time, size, content hash, path
  saved = 2,   // the map as saved: the same fields for the file written
  step = 3,    // a step begins: time, step kind, its first changes
  more = 4,    // further changes of the step before
  undo = 5,    // time
  redo = 6,    // time
};

// What identifies a map: its path and its content at that time.
struct MapIdentity {
  std::string path;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const MapIdentity&) const = default;
};

// The records' check: CRC-32C (the Castagnoli polynomial), continued from `crc`; by the
// processor's own instruction where it has one, as a search run checks every byte it
// journals.
std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
// The same without that instruction, eight bytes a step.
std::uint32_t crc32c_portable(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// Appends one whole record to `out`.
void append_record(std::vector<std::uint8_t>& out,
                   RecordKind kind,
                   std::span<const std::uint8_t> payload);
// The same bytes as `append_record` with a payload of `prefix` and then each change as
// `put_change` puts it, built in one pass: a search run's records are made this way.
void append_change_record(std::vector<std::uint8_t>& out,
                          RecordKind kind,
                          std::span<const std::uint8_t> prefix,
                          std::span<const FieldChange> changes);
std::vector<std::uint8_t> identity_payload(std::int64_t time, const MapIdentity& identity);
std::vector<std::uint8_t> time_payload(std::int64_t time);
void put_change(std::vector<std::uint8_t>& payload, const FieldChange& change);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v);
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v);

// One record as read back. Changes of step and more records are in
// `ParsedJournal::changes` from `first`, `count` of them.
struct Event {
  RecordKind kind = RecordKind::opened;
  std::int64_t time = 0;
  StepKind step_kind = StepKind::edit;
  MapIdentity identity;  // opened, saved
  std::size_t first = 0;
  std::size_t count = 0;
};

enum class JournalState {
  whole,      // every byte belongs to a whole record
  cut_short,  // the last record was cut while being written; the records before it count
  damaged,    // a check failed, or records make no sense together: nothing counts
};

struct ParsedJournal {
  JournalState state = JournalState::damaged;
  std::vector<Event> events;  // the whole records, in order (up to the damage when damaged)
  std::vector<FieldChange> changes;
  std::size_t whole_length = 0;  // bytes up to the end of the last whole record
  std::string problem;           // what is wrong, when damaged
};

// Reads a journal's bytes. Besides the checks of each record: the first record is an
// `opened`, `more` follows a step, undo and redo have a step to act on, every change
// names a field of the catalogue and holds values that field can hold.
ParsedJournal parse_journal(std::span<const std::uint8_t> bytes);

}  // namespace journal

// A 64-bit hash of a stream of bytes, the same whatever pieces it comes in. Each step
// is one-to-one in the state, so two inputs of one length that differ in one place
// never give the same hash.
class ContentHash {
 public:
  void add(std::span<const std::uint8_t> bytes);
  std::uint64_t value() const;
  std::uint64_t size() const { return size_; }

 private:
  void mix(std::uint64_t word);
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
  std::uint64_t size_ = 0;
  std::array<std::uint8_t, 8> tail_{};
  std::size_t tail_size_ = 0;
};

}  // namespace quarrix
