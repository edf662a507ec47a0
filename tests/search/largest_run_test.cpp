// The whole automatic replace "elemx+1" over every field of every object of the largest
// map, saved, against the same change worked out here byte by byte, without the program's
// catalogue, record operations or evaluator.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "run_keys.h"
#include "support/screen_checks.h"

namespace quarrix {
namespace {

// The record layouts of map version 7: each field's width in bytes, negative when the
// field is signed.
const std::vector<int> k_layouts[] = {
    {2, 2, -4, -4, 2, 2, 2, -2, -1, 1, 1, 1, 2, -2, -1, 1, 1, 1, -1, -1, 2, 2, -2},      // sector
    {-4, -4, 2, -2, -2, -2, 2, 2, -1, 1, 1, 1, 1, 1, 2, 2, -2},                          // wall
    {-4, -4, -4, -2, 2, -1, 1, 1, 1, 1, 1, -1, -1, 2, -2, 2, -2, -2, -2, -2, 2, 2, -2},  // sprite
};

struct Outcome {
  std::int64_t hits = 0;
  std::int64_t changed = 0;
  std::int64_t out_of_range = 0;
  std::int64_t same = 0;
};

// Adds 1 to every field in single precision, rounds to the nearest whole number, and
// writes it where the field's range takes it.
Outcome replace_every_field(std::string& map) {
  Outcome o;
  std::size_t at = 20;
  for (const std::vector<int>& layout : k_layouts) {
    const auto byte = [&map](std::size_t i) { return static_cast<unsigned char>(map.at(i)); };
    const std::size_t count = byte(at) | byte(at + 1) << 8;
    at += 2;
    for (std::size_t n = 0; n < count; ++n) {
      for (const int signed_width : layout) {
        const int width = std::abs(signed_width);
        std::uint64_t raw = 0;
        for (int i = width - 1; i >= 0; --i)
          raw = raw << 8 | byte(at + static_cast<std::size_t>(i));
        const std::int64_t span = std::int64_t{1} << (8 * width);
        std::int64_t v = static_cast<std::int64_t>(raw);
        if (signed_width < 0 && v >= span / 2)
          v -= span;
        const float sum = static_cast<float>(v) + 1.0f;
        const auto proposed = static_cast<std::int64_t>(std::llrint(sum));
        const std::int64_t lowest = signed_width < 0 ? -span / 2 : 0;
        const std::int64_t highest = signed_width < 0 ? span / 2 - 1 : span - 1;
        ++o.hits;
        if (proposed == v) {
          ++o.same;
        } else if (proposed < lowest || proposed > highest) {
          ++o.out_of_range;
        } else {
          ++o.changed;
          for (int i = 0; i < width; ++i)
            map.at(at + static_cast<std::size_t>(i)) =
                static_cast<char>(static_cast<std::uint64_t>(proposed) >> (8 * i));
        }
        at += static_cast<std::size_t>(width);
      }
    }
  }
  return o;
}

class LargestRunTest : public SearchTest {};

TEST_F(LargestRunTest, EveryFieldReplacedAndSavedAsWorkedOutByHand) {
  open("largest");
  std::string expected = file_bytes(dir.path() / "TEST.MAP");
  const Outcome want = replace_every_field(expected);
  ASSERT_EQ(want.hits, 1024 * 23 + 8192 * 17 + 4096 * 23);
  ASSERT_GT(want.out_of_range, 0) << "the map should have fields at the top of their range";

  search(replace_function_auto("elemx+1") + downs(11) + "Space F5 Space");
  EXPECT_EQ(ps.run.run_status, "Finished");
  EXPECT_EQ(ps.run.found_count, want.hits);
  EXPECT_EQ(ps.run.changed_count, want.changed);
  EXPECT_EQ(ps.run.out_of_range_count, want.out_of_range);
  EXPECT_EQ(ps.run.same_count, want.same);

  const std::string saved = (dir.path() / "SAVED.MAP").string();
  ASSERT_EQ(ps.doc.save_as(saved).reason(), "");
  const std::string got = file_bytes(saved);
  ASSERT_EQ(got.size(), expected.size());
  std::size_t differences = 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected[i] && differences++ < 10)
      ADD_FAILURE() << "byte " << i << ": saved " << int(static_cast<unsigned char>(got[i]))
                    << ", worked out " << int(static_cast<unsigned char>(expected[i]));
  EXPECT_EQ(differences, 0u);
}

}  // namespace
}  // namespace quarrix
