#pragma once

#include <cstddef>

namespace quarrix {

// The most heap (through operator new) that was in use at one time since it was made,
// above what was in use then. One at a time.
class HeapPeak {
 public:
  HeapPeak();
  std::size_t bytes() const;

 private:
  std::size_t start_;
};

}  // namespace quarrix
