// Seeded key storms over the sample map and a few companions, played through the whole
// program, restarted whenever it ends. The storm runs in a child process locked into its
// directory (chroot, as user nobody), so no save can land anywhere else, and every key
// must be asked for within a time limit.

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// Set only in an address sanitizer build that has the leak checker's header, so the include here
// and the call in the child are compiled in together or not at all.
#define QUARRIX_SOAK_LEAK_CHECK 1
#endif

#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "soak/storm_keys.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Used both as user and as group number when the files are handed over and when the child gives up
// its rights.
constexpr uid_t k_nobody = 65534;
constexpr unsigned k_silence_seconds = 20;

// An empty result alone can't tell an empty file from one that would not open, so readable carries
// that difference.
Bytes read_all(const fs::path& p, bool& readable) {
  std::ifstream in(p, std::ios::binary);
  readable = in.is_open();
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Low byte first: 0x34 0x12 gives 52 + 256 * 18 = 4660. A read that would pass the end gives 0, so
// callers that must notice a missing count check the size themselves.
unsigned le16(const Bytes& b, std::size_t at) {
  if (at + 2 > b.size())
    return 0;
  return static_cast<unsigned char>(b[at]) + 256u * static_cast<unsigned char>(b[at + 1]);
}

// A save of map `m`: the same length, the same header and counts, the same bytes after
// the last sprite; only bytes inside object records may differ.
bool saved_from(const Bytes& file, const Bytes& m) {
  // Equal lengths also make every index below m.size() valid in both files.
  if (file.size() != m.size())
    return false;
  const std::size_t sectors = le16(m, 20);
  // Each count sits right before its records: 40 bytes a sector, 32 a wall, 44 a sprite, after a
  // header of 22. With 2 sectors, 8 walls and 3 sprites the wall count is at 102, the sprite count
  // at 360 and the records end at 494.
  const std::size_t walls_count_at = 22 + 40 * sectors;
  const std::size_t walls = le16(m, walls_count_at);
  const std::size_t sprites_count_at = walls_count_at + 2 + 32 * walls;
  const std::size_t sprites = le16(m, sprites_count_at);
  const std::size_t end = sprites_count_at + 2 + 44 * sprites;
  // Half-open ranges that must match byte for byte. The first covers the sector count at offset 20
  // as well; the gaps between the ranges are the object records.
  const std::pair<std::size_t, std::size_t> fixed[] = {{0, 22},
                                                       {walls_count_at, walls_count_at + 2},
                                                       {sprites_count_at, sprites_count_at + 2},
                                                       {end, m.size()}};
  // The bound on m.size() matters for a map cut short, whose computed positions can lie past its
  // end.
  for (auto [from, to] : fixed)
    for (std::size_t i = from; i < to && i < m.size(); ++i)
      if (file[i] != m[i])
        return false;
  return true;
}

// A map whose records run past the end of its file.
bool cut_short(const std::string& path) {
  bool readable = false;
  const Bytes m = read_all(path, readable);
  // An empty or unreadable path is not a cut map, so a fatal end without a readable map open
  // counts as a failure.
  if (!readable)
    return false;
  if (m.size() < 22)
    return true;
  // The same walk as in saved_from, but each count is first checked to lie inside the file,
  // because le16 would answer 0 for a missing one and the map would look whole.
  const std::size_t walls_count_at = 22 + 40 * le16(m, 20);
  if (walls_count_at + 2 > m.size())
    return true;
  const std::size_t sprites_count_at = walls_count_at + 2 + 32 * le16(m, walls_count_at);
  if (sprites_count_at + 2 > m.size())
    return true;
  // Records ending exactly at the end of the file are complete, and bytes after the last sprite
  // are allowed.
  return sprites_count_at + 2 + 44 * le16(m, sprites_count_at) > m.size();
}

// Names start with "/" because the storm sees its directory as the root. The parent builds the
// same form from relative paths, so one table serves both sides of the fork.
struct Originals {
  std::map<std::string, Bytes> by_name;  // "/SAMPLE.MAP" -> bytes
};

// Every file under `root` (the storm's "/") is its original untouched, or a map saved by
// name from one of the originals; no working copy and no half-made save is left.
std::string check_tree(const fs::path& root,
                       const Originals& originals,
                       const std::set<std::string>& saved_names) {
  // SHUT has mode 0, so the walk as nobody has to pass over it instead of stopping with an error.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec)
      return "cannot walk the directory: " + ec.message();
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    const std::string rel = "/" + p.lexically_relative(root).string();
    if (name.rfind("quarrix", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
      return "working copy left: " + rel;
    if (name.rfind(".quarrix-save-", 0) == 0)
      return "half-made save left: " + rel;
    if (name.rfind(".quarrix-old-", 0) == 0)
      return "backup of a map rewritten in place left: " + rel;
    // The link itself is looked at, not its target, so a symbolic link is reported even when it
    // points to a plain file.
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_directory(st))
      continue;
    if (!fs::is_regular_file(st))
      return "not a plain file: " + rel;
    bool readable = false;
    const Bytes bytes = read_all(p, readable);
    if (!readable)
      continue;  // nobody can neither read nor write it; the parent checks it as root
    // Untouched files pass first; only a file that is new or has other bytes needs a save by its
    // name.
    const auto original = originals.by_name.find(rel);
    if (original != originals.by_name.end() && original->second == bytes)
      continue;
    if (saved_names.count(rel) == 0)
      return "changed or new without a save by that name: " + rel;
    bool is_map = false;
    // Any original will do, not just the one of the same name, since one map can be saved under
    // another's name. A save of a save passes too, because the fixed bytes stay the same along the
    // way.
    for (const auto& [_, m] : originals.by_name)
      is_map = is_map || saved_from(bytes, m);
    if (!is_map)
      return "not a save of one of the maps: " + rel;
  }
  return "";
}

// Filled in the child and sent to the parent as text, so a new member has to be added to both
// serialise and deserialise.
struct StormResult {
  std::string failure;  // empty when everything held
  StormCounts counts;
  long runs = 0;
  std::map<int, long> ends;  // ProgramEnd -> how many runs ended so
  std::set<std::string> saved_names;
};

std::string end_name(int end) {
  switch (static_cast<ProgramEnd>(end)) {
    case ProgramEnd::quit:
      return "quit";
    case ProgramEnd::fatal:
      return "fatal";
    case ProgramEnd::script_exhausted:
      return "keys spent";
  }
  return "?";
}

// Plays `budget` keys, starting the program again each time it ends. Runs inside the
// locked directory: "/" is the storm's directory.
StormResult play_storm(unsigned seed, long budget, int log_fd, const Originals& originals) {
  // The loop ends only when counts.keys reaches the budget, and nothing in the loop itself changes
  // it: the backend has to count the keys it hands out.
  StormResult result;
  std::mt19937 random(seed);
  StormBackend backend(random, result.counts, budget, log_fd, k_silence_seconds);
  // SAMPLE.MAP fills three of the six places, so about half the runs open it; the empty text
  // starts the program without a map.
  static const char* const arguments[] = {
      "/SAMPLE.MAP", "/SAMPLE.MAP", "/SAMPLE.MAP", "/ROOMS/NOSPR.MAP", "", "/V6.MAP"};
  // The budget is tested between runs, which is why the parent accepts more keys than were asked
  // for.
  while (result.counts.keys < budget) {
    // A run may leave the process in another directory, so each one starts again from the root.
    if (::chdir("/") != 0)
      return result.failure = "cannot enter the storm directory", result;
    const char* argument = arguments[random() % std::size(arguments)];
    const std::string marker =
        "# run " + std::to_string(result.runs) + ": quarrix " + argument + "\n";
    // A direct write leaves nothing in a buffer of this process, so the marker is in the log even
    // if a signal kills the run. last_run_keys looks for its "# run " text.
    [[maybe_unused]] const ssize_t n = ::write(log_fd, marker.data(), marker.size());
    ++result.runs;
    ProgramEnd end;
    std::string last_map;
    try {
      // The console is declared before the state that uses it and so outlives it; both are gone
      // before the tree is checked.
      TextConsole con(backend, false);
      ProgramState ps(con, shell_screens());
      // runs has already been raised, so with seed 3 the first run seeds the program with 4, the
      // next with 5. Each run thus has its own sequence, and the same seed gives it again.
      ps.random.seed(seed + static_cast<unsigned>(result.runs));
      backend.attach(con, ps);
      end = run_program(ps, argument);
      // Copied out because ps ends with this block, while the check for a cut map still needs the
      // path.
      last_map = ps.doc.map_path;
    } catch (const ConsoleError& e) {
      result.failure = "console error out of the program: " + std::to_string(e.code);
      return result;
    } catch (const std::exception& e) {
      result.failure = std::string("exception out of the program: ") + e.what();
      return result;
    }
    ++result.ends[static_cast<int>(end)];
    // Only a map cut short (TRUNC.MAP or a save of it) may end a run through the fatal
    // error path; any other fatal end is an unexpected failure inside the program.
    if (end == ProgramEnd::fatal && !cut_short(last_map))
      return result.failure = "fatal end with " + last_map + " open", result;
    // Names add up over all runs, since a file saved in one run is still there when later runs are
    // checked.
    for (const std::string& name : backend.save_names())
      result.saved_names.insert(name);
    // Checking after each run ties a damaged file to the run just played, whose keys are the last
    // in the log.
    result.failure = check_tree("/", originals, result.saved_names);
    if (!result.failure.empty())
      return result;
  }
  return result;
}

// One line of numbers, then one saved name a line, then "#failure" and the failure text.
// deserialise reads in exactly this order.
std::string serialise(const StormResult& r) {
  std::ostringstream out;
  out << r.counts.keys << ' ' << r.counts.typed_ahead << ' ' << r.runs;
  for (long a : r.counts.arrivals)
    out << ' ' << a;
  // Ends that never happened are written as 0 so that the line always has the same number of
  // fields.
  for (int e = 0; e < 3; ++e)
    out << ' ' << (r.ends.count(e) ? r.ends.at(e) : 0);
  out << ' ' << r.saved_names.size() << '\n';
  for (const std::string& name : r.saved_names)
    out << name << '\n';
  // The failure comes last because it may hold line breaks; it is read to the end of the text.
  out << "#failure\n" << r.failure;
  return out.str();
}

StormResult deserialise(const std::string& text) {
  StormResult r;
  std::istringstream in(text);
  std::size_t names = 0;
  in >> r.counts.keys >> r.counts.typed_ahead >> r.runs;
  for (long& a : r.counts.arrivals)
    in >> a;
  for (int e = 0; e < 3; ++e)
    in >> r.ends[e];
  in >> names;
  std::string line;
  // Takes the rest of the number line, which would otherwise be read as an empty first name.
  std::getline(in, line);
  for (std::size_t i = 0; i < names && std::getline(in, line); ++i)
    r.saved_names.insert(line);
  std::getline(in, line);
  // A report that is empty or broken off lands here and becomes a failure. Without the marker it
  // would read as a storm with nothing wrong.
  if (line != "#failure") {
    r.failure = "the storm's report is damaged";
    return r;
  }
  r.failure.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

// The keys of the latest run, as a key script.
std::string last_run_keys(const fs::path& log) {
  bool readable = false;
  const Bytes text = read_all(log, readable);
  // Only the part from the last marker is kept; a log without a marker is used whole.
  const auto at = text.rfind("# run ");
  std::string script;
  std::istringstream in(at == std::string::npos ? text : text.substr(at));
  std::string line;
  // Marker lines keep their own line, and key lines are joined with blanks, so "Tab" and "Enter"
  // on two lines become "Tab Enter ".
  while (std::getline(in, line))
    script += line.rfind("# ", 0) == 0 ? line + "\n" : line + ' ';
  // The end is kept, as the keys nearest the failure tell the most; the run's marker line may be
  // lost with the beginning.
  if (script.size() > 6000)
    script = "... " + script.substr(script.size() - 6000);
  return script;
}

// The key log lies beside the storm's root, not in it, so check_tree never meets it and the locked
// child can't reach it by name.
class StormDirectory {
 public:
  StormDirectory() { fs::create_directory(root()); }
  fs::path root() const { return base_ / "storm"; }
  fs::path log() const { return base_ / "keys.log"; }

 private:
  TempDir base_;  // gives the rights back to a shut directory before it goes
};

// The output path is quoted for the shell, while kind is not and may carry further arguments.
bool make_map(const std::string& kind, const fs::path& out) {
  const std::string command =
      std::string("'") + QUARRIX_MAKE_MAPS + "' " + kind + " '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

struct SoakCase {
  unsigned seed;
  long keys;
};

// GoogleTest finds this by argument-dependent lookup and prints a case in words instead of as raw
// bytes.
void PrintTo(const SoakCase& c, std::ostream* out) {
  *out << "seed " << c.seed << ", " << c.keys << " keys";
}

// A skip in SetUp keeps the test body from running, so without root no files are made and nothing
// is forked.
class Soak : public ::testing::TestWithParam<SoakCase> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "the storm is locked into its directory with chroot, which needs root";
  }
};

// The parent prepares the files and forks; the child locks itself in, plays the storm and sends
// its report through a pipe. The parent then judges how the child ended, the report, the files and
// the screens reached, in that order.
TEST_P(Soak, KeyStormKeepsEveryFileAndEndsEveryRun) {
  // QUARRIX_SOAK_SEED_OFFSET=N plays other storms of the same shape (for longer hunts).
  SoakCase c = GetParam();
  // With an offset of 100, the case of seed 3 plays seed 103; the test's name still says seed3,
  // but the messages give the seed played.
  if (const char* offset = std::getenv("QUARRIX_SOAK_SEED_OFFSET"))
    c.seed += static_cast<unsigned>(std::strtoul(offset, nullptr, 10));
  StormDirectory dir;
  const fs::path root = dir.root();
  fs::create_directory(root / "ROOMS");
  fs::create_directory(root / "SHUT");
  ASSERT_TRUE(make_map("sample", root / "SAMPLE.MAP"));
  ASSERT_TRUE(make_map("noobjects", root / "NOOBJ.MAP"));
  ASSERT_TRUE(make_map("version6", root / "V6.MAP"));
  ASSERT_TRUE(make_map("sample", root / "LOCKED.MAP"));
  ASSERT_TRUE(make_map("nosprites", root / "ROOMS/NOSPR.MAP"));
  ASSERT_TRUE(make_map("truncated", root / "ROOMS/TRUNC.MAP"));
  Originals originals;
  // The originals are recorded before the fork, so the child has its own copy to compare with and
  // needs nothing from outside its directory.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::chown(entry.path().c_str(), k_nobody, k_nobody), 0);
    bool readable = false;
    if (entry.is_regular_file())
      originals.by_name["/" + entry.path().lexically_relative(root).string()] =
          read_all(entry.path(), readable);
  }
  // The walk above does not visit the root itself. Mode 0 then shuts LOCKED.MAP and SHUT to
  // nobody, though nobody owns them, while the parent as root can still read them.
  ASSERT_EQ(::chown(root.c_str(), k_nobody, k_nobody), 0);
  ::chmod((root / "LOCKED.MAP").c_str(), 0);
  ::chmod((root / "SHUT").c_str(), 0);

  // Opened before the fork and the lock: the child goes on writing through the descriptor although
  // the path is out of its reach.
  const int log_fd = ::open(dir.log().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(log_fd, 0);
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(channel[0]);
    std::string report;
    // Held open across chroot as the way back: fchdir to it followed by chroot(".") restores the
    // real root.
    const int real_root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::setenv("HOME", "/", 1);
    ::unsetenv("TMPDIR");
    // The order matters: chroot and dropping the groups need root, and the group has to change
    // before the user. Only the effective ids change, so the process can take root back after the
    // storm.
    if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setegid(k_nobody) != 0 || ::seteuid(k_nobody) != 0) {
      StormResult refused;
      refused.failure = "cannot lock the storm into its directory";
      report = serialise(refused);
    } else {
      // The alarm is cancelled right after this, so a time limit still pending can't kill the
      // child during the leak check or the report.
      StormResult result = play_storm(c.seed, c.keys, log_fd, originals);
      ::alarm(0);
      // Out of the locked directory again, for the leak check's view of the process.
      if (::seteuid(0) != 0 || ::fchdir(real_root) != 0 || ::chroot(".") != 0)
        result.failure += " (and the storm could not leave its directory)";
#ifdef QUARRIX_SOAK_LEAK_CHECK
      // Asked only when the storm held, so a leak never hides an earlier failure. This form of the
      // check returns its finding and lets the process go on to send it.
      if (result.failure.empty() && __lsan_do_recoverable_leak_check() != 0)
        result.failure = "memory leaked (see the leak report above)";
#endif
      report = serialise(result);
    }
    // The child leaves through _exit once the report is out. A normal return would run the
    // destructor of dir here and remove the files the parent has yet to check.
    std::size_t done = 0;
    // A pipe may take only part of a long report at once, so writing goes on from where it
    // stopped.
    while (done < report.size()) {
      const ssize_t n = ::write(channel[1], report.data() + done, report.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  ::close(log_fd);
  // The parent has closed its own writing end; with that still open the loop below would never see
  // the end of the pipe.
  std::string report;
  char buffer[4096];
  // The pipe is drained before waitpid. The other way round, a child blocked on a full pipe and a
  // parent waiting for its exit would hold each other up.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // QUARRIX_SOAK_LOG=FILE keeps the whole key log of the storm.
  if (const char* keep = std::getenv("QUARRIX_SOAK_LOG")) {
    std::error_code ec;
    // With an error code a copy that fails does not throw, and the test goes on to its verdict.
    fs::copy_file(dir.log(), keep, fs::copy_options::overwrite_existing, ec);
  }
  const std::string replay =
      "seed " + std::to_string(c.seed) + "; keys of the last run:\n" + last_run_keys(dir.log());
  // Comes before the exit check because an exit status means something only for a child that
  // exited by itself.
  if (WIFSIGNALED(status)) {
    FAIL() << "the storm died by signal " << WTERMSIG(status)
           << (WTERMSIG(status) == SIGALRM ? " (no key asked for within the time limit: hang)" : "")
           << "; " << replay;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the storm exited with status " << WEXITSTATUS(status) << "; " << replay;
  const StormResult r = deserialise(report);
  // Stops the test here, as the counts of a failed or damaged report are not worth checking.
  ASSERT_EQ(r.failure, "") << replay;
  // The walk is repeated as root, which can enter SHUT and read LOCKED.MAP; the child's own walks
  // had to pass both over.
  EXPECT_EQ(check_tree(root, originals, r.saved_names), "");
  EXPECT_GE(r.counts.keys, c.keys);

  std::ostringstream summary;
  summary << "seed " << c.seed << ": " << r.counts.keys << " keys (" << r.counts.typed_ahead
          << " typed ahead) in " << seconds << " s, " << r.runs << " runs (";
  // deserialise sets an entry for each of the three ends, so those that never came are listed with
  // 0.
  for (const auto& [e, n] : r.ends)
    summary << end_name(e) << ' ' << n << ", ";
  summary << r.saved_names.size() << " save names); screens entered:";
  for (int s = 0; s < static_cast<int>(Screen::count); ++s)
    summary << ' ' << screen_name(static_cast<Screen>(s)) << '='
            << r.counts.arrivals[static_cast<std::size_t>(s)];
  std::cout << summary.str() << std::endl;
  RecordProperty("summary", summary.str());

  // Screens the storm must have entered at least once. The summary above lists the arrivals for
  // every screen, but only these can fail the test.
  const Screen required[] = {
      Screen::browser,       Screen::no_objects,        Screen::value_decimal,
      Screen::value_binary,  Screen::search_hit,        Screen::jump,
      Screen::help,          Screen::save_dialog,       Screen::save_question,
      Screen::form,          Screen::form_number,       Screen::form_text,
      Screen::form_bits,     Screen::form_element_list, Screen::form_object_list,
      Screen::search_report, Screen::file_dialog};
  for (Screen s : required)
    EXPECT_GT(r.counts.arrivals[static_cast<std::size_t>(s)], 0)
        << "the storm never reached the " << screen_name(s);
}

// Eight storms of 25,000 keys: 200,000 keys, run side by side by ctest -j.
INSTANTIATE_TEST_SUITE_P(Seeds,
                         Soak,
                         ::testing::Values(SoakCase{1, 25000},
                                           SoakCase{2, 25000},
                                           SoakCase{3, 25000},
                                           SoakCase{4, 25000},
                                           SoakCase{5, 25000},
                                           SoakCase{6, 25000},
                                           SoakCase{7, 25000},
                                           SoakCase{8, 25000}),
                         [](const ::testing::TestParamInfo<SoakCase>& param_info) {
                           // Test names must differ and hold only letters, digits and underscores;
                           // the seed, different in each case, gives "seed1" to "seed8".
                           return "seed" + std::to_string(param_info.param.seed);
                         });

}  // namespace
}  // namespace quarrix
