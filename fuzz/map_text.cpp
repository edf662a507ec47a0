// Any bytes as a map text and as a map. As text: either a map comes back, whose own text
// reads back to the same map, or an error naming a line of the input, and nothing else;
// read in parts at once, the same map or the same error on the same line.
// As a map: the text of a whole map reads back to the very same bytes; the text of a
// damaged one is a text of everything there up to the damage.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/map_text.h"
#include "fuzz_support.h"

using namespace quarrix;

namespace {

std::string text_of(const std::string& map, std::string& problem) {
  StringSource in(map);
  StringSink out;
  problem = write_map_text(in, out).reason();
  return out.text;
}

MapTextResult map_of(const std::string& text) {
  StringSource in(text);
  return read_map_text(in, 1);
}

std::string bytes(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const MapTextResult built = map_of(input);
  for (unsigned parts : {2u, 5u}) {
    StringSource in(input);
    const MapTextResult in_parts = read_map_text(in, parts);
    fuzz::check(in_parts.error == built.error && in_parts.line == built.line &&
                    in_parts.bytes() == built.bytes(),
                "read in " + std::to_string(parts) +
                    " parts, the text gives another result: " + in_parts.error);
  }
  if (built.error.empty()) {
    std::string problem;
    const std::string text = text_of(bytes(built.bytes()), problem);
    fuzz::check(problem.empty(), "the text of a built map is not whole: " + problem);
    const MapTextResult again = map_of(text);
    fuzz::check(again.error.empty(), "the text of a built map does not read: " + again.error);
    fuzz::check(again.bytes() == built.bytes(), "the text of a built map reads as another map");
  } else {
    fuzz::check(built.pieces.empty(), "a map came with an error");
    const auto lines = static_cast<std::int64_t>(std::count(input.begin(), input.end(), '\n'));
    fuzz::check(
        built.line >= 0 && built.line <= lines + 1,
        "the error is on line " + std::to_string(built.line) + " of " + std::to_string(lines + 1));
  }

  std::string problem;
  const std::string text = text_of(input, problem);
  if (problem.empty()) {
    const MapTextResult back = map_of(text);
    fuzz::check(back.error.empty(), "the text of a whole map does not read: " + back.error);
    fuzz::check(bytes(back.bytes()) == input, "the text of a whole map reads as other bytes");
  } else {
    fuzz::check(text.empty() || text.starts_with(std::string(k_map_text_heading) + "\n"),
                "the text of a damaged map does not start with the heading");
    fuzz::check(text.empty() || text.ends_with("\n"), "the text ends inside a line");
  }
  return 0;
}
