#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "document/map_text.h"
#include "document/map_text_parts.h"
#include "document/map_text_reader.h"

namespace quarrix::map_text {

namespace {

// One type's objects joined across the parts, in text order: runs of whole records in
// the parts, and the records of the objects that a part boundary cut, put together
// field by field.
class TypeJoin {
 public:
  using Run = std::span<const std::uint8_t>;

  TypeJoin(const TextLayout& layout,
           std::uint32_t all_fields,
           std::deque<std::vector<std::uint8_t>>& cuts)
      : layout_(layout), all_(all_fields), cuts_(cuts) {}

  // The objects of the next part's table; false when they do not follow on from those
  // before (a gap, a field given twice, an object left unfinished inside a part).
  bool take(const ObjectTable& table) {
    const auto& given = table.given;
    std::size_t n = 0;  // the index in the part's table of object `table.base` + n
    while (n < given.size() && given[n] == 0)
      ++n;
    if (n == given.size())
      return true;
    if (table.base + n != next_)
      return false;
    if (pending_ != 0) {
      if (!finish_cut(table, n))
        return false;
      if (pending_ != 0)
        return true;  // the object goes on in the next part
    }
    return take_whole(table, n);
  }
  // Every object whole.
  bool whole() const { return pending_ == 0; }
  std::size_t count() const { return next_; }
  const std::vector<Run>& runs() const { return runs_; }

 private:
  // The fields of the cut object that the part's object n gives; n is then the object
  // after it once it is whole.
  bool finish_cut(const ObjectTable& table, std::size_t& n) {
    const std::uint32_t fields = table.given[n];
    if ((fields & pending_) != 0)
      return false;
    const std::size_t size = layout_.record_size;
    for (int k = 1; k <= layout_.fields; ++k) {
      const TextField& f = layout_.field[static_cast<std::size_t>(k)];
      if ((fields & f.bit) != 0)
        std::memcpy(cut_->data() + f.offset,
                    table.bytes.data() + n * size + static_cast<std::size_t>(f.offset),
                    static_cast<std::size_t>(f.width));
    }
    pending_ |= fields;
    if (pending_ != all_)
      return n + 1 == table.given.size();  // only a part's last object may be unfinished
    runs_.emplace_back(*cut_);
    pending_ = 0;
    next_ = table.base + ++n;
    return true;
  }
  // The whole records from the part's object n on, and its last object when a part
  // boundary cut it.
  bool take_whole(const ObjectTable& table, std::size_t n) {
    const auto& given = table.given;
    const std::size_t size = layout_.record_size;
    const std::uint8_t* bytes = table.bytes.data();
    const std::size_t whole_from = n;
    while (n < given.size() && given[n] == all_)
      ++n;
    if (n > whole_from)
      runs_.emplace_back(bytes + whole_from * size, (n - whole_from) * size);
    next_ = table.base + n;
    if (n == given.size())
      return true;
    if (given[n] == 0 || n + 1 != given.size())
      return false;
    pending_ = given[n];
    cut_ = &cuts_.emplace_back(bytes + n * size, bytes + (n + 1) * size);
    return true;
  }

  const TextLayout& layout_;
  const std::uint32_t all_;
  std::deque<std::vector<std::uint8_t>>& cuts_;
  std::vector<Run> runs_;
  std::size_t next_ = 0;                      // the first object not yet whole
  std::uint32_t pending_ = 0;                 // the fields of `next_` that earlier parts gave
  std::vector<std::uint8_t>* cut_ = nullptr;  // and its record so far
};

}  // namespace

std::uint8_t* TextReader::join_header(const std::vector<TextReader>& parts, std::uint8_t* at) {
  for (int entry = 1; entry <= k_header_values; ++entry) {
    const auto e = static_cast<std::size_t>(entry);
    int given = 0;
    for (const TextReader& part : parts) {
      if (part.header_given_[e]) {
        ++given;
        store_value(at, header_info(entry).width, part.header_[e]);
      }
    }
    if (given != 1)
      return nullptr;
    at += header_info(entry).width;
  }
  return at;
}

std::optional<MapTextResult> TextReader::joined(std::vector<TextReader>& parts) {
  struct Storage {
    std::array<std::uint8_t, 22> header{};
    std::array<std::array<std::uint8_t, 2>, 4> count{};
    std::vector<decltype(ObjectTable::bytes)> records;  // every part's, for every type
    std::deque<std::vector<std::uint8_t>> cut;          // objects the parts cut in two
    std::vector<std::uint8_t> trailer;
  };
  const auto storage = std::make_shared<Storage>();
  std::uint8_t* const at = join_header(parts, storage->header.data());  // numsectors
  if (at == nullptr)
    return std::nullopt;
  std::vector<std::span<const std::uint8_t>> pieces;
  for (ObjectType type : k_object_types) {
    const auto t = static_cast<std::size_t>(type_number(type));
    TypeJoin join(*parts.front().layouts_[t], parts.front().tables_[t].all_fields(), storage->cut);
    for (const TextReader& part : parts)
      if (!join.take(part.tables_[t]))
        return std::nullopt;
    if (!join.whole())
      return std::nullopt;
    store_value(type == ObjectType::sector ? at : storage->count[t].data(), 2,
                static_cast<std::int64_t>(join.count()));
    if (type == ObjectType::sector)
      pieces.emplace_back(storage->header);
    else
      pieces.emplace_back(storage->count[t]);
    pieces.insert(pieces.end(), join.runs().begin(), join.runs().end());
  }
  // The records are where the runs point; the tables' other contents are of no more use.
  for (TextReader& part : parts) {
    for (ObjectTable& table : part.tables_)
      storage->records.push_back(std::move(table.bytes));
    storage->trailer.insert(storage->trailer.end(), part.trailer_.begin(), part.trailer_.end());
  }
  pieces.emplace_back(storage->trailer);
  MapTextResult result;
  result.pieces = std::move(pieces);
  result.storage = storage;
  return result;
}

namespace {

// The bytes [begin, end) of a source that can be read at any offset.
class PartSource : public ByteSource {
 public:
  PartSource(ByteSource& whole, std::uint64_t begin, std::uint64_t end)
      : whole_(whole), at_(begin), end_(end) {}
  std::size_t read(char* buffer, std::size_t count) override {
    const std::size_t n = whole_.read_at(buffer, std::min<std::uint64_t>(count, end_ - at_), at_);
    at_ += n;
    return n;
  }

