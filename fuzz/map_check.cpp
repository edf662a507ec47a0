// Any bytes as a map for the map check: from memory, from a file, and as a working copy
// (22 letters F with the true header beside it). All three give the same lines; every
// problem names an object, field or header entry that exists; the file keeps its bytes
// and nothing else appears beside it.
#include <cstddef>
#include <cstdint>

#include "document/field_catalogue.h"
#include "document/map_check.h"
#include "fuzz_support.h"

using namespace quarrix;

namespace {

const fuzz::PrivateDir& private_dir() {
  static const fuzz::PrivateDir dir;
  return dir;
}

std::string lines(const MapCheck& check) {
  std::string out;
  for (const CheckProblem& p : check.problems) {
    const std::string message = problem_message(p);
    fuzz::check(!message.empty(), "a problem without a message");
    out += problem_line("M", p) + "\n";
  }
  return out + check_summary_line("M", check) + "\n";
}

// The object count of a type as the bytes give it, or -1 where the file ends first.
std::int64_t count_of(const std::string& bytes, ObjectType type) {
  std::size_t at = 20;
  for (const ObjectType t : k_object_types) {
    if (t == type)
      break;
    if (at + 2 > bytes.size())
      return -1;
    at += 2 + static_cast<std::size_t>(record_size(t)) * fuzz::little_endian(bytes, at, 2);
  }
  return at + 2 > bytes.size() ? -1 : fuzz::little_endian(bytes, at, 2);
}

void check_places(const std::string& bytes, const MapCheck& check) {
  int errors = 0, warnings = 0, informations = 0;
  for (const CheckProblem& p : check.problems) {
    errors += p.severity == CheckSeverity::error;
    warnings += p.severity == CheckSeverity::warning;
    informations += p.severity == CheckSeverity::information;
    if (p.place == CheckPlace::file)
      fuzz::check(p.field == 0, "a file problem with a field");
    else if (p.place == CheckPlace::header)
      fuzz::check(p.field >= 1 && p.field <= 9, "no such header entry");
    else {
      fuzz::check(p.place == CheckPlace::object, "no such place");
      fuzz::check(p.field >= 1 && p.field <= field_count(p.type), "no such field");
      fuzz::check(p.object >= 0 && p.object < count_of(bytes, p.type), "no such object");
    }
  }
  fuzz::check(
      errors == check.errors && warnings == check.warnings && informations == check.informations,
      "the counts are not those of the list");
  if (bytes.size() < 22)
    fuzz::check(check.problems.size() == 1 && check.errors == 1,
                "a file too short for a header is not one error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const MapCheck in_memory = check_map_bytes(bytes);
  fuzz::check(in_memory.read_error == 0, "memory cannot be read");
  check_places(bytes, in_memory);
  const std::string expected = lines(in_memory);

  const auto& dir = private_dir().path();
  const auto map = dir / "FUZZ.MAP";
  fuzz::write_bytes(map, data, size);
  const MapCheck from_file = check_map_file(map.string());
  fuzz::check(lines(from_file) == expected, "the file's lines differ from memory's");

  if (size >= 22)
    fuzz::read_as_working_copy(
        dir, bytes, [&](RecordFile& file, const std::array<std::uint8_t, 22>& true_header) {
          fuzz::check(lines(check_map(file, &true_header)) == expected,
                      "the working copy's lines differ from the map's");
        });

  fuzz::check(fuzz::read_bytes(map) == bytes, "the map file changed");
  for (const auto& name : fuzz::entry_names(dir))
    fuzz::check(name == "FUZZ.MAP", "left in the map's directory: " + name);
  return 0;
}
