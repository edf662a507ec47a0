#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "platform/file_system.h"
#include "shell/check_command.h"
#include "shell/command_line.h"
#include "shell/output_failure.h"
#include "shell/repair_command.h"
#include "shell/run_program.h"
#include "shell/tags_command.h"
#include "shell/text_modes.h"

#if __has_include("console/terminal_backend.h")
#include "console/terminal_backend.h"
#include "platform/signals.h"
#include "shell/shell_screens.h"
#define QUARRIX_HAVE_TERMINAL 1
#endif

using namespace quarrix;

namespace {

// The text of --help or --version, or a message and status 1 when standard output cannot
// take it (a full disk), as the other modes fail.
int print_or_fail(const std::string& text) {
  return written_or_told(std::cout, std::cerr, text) ? 0 : 1;
}

int play(const CommandLine& cl, const std::deque<ScriptKey>& script) {
  std::unique_ptr<ConsoleBackend> backend;
  if (cl.headless) {
    backend = std::make_unique<MemoryBackend>();
  } else {
#ifdef QUARRIX_HAVE_TERMINAL
    backend = std::make_unique<TerminalBackend>();
#else
    std::cerr << "quarrix: no terminal support in this build\n";
    return 1;
#endif
  }
  TextConsole console(*backend, cl.headless);
  console.queue_script(script);
  ProgramEnd end;
  {
    ProgramState ps(console, shell_screens());
    ps.random.seed(cl.seed ? *cl.seed
                           : static_cast<unsigned>(
                                 std::chrono::system_clock::now().time_since_epoch().count()));
    end = run_program(ps, cl.map);
  }
  // The screen is the run's result: one that is lost is a failed run.
  if (cl.headless && !written_or_told(std::cout, std::cerr, console.dump_text()))
    return 1;
  switch (end) {
    case ProgramEnd::quit:
      return 0;
    case ProgramEnd::fatal:
      return 1;
    case ProgramEnd::script_exhausted:
      return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // File names are shown as the user's locale decodes them, with a terminal or without;
  // numbers keep their one format.
  std::setlocale(LC_CTYPE, "");
  const auto cl = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl) {
    std::cerr << "quarrix: " << cl.reason() << "\n" << usage_lines();
    return 2;
  }
  if (cl->help)
    return print_or_fail(usage_text());
  if (cl->version)
    return print_or_fail(std::string("quarrix ") + QUARRIX_VERSION + "\n");
  if (cl->check)
    return run_check_command(cl->check_maps, std::cout, std::cerr);
  if (cl->repair)
    return run_repair_command(cl->map, cl->repair_out, cl->force, std::cout, std::cerr);
  if (cl->text_mode != TextMode::none)
    return run_text_mode(*cl);
  if (cl->tags_map)
    return run_tags_command(*cl->tags_map, std::cout, std::cerr);
  std::deque<ScriptKey> script;
  if (!cl->keys_file.empty()) {
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(cl->keys_file, ec))
      in.open(cl->keys_file, std::ios::binary);
    std::stringstream text;
    if (in.is_open())
      text << in.rdbuf();  // an empty file is a valid script of no keys
    if (!in.is_open() || in.bad()) {
      std::cerr << "quarrix: cannot read key script " << cl->keys_file << "\n";
      return 2;
    }
    try {
      script = parse_key_script(text.str());
    } catch (const KeyScriptError& e) {
      std::cerr << "quarrix: " << cl->keys_file << ": " << e.what() << "\n";
      return 2;
    }
  }
  try {
    return play(*cl, script);
#ifdef QUARRIX_HAVE_TERMINAL
  } catch (const TerminalError& e) {
    std::cerr << "quarrix: " << e.what() << "\n";
    return 1;
#endif
  } catch (const SignalReceived& s) {
#ifdef QUARRIX_HAVE_TERMINAL
    die_by_signal(s.signal_number);
#endif
    return 128 + s.signal_number;
  } catch (const std::exception& e) {
    // Last, so that every failure unwinds the terminal backend before the message.
    std::cerr << "quarrix: " << e.what() << "\n";
    return 1;
  }
}