 private:
  ByteSource& whole_;
  std::uint64_t at_;
  std::uint64_t end_;
};

// Where the line that holds byte `at` - 1 ends (the start of the next line), looked for
// in the next few hundred bytes; none when there is no line end there.
std::optional<std::uint64_t> next_line_start(ByteSource& text,
                                             std::uint64_t at,
                                             std::uint64_t size) {
  if (at == 0)
    return 0;
  std::array<char, 2 * k_map_text_line_limit> window{};
  const std::uint64_t from = at - 1;
  std::size_t have = 0;
  while (have < window.size() && from + have < size) {
    const std::size_t got = text.read_at(window.data() + have, window.size() - have, from + have);
    if (got == 0)
      break;
    have += got;
  }
  const auto* newline = static_cast<const char*>(std::memchr(window.data(), '\n', have));
  if (newline == nullptr)
    return std::nullopt;
  return from + static_cast<std::uint64_t>(newline - window.data()) + 1;
}

// A large text is cut into parts of about this size, read by a few threads, each taking
// the next part not yet taken: a thread that the system starts late takes fewer.
constexpr std::uint64_t k_bytes_per_part = 1 << 20;
constexpr std::size_t k_most_parts = 256;
constexpr unsigned k_most_threads = 8;

// The parts of a text, read by threads that each take the next part not yet taken.
class PartReading {
 public:
  PartReading(ByteSource& text, std::vector<std::uint64_t> starts, unsigned threads)
      : text_(text),
        starts_(std::move(starts)),
        readers_(starts_.size() - 1),
        taken_(readers_.size()),
        threads_(threads) {}
  PartReading(const PartReading&) = delete;
  PartReading& operator=(const PartReading&) = delete;

  // Every part read, on this thread and `threads` - 1 more; false when a part had an
  // error (or a thread or reading failed).
  bool read_all() {
    std::vector<std::thread> more;
    try {
      for (unsigned k = 1; k < threads_; ++k)
        more.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: those there are read every part.
    }
    work();
    for (std::thread& t : more)
      t.join();
    return std::all_of(taken_.begin(), taken_.end(), [](const std::atomic<int>& t) {
      return t.load(std::memory_order_relaxed) == 1;
    });
  }
  std::vector<TextReader>& readers() { return readers_; }

 private:
  // Parts read until none is left.
  void work() {
    std::optional<ReadBuffer> buffer;
    try {
      buffer.emplace();
    } catch (...) {
      return;  // the other threads read the parts; any left untaken fail the reading
    }
    for (;;) {
      const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= readers_.size())
        break;
      bool ok = false;
      try {
        PartSource part(text_, starts_[k], starts_[k + 1]);
        readers_[k].read_part(k == 0);
        ok = readers_[k].take_all(part, *buffer);
      } catch (...) {
        ok = false;
      }
      taken_[k].store(ok ? 1 : 0, std::memory_order_relaxed);
      if (!ok)
        next_.store(readers_.size(), std::memory_order_relaxed);  // the text is read again
    }
  }

  ByteSource& text_;
  std::vector<std::uint64_t> starts_;
  std::vector<TextReader> readers_;
  std::vector<std::atomic<int>> taken_;  // 1 once read without an error
  std::atomic<std::size_t> next_{0};
  unsigned threads_;
};

}  // namespace

std::optional<MapTextResult> read_in_parts(ByteSource& text, unsigned parts) {
  const std::int64_t whole = text.positioned_size();
  if (whole <= 0)
    return std::nullopt;
  const auto size = static_cast<std::uint64_t>(whole);
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (parts == 0) {
    if (processors < 2 || size < 2 * k_bytes_per_part)
      return std::nullopt;
    parts = static_cast<unsigned>(std::min<std::uint64_t>(size / k_bytes_per_part, k_most_parts));
  }
  // Each part starts at a line start: the first after its even share of the bytes.
  std::vector<std::uint64_t> starts{0};
  try {
    for (unsigned k = 1; k < parts; ++k) {
      const auto at = next_line_start(text, size * k / parts, size);
      if (!at)
        return std::nullopt;
      if (*at > starts.back() && *at < size)
        starts.push_back(*at);
    }
  } catch (...) {
    return std::nullopt;  // read again in order, which reports what went wrong
  }
  if (starts.size() < 2)
    return std::nullopt;
  starts.push_back(size);

  const auto threads =
      static_cast<unsigned>(std::min<std::size_t>({starts.size() - 1, processors, k_most_threads}));
  PartReading reading(text, std::move(starts), std::max(threads, 2u));
  if (!reading.read_all())
    return std::nullopt;
  return TextReader::joined(reading.readers());
}

}  // namespace quarrix::map_text
