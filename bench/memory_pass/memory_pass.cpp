// quarrix_memory_pass IN OUT: the least a whole process can do for the search run's
// replacement "elemx+1" over every field of every object: read the map at once, add 1 to
// every field whose range allows it, write the map back at once. The search benchmark
// times the run against this process.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "document/field_catalogue.h"

namespace {

std::int64_t read_le(const std::uint8_t* p, int width, bool is_signed) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = v << 8 | p[i];
  const int bits = 8 * width;
  if (is_signed && (v >> (bits - 1)) != 0)
    return static_cast<std::int64_t>(v) - (std::int64_t{1} << bits);
  return static_cast<std::int64_t>(v);
}

void write_le(std::uint8_t* p, int width, std::int64_t v) {
  for (int i = 0; i < width; ++i)
    p[i] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quarrix_memory_pass IN OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr)
    return 1;
  std::vector<std::uint8_t> map;
  std::uint8_t block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
    map.insert(map.end(), block, block + n);
  std::fclose(in);

  std::size_t at = 20;  // the sector count follows the version, the start and the angle
  std::int64_t changed = 0;
  for (const quarrix::ObjectType type : quarrix::k_object_types) {
    if (at + 2 > map.size())
      return 1;
    const auto count = read_le(&map[at], 2, false);
    at += 2;
    for (std::int64_t n = 0; n < count; ++n) {
      if (at + static_cast<std::size_t>(quarrix::record_size(type)) > map.size())
        return 1;
      for (int k = 1; k <= quarrix::field_count(type); ++k) {
        const int width = quarrix::field_width(type, k);
        const bool is_signed = quarrix::field_signed(type, k);
        const std::int64_t span = std::int64_t{1} << (8 * width);
        const std::int64_t highest = is_signed ? span / 2 - 1 : span - 1;
        const std::int64_t v = read_le(&map[at], width, is_signed);
        if (v + 1 <= highest) {
          write_le(&map[at], width, v + 1);
          ++changed;
        }
        at += static_cast<std::size_t>(width);
      }
    }
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || std::fwrite(map.data(), 1, map.size(), out) != map.size() ||
      std::fclose(out) != 0)
    return 1;
  std::printf("%lld\n", static_cast<long long>(changed));
  return 0;
}
