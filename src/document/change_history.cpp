#include "document/change_history.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/memory_pages.h"

namespace quarrix {

ChangeHistory& ChangeHistory::operator=(ChangeHistory&& other) noexcept {
  if (this == &other)
    return *this;
  chunks_ = std::exchange(other.chunks_, {});
  changes_ = std::exchange(other.changes_, 0);
  steps_ = std::exchange(other.steps_, {});
  applied_ = std::exchange(other.applied_, 0);
  clean_ = std::exchange(other.clean_, 0);
  open_ = std::exchange(other.open_, false);
  pending_ = std::exchange(other.pending_, Step{});
  next_ = std::exchange(other.next_, nullptr);
  room_end_ = std::exchange(other.room_end_, nullptr);
  return *this;
}

void ChangeHistory::begin_step(StepKind kind, std::int64_t time) {
  if (open_)
    end_step();
  open_ = true;
  pending_ = Step{kind, time, changes_, 0};
  find_room();
}

void ChangeHistory::add_first_change(const FieldChange& change) {
  if (!open_)
    begin_step(StepKind::edit, 0);
  if (pending_.count == 0) {
    drop_redo();
    pending_.first = changes_;
    steps_.push_back(pending_);
  }
  if (changes_ == chunks_.size() * k_chunk) {
    chunks_.push_back(std::make_unique_for_overwrite<Chunk>());  // filled as changes come
    // A long history (a run) fills its chunks one after another: their pages in one call
    // each cost less than a fault at every page. A few edits keep the pages they touch.
    if (chunks_.size() > k_chunks_left_to_faults)
      ready_pages_for_writing(chunks_.back()->data(), sizeof(Chunk));
  }
  (*chunks_[changes_ / k_chunk])[changes_ % k_chunk] = change;
  ++changes_;
  ++pending_.count;
  steps_.back().count = pending_.count;
  find_room();
}

void ChangeHistory::find_room() {
  next_ = room_end_ = nullptr;
  if (open_ && pending_.count > 0 && changes_ < chunks_.size() * k_chunk) {
    FieldChange* chunk = chunks_[changes_ / k_chunk]->data();
    next_ = chunk + changes_ % k_chunk;
    room_end_ = chunk + k_chunk;
  }
}

void ChangeHistory::end_step() {
  if (open_ && pending_.count > 0)
    ++applied_;
  open_ = false;
  pending_ = Step{};
  find_room();
}

void ChangeHistory::drop_redo() {
  if (steps_.size() == applied_)
    return;
  truncate_changes(steps_[applied_].first);
  steps_.resize(applied_);
  // A clean mark equal to applied_ stays valid.
  if (clean_ && *clean_ > applied_)
    clean_.reset();  // the saved state was among the dropped steps: no state equals it
}

void ChangeHistory::truncate_changes(std::size_t count) {
  changes_ = count;
  chunks_.resize((count + k_chunk - 1) / k_chunk);
  find_room();
}

namespace {

// One bit for every place a change can name (type, field and object in 23 bits).
constexpr std::size_t k_place_bits = std::size_t{1} << 23;
// Below this many changes sorting them costs less than the bits.
constexpr std::size_t k_sort_below = 4096;

}  // namespace

std::size_t ChangeHistory::values_changed(const Step& step) const {
  if (step.count >= k_sort_below) {
    // A run mostly changes each field once: then every change is a value of its own.
    // Zeroed by the system as the pages are touched: only the places' own pages count.
    const std::unique_ptr<std::uint64_t[], decltype(&std::free)> seen(
        static_cast<std::uint64_t*>(std::calloc(k_place_bits / 64, sizeof(std::uint64_t))),
        &std::free);
    if (!seen)
      throw std::bad_alloc();
    bool repeated = false;
    std::size_t values = 0;
    for (std::size_t i = step.first; i < step.first + step.count && !repeated; ++i) {
      const FieldChange& c = change(i);
      const std::uint32_t p = c.place % k_place_bits;
      repeated = ((seen[p / 64] >> (p % 64)) & 1) != 0;
      seen[p / 64] |= std::uint64_t{1} << (p % 64);
      values += c.old_value != c.new_value ? 1 : 0;
    }
    if (!repeated)
      return values;
  }
  // The step's changes by their field, in the order made: four bytes each, a third of
  // what the history holds for them.
  std::vector<std::uint32_t> order(step.count);
  for (std::size_t k = 0; k < step.count; ++k)
    order[k] = static_cast<std::uint32_t>(k);
  const auto at = [&](std::uint32_t k) -> const FieldChange& { return change(step.first + k); };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return at(a).place != at(b).place ? at(a).place < at(b).place : a < b;
  });
  std::size_t values = 0;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && at(order[j]).place == at(order[i]).place)
      ++j;
    if (at(order[i]).old_value != at(order[j - 1]).new_value)
      ++values;
    i = j;
  }
  return values;
}

std::size_t ChangeHistory::memory_bytes() const {
  return chunks_.size() * sizeof(Chunk) + chunks_.capacity() * sizeof(chunks_[0]) +
         steps_.capacity() * sizeof(Step);
}

}  // namespace quarrix
