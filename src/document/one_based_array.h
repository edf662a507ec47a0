#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

namespace quarrix {

// N entries numbered 1..N, as the map numbers fields and header entries and the search
// numbers its lists. A number outside 1..N is a fault of the caller: it throws
// std::out_of_range (and so ends through the fatal error path) instead of reaching
// outside the array.
template <class T, int N>
class OneBasedArray {
  static_assert(N > 0);

 public:
  using value_type = T;

  OneBasedArray() = default;
  // Entries 1, 2, ... in order; the rest stay zero.
  OneBasedArray(std::initializer_list<T> values) {
    if (values.size() > entries_.size())
      out_of_range(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), entries_.begin());
  }

  T& operator[](int k) {
    check(k);
    return entries_[static_cast<std::size_t>(k - 1)];
  }
  const T& operator[](int k) const {
    check(k);
    return entries_[static_cast<std::size_t>(k - 1)];
  }

  // Entries 1..count, checked once (count in 0..N), for a loop over the fields an object
  // type has: entry k is at [k - 1].
  std::span<T> first(int count) {
    check_count(count);
    return {entries_.data(), static_cast<std::size_t>(count)};
  }
  std::span<const T> first(int count) const {
    check_count(count);
    return {entries_.data(), static_cast<std::size_t>(count)};
  }

  static constexpr int size() { return N; }
  // Entry 1 first.
  T* data() { return entries_.data(); }
  const T* data() const { return entries_.data(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  void fill(const T& value) { entries_.fill(value); }

  friend bool operator==(const OneBasedArray&, const OneBasedArray&) = default;

 private:
  static void check(int k) {
    if (k < 1 || k > N) [[unlikely]]
      out_of_range(k);
  }
  static void check_count(int count) {
    if (count < 0 || count > N) [[unlikely]]
      out_of_range(count);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void out_of_range(int k) {
    throw std::out_of_range("entry " + std::to_string(k) + " of 1.." + std::to_string(N));
  }

  std::array<T, static_cast<std::size_t>(N)> entries_{};
};

}  // namespace quarrix
