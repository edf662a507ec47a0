/*
 * Turns journal records into bytes and back, and hashes a map's content for the identity records.
 * The append functions build a record in place at the end of a buffer, computing each check over
 * bytes already appended. Reading runs the other way: `parse_journal` hands the bytes to a one-use
 * `Reader`, which tests mark, lengths and checks before it looks at a payload, then follows the
 * sequence of steps, undos and redos. Both sides share `crc32c`, whose instruction and table forms
 * must agree bit for bit. `ContentHash` stands apart and carries its state and a partial word from
 * one call to the next.
 */
#include "document/journal_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

#include "document/field_catalogue.h"

namespace quarrix {

namespace journal {

namespace {

// Eight tables, so that the check takes eight bytes a step where the processor has no
// instruction for it. Table k gives the check of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // Each table takes the one before it through one more zero byte: shift out the low byte and fold
  // it back through table 0. Table 0 itself holds plain byte checks, for example `t[0][128]` is
  // 0x82F63B78, as its single bit reaches the bottom on the eighth shift.
  for (std::size_t k = 1; k < t.size(); ++k)
    for (std::size_t i = 0; i < 256; ++i)
      t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr CrcTables k_crc = make_crc_tables();

std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t get_u64(const std::uint8_t* p) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return static_cast<std::uint64_t>(get_u32(p)) | static_cast<std::uint64_t>(get_u32(p + 4)) << 32;
}

bool fits_field(std::int32_t value, ObjectType type, int field) {
  const int width = field_width(type, field);
  // For a width of one byte the span is 256: signed fields take -128 to 127, unsigned ones 0 to
  // 255. The sums are in 64 bits because a span of four bytes, 2^32, does not fit an `int32_t`.
  const std::int64_t span = std::int64_t{1} << (8 * width);
  const std::int64_t v = value;
  return field_signed(type, field) ? v >= -span / 2 && v < span / 2 : v >= 0 && v < span;
}

bool fits_header(std::int32_t value, int entry) {
  const HeaderEntryInfo& info = header_info(entry);
  const std::int64_t span = std::int64_t{1} << (8 * info.width);
  const std::int64_t v = value;
  return info.is_signed ? v >= -span / 2 && v < span / 2 : v >= 0 && v < span;
}

// The one header entry a change sets, cursectnum (a mend of the start), of object 0.
bool valid_header_change(const FieldChange& c) {
  // The entry is compared first, so `fits_header` looks up only that one entry and not a number
  // taken from the file.
  return c.object() == 0 && c.field() == k_cursectnum_entry &&
         fits_header(c.old_value, c.field()) && fits_header(c.new_value, c.field());
}

bool valid_change(const FieldChange& c) {
  if (c.is_header())
    return valid_header_change(c);
  // Must precede `type()`: the bits come from the file and may name no object type. Fields count
  // from 1, so 0 is refused below. Old values are checked as strictly as new ones, because an undo
  // writes them back.
  if (c.type_bits() > 3)
    return false;
  const ObjectType type = c.type();
  if (c.field() < 1 || c.field() > field_count(type))
    return false;
  return fits_field(c.old_value, type, c.field()) && fits_field(c.new_value, type, c.field());
}

// Reads the records of one journal and keeps the sense of the sequence: how many steps
// there are and how many of them are in effect.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Call it once: the result is moved out of the reader at the end. `whole_length` moves on only
  // after a record has passed every test, so it marks where a cut journal can be continued.
  ParsedJournal run() {
    if (bytes_.size() < k_mark.size() || !std::equal(k_mark.begin(), k_mark.end(), bytes_.begin()))
      return damaged("not a journal");
    std::size_t pos = k_mark.size();
    out_.whole_length = pos;
    for (;;) {
      const std::size_t left = bytes_.size() - pos;
      if (left == 0) {
        out_.state = JournalState::whole;
        break;
      }
      // The header's 8 bytes and their check make 12; with fewer left there is nothing to verify,
      // so this counts as a cut.
      if (left < 12) {
        out_.state = JournalState::cut_short;
        break;
      }
      const std::uint8_t* head = bytes_.data() + pos;
      if (crc32c(bytes_.subspan(pos, 8)) != get_u32(head + 8))
        return damaged("a record's header does not match its check");
      const std::uint32_t length = get_u32(head);
      // The bound on the length also keeps the 32-bit sum `12 + length` below from wrapping.
      if (head[5] != 0 || head[6] != 0 || head[7] != 0 || length > k_max_payload)
        return damaged("a record's header holds impossible values");
      // A step with one change has a payload of 9 + 12 = 21 bytes and so takes 37; with 36 left it
      // is cut short, and `whole_length` stays at the end of the record before.
      if (left < k_record_overhead + length) {
        out_.state = JournalState::cut_short;
        break;
      }
      if (crc32c(bytes_.subspan(pos, 12 + length)) != get_u32(head + 12 + length))
        return damaged("a record does not match its check");
      if (!take(static_cast<RecordKind>(head[4]), head + 12, length))
        return damaged(problem_);
      pos += k_record_overhead + length;
      out_.whole_length = pos;
    }
    // A bare mark, or a cut inside the first record, leaves the loop without an event; with no
    // opening there is no map to recover, so it becomes damage.
    if (out_.events.empty())
      return damaged("no whole record");
    return std::move(out_);
  }

