#pragma once

// The whole program played from a key script, with faults done to its files between two
// keys: a file deleted, replaced or cut short behind the program's back.

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <concepts>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/console_backend.h"
#include "console/key_script.h"
#include "console/text_console.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace quarrix {

namespace fs = std::filesystem;
// A file's bytes.
using FileBytes = std::string;

inline FileBytes file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const FileBytes& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool make_map(const std::string& kind, const fs::path& out) {
  const std::string command =
      std::string("'") + QUARRIX_MAKE_MAPS + "' " + kind + " '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// A step of a play: keys (key script text) or something done to the files before the
// next key is read.
struct Step {
  Step(const char* script) : keys(script) {}             // NOLINT: steps read as a script
  Step(std::string script) : keys(std::move(script)) {}  // NOLINT
  template <class F>
  requires std::invocable<F, ProgramState&> Step(F act) : action(std::move(act)) {}  // NOLINT
  std::string keys;
  std::function<void(ProgramState&)> action;
};

// Hands out the keys of the steps and runs each action just before the key after it.
class PlayBackend : public ConsoleBackend {
 public:
  explicit PlayBackend(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.action) {
        actions_.emplace_back(keys_.size(), s.action);
        continue;
      }
      for (const ScriptKey& k : parse_key_script(s.keys))
        keys_.push_back(k.key);
    }
  }
  void attach(ProgramState& ps) { ps_ = &ps; }
  void present(const ScreenGrid&, int, int) override {}
  void pause_seconds(int) override {}
  std::optional<Key> read_key(int timeout_ms) override {
    if (timeout_ms >= 0)
      return std::nullopt;
    for (auto& [at, act] : actions_)
      if (at == next_ && act) {
        act(*ps_);
        act = nullptr;
      }
    if (next_ >= keys_.size())
      throw ScriptExhausted{};
    return keys_[next_++];
  }
  std::size_t keys_left() const { return keys_.size() - next_; }

 private:
  std::vector<Key> keys_;
  std::vector<std::pair<std::size_t, std::function<void(ProgramState&)>>> actions_;
  std::size_t next_ = 0;
  ProgramState* ps_ = nullptr;
};

struct Played {
  ProgramEnd end;
  std::string screen;  // the last screen, as text
  std::size_t keys_left;
};

// Plays the steps through the whole program started on `map` (may be empty), and puts
// the current directory back afterwards.
inline Played play(const std::string& map, const std::vector<Step>& steps) {
  const fs::path cwd = fs::current_path();
  PlayBackend backend(steps);
  TextConsole con(backend, false);
  Played out{};
  {
    ProgramState ps(con, shell_screens());
    backend.attach(ps);
    out.end = run_program(ps, map);
  }
  out.screen = con.dump_text();
  out.keys_left = backend.keys_left();
  fs::current_path(cwd);
  return out;
}

inline std::string backspaces(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += "Backspace ";
  return s;
}

// The save dialog's proposed name cleared and `name` typed in its place. Q in a name
// quits, so tests type names relative to the map's directory (the current one).
inline std::string save_as_keys(const std::string& proposed, const std::string& name) {
  return "F3 " + backspaces(proposed.size()) + "\"" + name + "\" Enter";
}

// Down, Enter on wallptr of sector 0, cleared, `digits` typed, Enter.
inline std::string edit_keys(const std::string& digits) {
  return "Down Enter Del \"" + digits + "\" Enter";
}

// wallptr of sector 0 of a map set to `value` (little-endian, 2 bytes at offset 22).
inline FileBytes with_wallptr(FileBytes map, int value) {
  map[22] = static_cast<char>(value & 0xFF);
  map[23] = static_cast<char>((value >> 8) & 0xFF);
  return map;
}

// A small file system of its own (tmpfs) that can be filled to the last byte; mounted
// only where the test may mount (root in a container that allows it).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where, const std::string& size = "64k") : where_(where) {
    fs::create_directory(where_);
    const std::string options = "size=" + size;
    mounted_ =
        ::mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_)
      ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Writes a filler file until the disk has no room left.
  bool fill() {
    std::FILE* f = std::fopen((where_ / "filler").c_str(), "wb");
    if (f == nullptr)
      return false;
    const std::string block(512, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    return errno == ENOSPC;
  }

 private:
  fs::path where_;
  bool mounted_ = false;
};

inline bool has_text(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// The fatal message is written where the cursor stands and may wrap onto the next row.
inline bool has_text_anywhere(const std::string& screen, const std::string& text) {
  auto squeeze = [](std::string s) {
    std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
    return s;
  };
  return has_text(squeeze(screen), squeeze(text));
}

}  // namespace quarrix
