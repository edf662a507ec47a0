// Any bytes as a map file: opened through the document, every object of every type shown
// on the browser screen, then the program's quit. The map file must keep its bytes and
// no working copy may be left.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/memory_backend.h"
#include "fuzz_support.h"
#include "shell/browser.h"
#include "shell/shell_screens.h"

using namespace quarrix;

namespace {

// Counts reach 65535; a few thousand objects already pass every record of any input
// libFuzzer makes.
constexpr int k_objects_shown = 3000;

const fuzz::PrivateDir& private_dir() {
  static const fuzz::PrivateDir dir;
  return dir;
}

void show_every_object(ProgramState& ps) {
  show_map_info(ps);
  int budget = k_objects_shown;
  for (const ObjectType type : k_object_types) {
    ps.current_type = type;
    const int count = std::min(ps.object_count(type), budget);
    budget -= count;
    for (int n = 0; n < count; ++n) {
      ps.current_object = n;
      show_object(ps);  // throws IoError once the working copy can no longer be read
      ps.current_field = 1 + n % field_count(type);
      highlight_field(ps);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = private_dir().path();
  const auto map = dir / "FUZZ.MAP";
  fuzz::write_bytes(map, data, size);
  const std::string original(reinterpret_cast<const char*>(data), size);

  MemoryBackend backend;
  TextConsole console(backend, true);
  {
    ProgramState ps(console, shell_screens());
    try {
      ps.doc.open_map(map.string());
      ps.doc.make_working_copy();
      show_every_object(ps);
    } catch (const IoError&) {
      // The program's fatal path: it quits from here.
    }
    try {
      quit_program(ps);
    } catch (const ProgramQuit&) {
    }
  }

  fuzz::check(fuzz::read_bytes(map) == original, "the map file changed");
  for (const auto& name : fuzz::entry_names(dir))
    fuzz::check(name == "FUZZ.MAP", "left in the map's directory: " + name);
  return 0;
}
