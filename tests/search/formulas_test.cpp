// The run's rounding of a formula's result to the value a field is given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "search/formulas.h"

namespace quarrix {
namespace {

TEST(NearestInteger, HalvesGoToTheEvenNeighbourAndTheEndsAreHeld) {
  constexpr long long k_limit = 4611686018427387904LL;  // 2^62
  const struct {
    double value;
    long long nearest;
  } cases[] = {
      {0.0, 0},
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999999999999994, 0},
      {7.000001, 7},
      {-7.6, -8},
      {16777217.0, 16777217},
      {2147483647.5, 2147483648LL},
      {-2147483648.5, -2147483648LL},
      {4503599627370497.0, 4503599627370497LL},
      {4611686018427387904.0, k_limit},
      {1e300, k_limit},
      {-1e300, -k_limit},
      {std::numeric_limits<double>::infinity(), k_limit},
      {-std::numeric_limits<double>::infinity(), -k_limit},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nearest_integer(c.value), c.nearest) << c.value;
}

TEST(NearestInteger, AgreesWithTheLibraryWithinTheHeldRange) {
  // Magnitudes from far beyond any field down to one, with their halves and the
  // single-precision numbers nearest to them, of both signs.
  for (double m = 1e18; m >= 1; m = m * 0.9 - 0.37) {
    const double half = std::floor(m) + 0.5;
    const auto single = static_cast<double>(static_cast<float>(m));
    for (const double v : {m, -m, half, -half, single, -single})
      EXPECT_EQ(nearest_integer(v), std::llrint(v)) << v;
  }
}

}  // namespace
}  // namespace quarrix
