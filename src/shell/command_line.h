#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quarrix {

// The modes that need no terminal: a map as text, a map from text, two maps compared.
enum class TextMode { none, dump, undump, diff };

struct CommandLine {
  std::string map;        // may be empty
  std::string keys_file;  // --keys FILE
  bool headless = false;  // --headless
  bool help = false;
  bool version = false;
  std::optional<unsigned> seed;         // --seed N: the start value behind "rnd"
  bool check = false;                   // --check MAP...: check the maps, no terminal
  std::vector<std::string> check_maps;  // the maps of --check
  TextMode text_mode = TextMode::none;
  std::vector<std::string> text_operands;  // --dump MAP, --undump TEXT OUT, --diff A B
  bool force = false;                      // --force: --undump or --repair may replace OUT
  bool repair = false;                     // --repair MAP [OUT]: mend a map, no terminal
  std::string repair_out;                  // OUT of --repair; empty: write nothing
  std::optional<std::string> tags_map;     // --tags MAP: the map's tags as text
};

// Parses argv (without the program name); a bad command line fails with its message.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args);

// The lines of how the program is called, which a bad command line shows; and the whole
// help of --help, which begins with them.
std::string usage_lines();
std::string usage_text();

}  // namespace quarrix