 private:
  // Events accepted before the damage stay in the result. `changes` may also hold some of the
  // refused record's, as they are stored one by one while being checked.
  ParsedJournal damaged(std::string what) {
    out_.state = JournalState::damaged;
    out_.problem = std::move(what);
    return std::move(out_);
  }

  bool refuse(const char* what) {
    problem_ = what;
    return false;
  }

  bool take_changes(const std::uint8_t* p, std::size_t bytes, Event& e) {
    if (bytes == 0 || bytes % k_change_bytes != 0)
      return refuse("a record of changes has a wrong length");
    // All events share one vector of changes. With 5 already there, a payload of 24 bytes gives
    // `first` 5 and `count` 2.
    e.first = out_.changes.size();
    e.count = bytes / k_change_bytes;
    for (std::size_t i = 0; i < e.count; ++i, p += k_change_bytes) {
      const FieldChange c{get_u32(p), static_cast<std::int32_t>(get_u32(p + 4)),
                          static_cast<std::int32_t>(get_u32(p + 8))};
      if (!valid_change(c))
        return refuse("a change names no field, or a value the field cannot hold");
      out_.changes.push_back(c);
    }
    return true;
  }

  bool take(RecordKind kind, const std::uint8_t* p, std::size_t length) {
    Event e;
    e.kind = kind;
    const bool first = out_.events.empty();
    // Covers both rules at once: the first record must be an opening, and no later one may be.
    if (first != (kind == RecordKind::opened))
      return refuse(first ? "the first record is not the opening of a map"
                          : "a map is opened twice");
    switch (kind) {
      case RecordKind::opened:
      case RecordKind::saved:
        // Time, size and hash fill 24 bytes and the path is the rest, so at least one byte of path
        // is required.
        if (length <= 24)
          return refuse("a map's identity is too short");
        e.time = static_cast<std::int64_t>(get_u64(p));
        e.identity.size = get_u64(p + 8);
        e.identity.hash = get_u64(p + 16);
        e.identity.path.assign(reinterpret_cast<const char*>(p + 24), length - 24);
        in_step_ = false;
        break;
      case RecordKind::step: {
        if (length < 9)
          return refuse("a step record is too short");
        e.time = static_cast<std::int64_t>(get_u64(p));
        const std::uint8_t step_kind = p[8];
        // Compared as a raw byte, so that only a known kind is turned into a `StepKind`.
        if (step_kind != static_cast<std::uint8_t>(StepKind::edit) &&
            step_kind != static_cast<std::uint8_t>(StepKind::search_run) &&
            step_kind != static_cast<std::uint8_t>(StepKind::mend))
          return refuse("a step of an unknown kind");
        e.step_kind = static_cast<StepKind>(step_kind);
        if (!take_changes(p + 9, length - 9, e))
          return false;
        // A new step drops whatever was undone. With 5 steps of which 2 are undone, `applied_` is
        // 3 and both counts become 4, so a redo straight after it is refused.
        steps_ = applied_ + 1;
        applied_ = steps_;
        in_step_ = true;
        break;
      }
      case RecordKind::more:
        // The open step ends at a save, an undo or a redo. A `more` record leaves the counts alone
        // and the step open, so several can follow each other.
        if (!in_step_)
          return refuse("changes that belong to no step");
        if (!take_changes(p, length, e))
          return false;
        break;
      case RecordKind::undo:
      case RecordKind::redo:
        if (length != 8)
          return refuse("an undo or redo record has a wrong length");
        e.time = static_cast<std::int64_t>(get_u64(p));
        if (kind == RecordKind::undo ? applied_ == 0 : applied_ == steps_)
          return refuse(kind == RecordKind::undo ? "an undo with nothing to undo"
                                                 : "a redo with nothing to redo");
        applied_ += kind == RecordKind::undo ? -1 : 1;
        in_step_ = false;
        break;
      // Reachable, since the kind is a byte of the file cast to the enum without a test.
      default:
        return refuse("a record of an unknown kind");
    }
    out_.events.push_back(std::move(e));
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  ParsedJournal out_;
  std::string problem_;
  std::size_t steps_ = 0;
  // Stays between 0 and `steps_`; the steps from here up to `steps_` are the ones a redo can bring
  // back.
  std::size_t applied_ = 0;
  bool in_step_ = false;
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARRIX_CRC32C_INSTRUCTION 1
// A long stretch is checked in three lanes of this many bytes side by side: the
// processor's crc32 gives its result three steps after it starts and starts one every
// step, so one chain of them waits two steps in three.
constexpr std::size_t k_crc_lane = 4096;

// What `k_crc_lane` zero bytes make of a check: by bytes of the check, four tables.
using CrcShift = std::array<std::array<std::uint32_t, 256>, 4>;
// A linear map of checks: what it makes of each bit.
using CrcMatrix = std::array<std::uint32_t, 32>;

// Bits add by XOR, so the result joins what the map makes of each set bit: for v = 5 it is `m[0] ^
// m[2]`.
constexpr std::uint32_t crc_times(const CrcMatrix& m, std::uint32_t v) {
  std::uint32_t r = 0;
  for (std::size_t j = 0; v != 0; ++j, v >>= 1)
    if (v & 1)
      r ^= m[j];
  return r;
}

// Twice as many zeros: the map applied twice.
constexpr CrcMatrix crc_squared(const CrcMatrix& m) {
  CrcMatrix r{};
  for (std::size_t j = 0; j < r.size(); ++j)
    r[j] = crc_times(m, m[j]);
  return r;
}

constexpr CrcShift make_crc_shift(std::size_t zeros) {
  // One zero bit, then squared up to `zeros` bytes (a power of two).
  CrcMatrix m{};
  m[0] = 0x82F63B78u;
  for (std::size_t j = 1; j < m.size(); ++j)
    m[j] = std::uint32_t{1} << (j - 1);
  // `m` stands for `bits` zero bits at the head of each round. For 4096 bytes, 32768 bits, that
  // takes fifteen squarings.
  for (std::size_t bits = 1; bits < 8 * zeros; bits *= 2)
    m = crc_squared(m);
  CrcShift t{};
  for (std::size_t k = 0; k < t.size(); ++k)
    for (std::size_t i = 0; i < 256; ++i)
      t[k][i] = crc_times(m, static_cast<std::uint32_t>(i << (8 * k)));
  return t;
}

// The doubling stops at the first power of two that reaches the wanted count, so another lane
// length would get tables for too many zeros.
static_assert(std::has_single_bit(k_crc_lane));
constexpr CrcShift k_crc_lane_shift = make_crc_shift(k_crc_lane);

std::uint32_t after_a_lane(std::uint32_t c) {
  const CrcShift& t = k_crc_lane_shift;
  return t[0][c & 0xFF] ^ t[1][(c >> 8) & 0xFF] ^ t[2][(c >> 16) & 0xFF] ^ t[3][c >> 24];
}

// SSE 4.2's crc32 instruction computes CRC-32C, eight bytes at a time.
__attribute__((target("sse4.2"))) std::uint32_t crc32c_instruction(
    std::span<const std::uint8_t> bytes,
    std::uint32_t crc) {
  // Inverted here and again on return, so a check passed back in as `crc` resumes the same chain:
  // checking two pieces in turn equals checking them joined.
  std::uint64_t c = ~crc;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  // Three lanes at once; the check is linear, so the first lane's check carried over the
  // next lane's bytes is its check carried over as many zeros, and the lanes join.
  for (; n >= 3 * k_crc_lane; n -= 3 * k_crc_lane, p += 3 * k_crc_lane) {
    std::uint64_t first = c;
    // The later lanes start from zero, so they hold their own bytes' share alone and can be joined
    // by XOR.
    std::uint64_t second = 0;
    std::uint64_t third = 0;
    for (std::size_t i = 0; i < k_crc_lane; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p + i, 8);
      first = _mm_crc32_u64(first, word);
      std::memcpy(&word, p + k_crc_lane + i, 8);
      second = _mm_crc32_u64(second, word);
      std::memcpy(&word, p + 2 * k_crc_lane + i, 8);
      third = _mm_crc32_u64(third, word);
    }
    const std::uint32_t two =
        after_a_lane(static_cast<std::uint32_t>(first)) ^ static_cast<std::uint32_t>(second);
    c = after_a_lane(two) ^ static_cast<std::uint32_t>(third);
  }
  // Takes what the lanes left, or the whole of an input under 12288 bytes. Of 12300 bytes, 12
  // arrive here: one word, then four single bytes.
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    c = _mm_crc32_u64(c, word);
  }
  auto c32 = static_cast<std::uint32_t>(c);
  for (; n > 0; --n, ++p)
    c32 = _mm_crc32_u8(c32, *p);
  return ~c32;
}
#endif

}  // namespace

