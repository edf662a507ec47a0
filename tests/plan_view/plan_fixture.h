#pragma once

#include <cstdlib>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "console/text_console.h"
#include "document/map_document.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {

// The bytes of a map the map maker writes ("sample", "walls 1500", ...).
inline std::string tool_map(const std::string& kind) {
  TempDir dir;
  const auto path = dir.path() / "TOOL.MAP";
  const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " " + kind + " '" + path.string() + "'";
  if (std::system(cmd.c_str()) != 0)
    return {};
  return file_bytes(path);
}

// A map open with its working copy, on a memory console.
class PlanBench {
 public:
  explicit PlanBench(const std::string& map_bytes) {
    const auto path = tmp.path() / "PLAN.MAP";
    std::ofstream(path, std::ios::binary) << map_bytes;
    doc.open_map(path.string());
    doc.make_working_copy();
  }

  void keys(const std::string& script) { con.queue_script(parse_key_script(script)); }

  TempDir tmp;
  MapDocument doc;
  MemoryBackend backend;
  TextConsole con{backend, true};
};

}  // namespace quarrix
