#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/field_catalogue.h"

namespace quarrix {

// What made a step: one committed value edit, a whole search run, or a mend of the
// check list (one problem's, or all of them).
enum class StepKind : std::uint8_t { edit = 1, search_run = 2, mend = 3 };

// One changed field: where it lives (type, object, field in one word) and its value
// before and after. Twelve bytes, so a run over every field of the largest map keeps
// its history in about 3 MB. No member initialisers: the history's chunks are made
// without clearing them first (FieldChange{} is all zeros).
struct FieldChange {
  std::uint32_t place;
  std::int32_t old_value;
  std::int32_t new_value;

  static constexpr std::uint32_t place_of(ObjectType type, int object, int field) {
    return static_cast<std::uint32_t>(type_number(type)) << 21 |
           static_cast<std::uint32_t>(field) << 16 | static_cast<std::uint32_t>(object);
  }
  // A header entry (1..9): type bits 0, object 0. Only a mend of the start makes one.
  static constexpr std::uint32_t header_place(int entry) {
    return static_cast<std::uint32_t>(entry) << 16;
  }
  // 1 to 3 for an object's field, 0 for a header entry in every change of the program's
  // own; anything else only in a damaged journal.
  int type_bits() const { return static_cast<int>(place >> 21); }
  bool is_header() const { return type_bits() == 0; }
  ObjectType type() const { return static_cast<ObjectType>(type_bits()); }
  int field() const { return static_cast<int>((place >> 16) & 0x1F); }
  int object() const { return static_cast<int>(place & 0xFFFF); }
  bool operator==(const FieldChange&) const = default;
};

// The map's change history for the life of the open map: a list of steps, the first
// `applied()` of them in effect, the rest undone and ready to be redone. It holds data
// only; the document applies the values to the working copy.
class ChangeHistory {
 public:
  ChangeHistory() = default;
  // A history moved from is left empty: its chunks, and the room in them, go.
  ChangeHistory(ChangeHistory&& other) noexcept { *this = std::move(other); }
  ChangeHistory& operator=(ChangeHistory&& other) noexcept;
  ChangeHistory(const ChangeHistory&) = delete;
  ChangeHistory& operator=(const ChangeHistory&) = delete;
  ~ChangeHistory() = default;

  struct Step {
    StepKind kind = StepKind::edit;
    std::int64_t time = 0;  // seconds since 1970, when the step began
    std::size_t first = 0;  // index of its first change
    std::size_t count = 0;
  };

  // A new step. The undone steps are dropped when its first change arrives, so a step
  // that changes nothing leaves the redo part alone.
  void begin_step(StepKind kind, std::int64_t time);
  void add_change(const FieldChange& change) {
    if (!add_to_started_step(change))
      add_first_change(change);
  }
  // The change added when the open step has changes already and the current chunk has
  // room; false, and nothing added, otherwise. A run adds hundreds of thousands of
  // changes to one step this way. By value: the caller's change reaches the chunk from
  // registers, not through a copy in memory read back wider than it was written.
  bool has_room() const { return next_ != room_end_; }
  bool add_to_started_step(FieldChange change) {
    if (next_ == room_end_) [[unlikely]]
      return false;
    *next_++ = change;
    ++changes_;
    steps_.back().count = ++pending_.count;
    return true;
  }
  // Closes the open step; one without changes is forgotten.
  void end_step();
  bool step_open() const { return open_; }

  std::size_t step_count() const { return steps_.size(); }
  std::size_t applied() const { return applied_; }
  bool can_undo() const { return !open_ && applied_ > 0; }
  bool can_redo() const { return !open_ && applied_ < steps_.size(); }
  // The step that undo (redo) takes next; only when can_undo (can_redo).
  const Step& next_undo() const { return steps_[applied_ - 1]; }
  const Step& next_redo() const { return steps_[applied_]; }
  void undo() { --applied_; }
  void redo() { ++applied_; }

  const Step& step(std::size_t i) const { return steps_[i]; }
  // How many fields the step leaves with another value than they had before it: a field
  // it changed twice counts once, one it changed and put back not at all.
  std::size_t values_changed(const Step& step) const;
  const FieldChange& change(std::size_t i) const { return (*chunks_[i / k_chunk])[i % k_chunk]; }
  std::size_t change_count() const { return changes_; }
  // The changes from index `from` on that lie one after another in memory: up to the end
  // of its chunk or of the history. Empty at the end.
  std::span<const FieldChange> contiguous_changes(std::size_t from) const {
    if (from >= changes_)
      return {};
    const std::size_t in_chunk = from % k_chunk;
    const std::size_t count = std::min(changes_ - from, k_chunk - in_chunk);
    return {chunks_[from / k_chunk]->data() + in_chunk, count};
  }
  // The open step has no change yet: the next one begins it (and drops the redo part).
  bool open_step_empty() const { return !open_ || pending_.count == 0; }

  // The working copy now equals the map on disk (opened or saved).
  void mark_clean() { clean_ = applied_; }
  // True when the working copy is in the state of the last save or opening.
  bool at_clean() const { return clean_ && *clean_ == applied_ && !(open_ && open_has_changes()); }

  // Bytes held for the steps and changes, reserve included.
  std::size_t memory_bytes() const;

 private:
  // Changes live in fixed chunks: growth never copies the history, and the memory in
  // use stays within one chunk of what it holds.
  static constexpr std::size_t k_chunk = 4096;
  using Chunk = std::array<FieldChange, k_chunk>;
  // The first chunks get their pages as they are written; later ones all at once.
  static constexpr std::size_t k_chunks_left_to_faults = 2;

  bool open_has_changes() const { return pending_.count > 0; }
  // A step's first change, or one that needs a new chunk.
  void add_first_change(const FieldChange& change);
  void drop_redo();
  void truncate_changes(std::size_t count);
  // Sets the room of add_to_started_step after any other change of the history.
  void find_room();

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::size_t changes_ = 0;
  std::vector<Step> steps_;
  std::size_t applied_ = 0;
  std::optional<std::size_t> clean_ = 0;
  bool open_ = false;
  Step pending_{};
  // Where add_to_started_step puts the next change, and where its room ends: the end of
  // the current chunk while the open step has changes; no room (equal) otherwise.
  FieldChange* next_ = nullptr;
  FieldChange* room_end_ = nullptr;
};

}  // namespace quarrix
