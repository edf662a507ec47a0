#include "document/one_based_array.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarrix {
namespace {

// Numbers 1..N reach the entries in order; any other number is refused, never read or
// written outside the array.
TEST(OneBasedArray, NumbersOneToNReachTheEntriesAndOthersAreRefused) {
  OneBasedArray<int, 4> a{10, 20, 30};
  EXPECT_EQ(a[1], 10);
  EXPECT_EQ(a[3], 30);
  EXPECT_EQ(a[4], 0) << "entries beyond the list start at zero";
  a[4] = 40;
  EXPECT_EQ(*a.data(), 10);
  EXPECT_EQ(*(a.end() - 1), 40);
  const OneBasedArray<int, 4>& c = a;
  for (const int k : {0, -1, 5, 1000}) {
    EXPECT_THROW(a[k] = 1, std::out_of_range) << k;
    EXPECT_THROW(static_cast<void>(c[k]), std::out_of_range) << k;
  }
  EXPECT_EQ(a, (OneBasedArray<int, 4>{10, 20, 30, 40})) << "refused writes changed nothing";
  EXPECT_THROW((OneBasedArray<int, 2>{1, 2, 3}), std::out_of_range);
}

}  // namespace
}  // namespace quarrix