std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
#ifdef QUARRIX_CRC32C_INSTRUCTION
  static const bool instruction = __builtin_cpu_supports("sse4.2");
  if (instruction)
    return crc32c_instruction(bytes, crc);
#endif
  return crc32c_portable(bytes, crc);
}

std::uint32_t crc32c_portable(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  crc = ~crc;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    // The running check is folded into the first four bytes. The first byte has seven more behind
    // it in this step and so uses table 7; the last uses table 0.
    const std::uint32_t low = get_u32(p) ^ crc;
    const std::uint32_t high = get_u32(p + 4);
    crc = k_crc[7][low & 0xFF] ^ k_crc[6][(low >> 8) & 0xFF] ^ k_crc[5][(low >> 16) & 0xFF] ^
          k_crc[4][low >> 24] ^ k_crc[3][high & 0xFF] ^ k_crc[2][(high >> 8) & 0xFF] ^
          k_crc[1][(high >> 16) & 0xFF] ^ k_crc[0][high >> 24];
  }
  for (; n > 0; --n, ++p)
    crc = k_crc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  put_u32(out, static_cast<std::uint32_t>(v));
  put_u32(out, static_cast<std::uint32_t>(v >> 32));
}

void put_change(std::vector<std::uint8_t>& payload, const FieldChange& change) {
  put_u32(payload, change.place);
  put_u32(payload, static_cast<std::uint32_t>(change.old_value));
  put_u32(payload, static_cast<std::uint32_t>(change.new_value));
}

