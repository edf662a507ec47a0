// Map bytes and a key script, played headless through the whole program: browser,
// editors, search, save and file dialogs. Afterwards the map is byte for byte as it was
// unless the script could have saved; every other file is a map the script saved in one
// of the run's directories, and no working copy is left.
//
// The run has a private tree: maps/FUZZ.MAP (the command line's map, also $HOME),
// other/OTHER.MAP (the same bytes, for the file dialog to find) and tmp/ ($TMPDIR). The
// file dialog is kept inside that tree, and the process may write nowhere else.
//
// Input: byte 0 is the number of keys (at most k_max_keys), then one byte per key (low
// seven bits: the entry of k_key_table; bit 7: typed ahead), then the map's bytes.
// fuzz/make_corpus.py reads k_key_names from this file to write the seeds.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console_backend.h"
#include "console/key_script.h"
#include "file_dialog/dialog_file_system.h"
#include "fuzz_support.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "write_sandbox.h"

using namespace quarrix;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t k_max_keys = 200;
constexpr rlim_t k_max_file_bytes = 64 << 20;

// One key per token, in the key script form; the table's order is the input's encoding.
constexpr const char* k_key_names = R"keys(
Enter Esc Tab Space Backspace Up Down Left Right Home End PgUp PgDn Ins Del
F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Alt+1 Alt+2 Alt+3 Alt+O
"0" "1" "2" "3" "4" "5" "6" "7" "8" "9" "+" "-" "." "*" "/" "(" ")" "<" ">" "=" "," "^"
"~" "#" "!" "_" "$" "%" "&" "'" ":" ";" "?" "[" "]" "@"
"a" "b" "c" "d" "e" "f" "g" "h" "i" "j" "k" "l" "m" "n" "o" "p" "q" "r" "s" "t" "u" "v"
"w" "x" "y" "z" "Q" "J" "Y" "N" "O" "E" "P" "A" "S" "X"
)keys";

// Ordinary codes a terminal can deliver that have no script form here.
constexpr int k_other_codes[] = {1, 3, 31, 127, 128, 176, 201, 255};

struct Sandbox {
  fuzz::PrivateDir root;
  fs::path map_dir;
  fs::path other_dir;
  fs::path temp_dir;
  fs::path home_cwd;  // where the process stood at start
  std::vector<Key> keys;
};

// Plays the key script as TextConsole does for a headless run (a wait takes the next
// key, a read that does not wait only a key typed ahead, a wait on an empty script ends
// the run), except that a user who sees the program work on its own for a long while
// presses Esc: after many reads in a row that found nothing, the next one finds Esc.
class ImpatientBackend : public ConsoleBackend {
 public:
  explicit ImpatientBackend(std::deque<ScriptKey> script) : script_(std::move(script)) {}

  void present(const ScreenGrid&, int, int) override {}
  std::optional<Key> read_key(int timeout_ms) override {
    if (timeout_ms < 0) {
      if (script_.empty())
        throw ScriptExhausted{};
      const Key k = script_.front().key;
      script_.pop_front();
      return k;
    }
    if (!script_.empty() && script_.front().typed_ahead) {
      const Key k = script_.front().key;
      script_.pop_front();
      return k;
    }
    if (++idle_polls_ <= k_patient_polls)
      return std::nullopt;
    idle_polls_ = 0;
    ++impatient_keys;
    return ordinary_key(key::esc);
  }
  void pause_seconds(int) override {}
  bool script_empty() const { return script_.empty(); }

  int impatient_keys = 0;

 private:
  static constexpr int k_patient_polls = 5000;
  std::deque<ScriptKey> script_;
  int idle_polls_ = 0;
};

// The host's file tree cut down to one directory: anything outside it may not be
// entered or listed, as a directory without permission.
class ConfinedTree : public DialogFileSystem {
 public:
  explicit ConfinedTree(fs::path top) : top_(std::move(top)) {}

  int list_directory(const std::string& path, std::vector<DirEntry>& out) override {
    return inside(path) ? host_.list_directory(path, out) : EACCES;
  }
  int change_dir(const std::string& path) override {
    return inside(path) ? host_.change_dir(path) : EACCES;
  }
  int current_dir(std::string& out) override { return host_.current_dir(out); }
  std::string home_dir() override { return host_.home_dir(); }

 private:
  bool inside(const std::string& path) const {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
      return false;
    const auto [end, rest] = std::mismatch(top_.begin(), top_.end(), real.begin(), real.end());
    return end == top_.end();
  }

  fs::path top_;
  HostFileSystem host_;
};

Sandbox& sandbox() {
  static Sandbox s;
  return s;
}

std::vector<Key> key_table() {
  std::vector<Key> table;
  for (const ScriptKey& k : parse_key_script(k_key_names))
    table.push_back(k.key);
  for (const int code : k_other_codes)
    table.push_back(ordinary_key(code));
  // The rest of the 128 entries repeat the table from its start: the commonest keys
  // come twice.
  for (std::size_t i = 0; table.size() < 128; ++i)
    table.push_back(table[i]);
  return table;
}

bool might_save(const std::deque<ScriptKey>& script) {
  for (const ScriptKey& k : script)
    if (k.key.is_ext(scan::f3) || k.key.is_letter('y'))
      return true;
  return false;
}

