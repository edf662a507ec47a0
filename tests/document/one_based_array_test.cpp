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

// The first `count` entries as a span, entry k at [k - 1]; a count past N is refused.
TEST(OneBasedArray, TheFirstEntriesAsASpanCheckedOnce) {
  OneBasedArray<int, 4> a{10, 20, 30, 40};
  const auto two = a.first(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], 10);
  EXPECT_EQ(two[1], 20);
  a.first(4)[3] = 44;
  EXPECT_EQ(a[4], 44);
  EXPECT_TRUE(a.first(0).empty());
  const OneBasedArray<int, 4>& c = a;
  EXPECT_EQ(c.first(3).back(), 30);
  for (const int count : {-1, 5}) {
    EXPECT_THROW(static_cast<void>(a.first(count)), std::out_of_range) << count;
    EXPECT_THROW(static_cast<void>(c.first(count)), std::out_of_range) << count;
  }
}

}  // namespace
}  // namespace quarrix