void append_record(std::vector<std::uint8_t>& out,
                   RecordKind kind,
                   std::span<const std::uint8_t> payload) {
  // `out` may already hold earlier records, so the checks start from here and not from the
  // buffer's beginning. `payload` must not point into `out`, which can reallocate as it grows.
  const std::size_t start = out.size();
  put_u32(out, static_cast<std::uint32_t>(payload.size()));
  out.push_back(static_cast<std::uint8_t>(kind));
  out.insert(out.end(), 3, 0);
  put_u32(out, crc32c(std::span(out).subspan(start, 8)));
  out.insert(out.end(), payload.begin(), payload.end());
  put_u32(out, crc32c(std::span(out).subspan(start)));
}

void append_change_record(std::vector<std::uint8_t>& out,
                          RecordKind kind,
                          std::span<const std::uint8_t> prefix,
                          std::span<const FieldChange> changes) {
  // For the record to be readable there must be at least one change, and prefix and changes
  // together must stay within `k_max_payload`; the reader takes anything else as damage.
  const std::size_t start = out.size();
  put_u32(out, static_cast<std::uint32_t>(prefix.size() + changes.size() * k_change_bytes));
  out.push_back(static_cast<std::uint8_t>(kind));
  out.insert(out.end(), 3, 0);
  put_u32(out, crc32c(std::span(out).subspan(start, 8)));
  out.insert(out.end(), prefix.begin(), prefix.end());
  if constexpr (std::endian::native == std::endian::little && sizeof(FieldChange) == 12) {
    // The history's changes are the journal's bytes already.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(changes.data());
    // The size test rules out padding but not a new order of members: they must lie as place, old
    // value, new value, the order `put_change` writes and the reader expects.
    out.insert(out.end(), bytes, bytes + changes.size_bytes());
  } else {
    for (const FieldChange& c : changes)
      put_change(out, c);
  }
  put_u32(out, crc32c(std::span(out).subspan(start)));
}

