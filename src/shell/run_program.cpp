#include "shell/run_program.h"

#include <errno.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include "console/screen_layout.h"
#include "console/text_trim.h"
#include "editing/value_editor.h"
#include "file_dialog/dialog_file_system.h"
#include "file_dialog/file_dialog.h"
#include "platform/file_system.h"
#include "shell/browser.h"
#include "shell/browser_loop.h"
#include "shell/open_messages.h"
#include "shell/undo_redo.h"

namespace quarrix {

namespace {

void show_file_error(TextConsole& con) {
  con.write_at(k_map_info_row, 1, " *** File Error ***", colour::yellow, colour::black);
  con.wait_key();
  con.set_colours(colour::black, colour::black);
  con.blank(k_map_info_row, 1, 80);
}

void draw_cleared_screen(ProgramState& ps) {
  ps.console.set_colours(colour::light_grey, colour::black);
  ps.console.clear();
  draw_title_bar(ps);
}

// Asks for a map with the file dialog; the program ends when the user cancels.
std::string open_map_screen(ProgramState& ps) {
  draw_cleared_screen(ps);
  ps.console.write_at(k_file_row, 1, "Open a Duke3D MAP file to View or Edit ......",
                      colour::light_grey, colour::black);
  std::string mask = "*.map";
  const FileDialogResult opened = ps.file_tree != nullptr
                                      ? run_file_dialog(ps.console, *ps.file_tree, mask)
                                      : run_file_dialog(ps.console, mask);
  // A failure is reported even when it left no name behind, so it never looks like a
  // cancel.
  if (opened.end == FileDialogEnd::failed) {
    show_file_error(ps.console);
    quit_program(ps);
  }
  if (opened.end != FileDialogEnd::chosen)
    quit_program(ps);
  return opened.path;
}

// The next map opens at the same place as far as it has such objects; otherwise at its
// first type that has objects (sprites when it has none).
void choose_position(ProgramState& ps) {
  ObjectType type = ps.current_type;
  if (ps.object_count(type) == 0) {
    type = ps.maps_closed > 0 ? ObjectType::sector : type;
    if (ps.object_count(type) == 0) {
      const auto first = std::find_if(k_object_types.begin(), k_object_types.end(),
                                      [&ps](ObjectType t) { return ps.object_count(t) > 0; });
      type = first == k_object_types.end() ? ObjectType::sprite : *first;
    }
    ps.current_object = 0;
  }
  set_current_type(ps, type);
  ps.search.object_range_first = 0;
  ps.search.object_range_last = ps.object_count(type) - 1;
}

// Opens the map at `path` and browses it until the user leaves it (MapLeft).
void open_map(ProgramState& ps, const std::string& path) {
  auto& con = ps.console;
  std::string problem;
  try {
    ps.doc.open_map(path);
  } catch (const IoError& e) {
    problem = e.what();
  }
  draw_cleared_screen(ps);
  if (!problem.empty()) {
    // A file that cannot be read as a map is no map: say why and ask for another.
    show_open_problem(con, path, problem);
    con.wait_key();
    leave_map(ps);
  }
  show_current_file(ps);
  if (ps.doc.map_header[1] != 7) {
    con.write_at(k_notice_row, k_notice_col, "*  Wrong file or wrong MAP version !!",
                 colour::yellow, colour::black);
    show_version_hint(con, ps.doc);
    const Key k = con.wait_key();
    if (!k.is_ext(scan::alt_o))
      leave_map(ps);
    blank_version_message(con);
  }
  // A map too short to be copied ends through the fatal path: its message gets a row of
  // its own, where the other open failures say theirs, not the end of the path's.
  con.move(k_notice_row, k_notice_col);
  ps.doc.make_working_copy();
  show_map_info(ps);
  offer_left_edits(ps);
  choose_position(ps);
  show_cut_off_notice(ps);
  browser_loop(ps);
}

}  // namespace

std::string resolve_map_argument(const std::string& argument) {
  namespace fs = std::filesystem;
  const std::string text = trim_blanks(argument);
  if (text.empty() || text.back() == '/')
    return {};
  fs::path path(text);
  if (path.is_relative()) {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec)
      throw IoError(ec.value() == ENOENT
                        ? "the current folder no longer exists"
                        : "cannot find the current folder: " + error_reason(ec.value()),
                    ec.value());
    path = here / path;
  }
  std::string name = path.filename().string();
  if (name.find('.') == std::string::npos)
    name += ".MAP";
  const fs::path dir = path.parent_path();
  const fs::path exact = dir / name;
  if (is_regular_file(exact.string()))
    return exact.lexically_normal().string();
  // Names differ in case only: take the first match in the directory's own order of
  // names, sorted so the choice does not depend on the file system.
  std::string best;
  std::vector<DirEntry> entries;
  HostFileSystem().list_directory(dir.string(), entries);  // a failure leaves no match
  for (const DirEntry& e : entries) {
    if (same_name_ignoring_case(e.name, name) && is_regular_file((dir / e.name).string()) &&
        (best.empty() || e.name < best))
      best = e.name;
  }
  return best.empty() ? std::string{} : (dir / best).lexically_normal().string();
}