std::string read_or_empty(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec)) ? fuzz::read_bytes(p) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Sandbox& s = sandbox();
  s.home_cwd = fs::current_path();
  s.map_dir = s.root.path() / "maps";
  s.other_dir = s.root.path() / "other";
  s.temp_dir = s.root.path() / "tmp";
  for (const fs::path& dir : {s.map_dir, s.other_dir, s.temp_dir})
    fs::create_directory(dir);
  s.keys = key_table();
  ::setenv("HOME", s.map_dir.c_str(), 1);
  ::setenv("TMPDIR", s.temp_dir.c_str(), 1);

  // libFuzzer writes new inputs into its first corpus directory and crashes next to the
  // artifact prefix; those and the private directory are all this process may write.
  std::vector<std::string> writable = {s.root.path().string()};
  bool have_prefix = false;
  bool have_corpus = false;
  bool supervisor = false;
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = (*argv)[i];
    // With these libFuzzer only starts and watches other processes, which confine
    // themselves; it writes their logs where it stands.
    for (const std::string flag : {"-jobs=", "-workers=", "-fork=", "-merge="})
      if (arg.starts_with(flag) && arg != flag + "0")
        supervisor = true;
    for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.starts_with(flag)) {
        const fs::path p = fs::absolute(arg.substr(flag.size()));
        writable.push_back((arg.back() == '/' ? p : p.parent_path()).string());
        have_prefix = true;
      }
    }
    std::error_code ec;
    if (!have_corpus && !arg.starts_with("-") && fs::is_directory(arg, ec)) {
      writable.push_back(fs::absolute(arg).string());
      have_corpus = true;
    }
  }
  if (!have_prefix) {
    // The program moves the current directory, so crashes go to a fixed place.
    static std::vector<char*> args(*argv, *argv + *argc);
    static std::string prefix = "-artifact_prefix=" + s.root.path().string() + "/";
    args.push_back(prefix.data());
    args.push_back(nullptr);
    *argv = args.data();
    *argc = static_cast<int>(args.size()) - 1;
  }
  // The dialog reaches files such as /proc/self/pagemap, whose working copy would fill
  // the disk; a file-size limit ends that as a failed write.
  const rlimit size_limit{k_max_file_bytes, k_max_file_bytes};
  ::setrlimit(RLIMIT_FSIZE, &size_limit);
  fuzz::remove_when_gone(s.root.path().string());
  if (!supervisor && !fuzz::confine_writes(writable))
    std::fprintf(stderr,
                 "fuzz_whole_program: WARNING: no Landlock on this system; the program's "
                 "writes are not confined to %s\n",
                 s.root.path().c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  Sandbox& s = sandbox();
  const std::size_t key_count = std::min<std::size_t>({data[0], k_max_keys, size - 1});
  std::deque<ScriptKey> script;
  for (std::size_t i = 0; i < key_count; ++i) {
    const std::uint8_t b = data[1 + i];
    script.push_back({s.keys[b & 0x7F], (b & 0x80) != 0});
  }
  const bool saving = might_save(script);
  const std::string original(reinterpret_cast<const char*>(data + 1 + key_count),
                             size - 1 - key_count);

  const fs::path map = s.map_dir / "FUZZ.MAP";
  const fs::path other = s.other_dir / "OTHER.MAP";
  // A fresh tree for every run: an earlier run may have saved anywhere in it.
  fuzz::empty_directory(s.root.path());
  for (const fs::path& dir : {s.map_dir, s.other_dir, s.temp_dir})
    fs::create_directory(dir);
  for (const fs::path& p : {map, other})
    fuzz::write_bytes(p, reinterpret_cast<const std::uint8_t*>(original.data()), original.size());
  fs::current_path(s.map_dir);
  {
    ImpatientBackend backend(std::move(script));
    TextConsole console(backend);
    ConfinedTree tree(s.root.path());
    ProgramEnd end;
    {
      ProgramState ps(console, shell_screens());
      ps.file_tree = &tree;
      end = run_program(ps, map.string());
    }
    // QUARRIX_FUZZ_SHOW=1 prints how each run ended, to see where a script leads.
    if (std::getenv("QUARRIX_FUZZ_SHOW") != nullptr)
      std::fprintf(stderr, "end %d, %s, %d impatient Esc\n%s", static_cast<int>(end),
                   backend.script_empty() ? "every key read" : "keys left over",
                   backend.impatient_keys, console.dump_text().c_str());
  }
  // The program and its file dialog move the current directory.
  fs::current_path(s.home_cwd);

  // The save dialog takes any name, so a save may land anywhere in the tree.
  for (const fs::path& dir : {s.root.path(), s.map_dir, s.other_dir}) {
    for (const auto& name : fuzz::entry_names(dir)) {
      const fs::path p = dir / name;
      if (p == s.map_dir || p == s.other_dir || p == s.temp_dir)
        continue;
      fuzz::check(!fuzz::is_working_copy_name(name), "left behind: " + p.string());
      fuzz::check(fs::is_regular_file(fs::symlink_status(p)), "not a plain file: " + p.string());
      const std::string bytes = read_or_empty(p);
      const bool the_map = p == map || p == other;
      if (the_map && bytes == original)
        continue;
      fuzz::check(saving,
                  p.string() + (the_map ? " changed" : " made") + " by a script that never saves");
      const std::string why = fuzz::differs_outside_records(original, bytes);
      fuzz::check(why.empty(), p.string() + " is no save of the map: " + why);
    }
  }
  for (const fs::path& p : {map, other})
    fuzz::check(fs::exists(p), p.string() + " is gone");
  for (const auto& name : fuzz::entry_names(s.temp_dir))
    fuzz::check(!fuzz::is_working_copy_name(name), "left in the temporary directory: " + name);
  return 0;
}