std::vector<std::uint8_t> identity_payload(std::int64_t time, const MapIdentity& identity) {
  std::vector<std::uint8_t> p;
  put_u64(p, static_cast<std::uint64_t>(time));
  put_u64(p, identity.size);
  put_u64(p, identity.hash);
  // The path goes last and without a length of its own; the reader takes it from the payload's
  // length.
  p.insert(p.end(), identity.path.begin(), identity.path.end());
  return p;
}

std::vector<std::uint8_t> time_payload(std::int64_t time) {
  std::vector<std::uint8_t> p;
  put_u64(p, static_cast<std::uint64_t>(time));
  return p;
}

ParsedJournal parse_journal(std::span<const std::uint8_t> bytes) {
  return Reader(bytes).run();
}

}  // namespace journal

namespace {

std::uint64_t little_endian_word(const std::uint8_t* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, sizeof w);  // one load: the opening hashes the whole map
  } else {
    for (int i = 7; i >= 0; --i)
      w = w << 8 | p[i];
  }
  return w;
}

constexpr std::uint64_t k_hash_multiplier = 0x9E3779B97F4A7C15ull;  // odd: one-to-one

std::uint64_t mixed(std::uint64_t state, std::uint64_t word) {
  // A multiplication carries differences only towards higher bits; the rotation brings the high
  // ones down again for the next word.
  return ((state << 31 | state >> 33) ^ word) * k_hash_multiplier;
}

}  // namespace

void ContentHash::mix(std::uint64_t word) {
  state_ = mixed(state_, word);
}

void ContentHash::add(std::span<const std::uint8_t> bytes) {
  size_ += bytes.size();
  std::size_t i = 0;
  // Completes a word begun by an earlier call. Adding 5 bytes and then 6 uses 3 of the 6 here and
  // leaves 3 in the tail, just as 11 bytes at once would. Between calls the tail holds at most 7.
  while (tail_size_ > 0 && tail_size_ < 8 && i < bytes.size())
    tail_[tail_size_++] = bytes[i++];
  if (tail_size_ == 8) {
    // Has to come before the state is copied to the local below, or storing that back would lose
    // this word.
    mix(little_endian_word(tail_.data()));
    tail_size_ = 0;
  }
  // In a local: the bytes might alias the member, which would be stored at every word.
  std::uint64_t state = state_;
  for (; i + 8 <= bytes.size(); i += 8)
    state = mixed(state, little_endian_word(bytes.data() + i));
  state_ = state;
  for (; i < bytes.size(); ++i)
    tail_[tail_size_++] = bytes[i];
}

std::uint64_t ContentHash::value() const {
  // Finishing works on a copy, so more bytes can be added after the value has been asked for.
  ContentHash last = *this;
  if (last.tail_size_ > 0) {
    // The rest of the tail may still hold bytes of an earlier word, which would make the hash
    // depend on how the stream was cut.
    std::fill(last.tail_.begin() + static_cast<std::ptrdiff_t>(last.tail_size_), last.tail_.end(),
              0);
    last.mix(little_endian_word(last.tail_.data()));
  }
  // The length separates inputs that the zero padding makes alike, such as one byte and the same
  // byte followed by a zero.
  last.mix(size_);
  // A final avalanche (one-to-one as well), so that every input bit reaches every bit.
  std::uint64_t h = last.state_;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace quarrix