void leave_map(ProgramState& ps) {
  if (ps.doc.has_unsaved_changes())
    ask_save_current(ps);
  ps.doc.close_map();
  ps.jump_trail.clear();
  ++ps.maps_closed;
  throw MapLeft{};
}

void quit_program(ProgramState& ps) {
  if (ps.doc.has_working_copy() && !ps.quitting) {
    ps.quitting = true;
    if (ps.doc.has_unsaved_changes())
      ask_save_current(ps);
  }
  ps.doc.close_map();
  throw ProgramQuit{};
}

void fatal_error(ProgramState& ps, const std::string& reason) {
  auto& con = ps.console;
  const int column = con.cursor_col();
  con.write("Error - Program execution terminated");
  con.end_line();
  if (!reason.empty()) {
    // Under the message, as far left as it needs to fit; a longer one keeps its start
    // and its end, where the cause is.
    constexpr std::size_t k_room = k_screen_cols, k_head = k_room / 2 - 2;
    const std::string text = reason.size() <= k_room
                                 ? reason
                                 : reason.substr(0, k_head) + "..." +
                                       reason.substr(reason.size() - (k_room - k_head - 3));
    con.move(con.cursor_row(), std::min(column, k_screen_cols + 1 - static_cast<int>(text.size())));
    con.write(text);
    con.end_line();
  }
  con.wait_key();
  con.set_colours(colour::black, colour::black);
  con.blank(k_map_info_row, 1, 80);
  ps.doc.close_map();
  throw ProgramFatal{};
}

namespace {

// Why an unexpected failure ended the program, for the line under the fatal message.
std::string fatal_reason(const std::exception& e) {
  if (dynamic_cast<const IoError*>(&e) != nullptr)
    return e.what();  // written for the user where it was thrown
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
    return "out of memory";
  if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
    return error_reason(f->code().value());
  return std::string("internal error: ") + e.what();
}

// The map of the command line, if any; the dialog of the next map starts where it lies.
std::string starting_map(const std::string& map_argument) {
  if (trim_blanks(map_argument).empty())
    return {};
  std::string path = resolve_map_argument(map_argument);
  if (!path.empty()) {
    // A failure leaves the old directory current, which only changes where the dialog
    // opens.
    HostFileSystem().change_dir(std::filesystem::path(path).parent_path().string());
  }
  return path;
}

// Every file of the map is closed however the program ends, also when a signal passes.
class ClosesMap {
 public:
  explicit ClosesMap(MapDocument& doc) : doc_(doc) {}
  ClosesMap(const ClosesMap&) = delete;
  ClosesMap& operator=(const ClosesMap&) = delete;
  ~ClosesMap() { doc_.close_map(); }

 private:
  MapDocument& doc_;
};

// The map-choosing loop; it ends only by a way out of the program.
[[noreturn]] void choose_and_browse(ProgramState& ps, const std::string& map_argument) {
  std::string path = starting_map(map_argument);
  for (;;) {
    if (path.empty())
      path = open_map_screen(ps);
    const std::string current = std::exchange(path, std::string{});
    try {
      open_map(ps, current);
    } catch (const MapLeft&) {
    }
  }
}

// Whatever reaches the terminal is in the journal first, and the journal reaches the disk
// itself while the program waits for the user.
class JournalBeforeShowing {
 public:
  explicit JournalBeforeShowing(ProgramState& ps) : ps_(ps) {
    // A search run's held objects reach the working copy before each frame too.
    ps_.console.set_before_present([this] {
      ps_.doc.write_journal();
      if (ps_.doc.has_held_changes())
        ps_.doc.flush_writes();
    });
    ps_.console.set_before_blocking([this] { ps_.doc.sync_journal(); });
  }
  JournalBeforeShowing(const JournalBeforeShowing&) = delete;
  JournalBeforeShowing& operator=(const JournalBeforeShowing&) = delete;
  ~JournalBeforeShowing() {
    ps_.console.set_before_present(nullptr);
    ps_.console.set_before_blocking(nullptr);
  }

 private:
  ProgramState& ps_;
};

}  // namespace

ProgramEnd run_program(ProgramState& ps, const std::string& map_argument) {
  const ClosesMap closes(ps.doc);
  const JournalBeforeShowing journal_before_showing(ps);
  try {
    // Any other failure ends through the fatal error path; the key that its message
    // waits for may still end the program another way (keys spent, a signal).
    try {
      choose_and_browse(ps, map_argument);
    } catch (const std::exception& e) {
      fatal_error(ps, fatal_reason(e));
    }
  } catch (const ProgramQuit&) {
    return ProgramEnd::quit;
  } catch (const ProgramFatal&) {
    return ProgramEnd::fatal;
  } catch (const ScriptExhausted&) {
    return ProgramEnd::script_exhausted;
  } catch (const SignalReceived&) {
    // The terminal may be gone with the edits on it: the journal stays for the next run.
    ps.doc.close_map(MapDocument::JournalFate::keep_if_unsaved);
    throw;
  }
}

}  // namespace quarrix
