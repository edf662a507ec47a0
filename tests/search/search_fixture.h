#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "document/field_catalogue.h"
#include "search/search_form.h"
#include "shell/browser.h"
#include "shell/shell_screens.h"
#include "state/program_state.h"
#include "support/temp_dir.h"

namespace quarrix {

// A map made by the map maker, opened with its working copy, and a program state
// standing in the browser on it.
class SearchTest : public ::testing::Test {
 protected:
  TempDir dir;
  MemoryBackend backend;
  TextConsole con{backend, true};
  ProgramState ps{con, shell_screens()};

  ~SearchTest() override { ps.doc.close_map(); }

  void open(const std::string& maker_args, ObjectType type = ObjectType::sector) {
    const std::string path = (dir.path() / "TEST.MAP").string();
    const std::string cmd = std::string(QUARRIX_MAKE_MAPS) + " " + maker_args + " '" + path + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ps.doc.open_map(path);
    ps.doc.make_working_copy();
    ps.current_type = type;
    ps.current_object = 0;
    ps.current_field = 1;
    ps.field_select_on = true;
    ps.search.object_range_first = 0;
    ps.search.object_range_last = ps.object_count(type) - 1;
    ps.doc.read_object(type, 0, ps.object_fields);  // the object on screen
  }

  std::int32_t field(ObjectType type, int n, int f) {
    ObjectFields fields{};
    ps.doc.read_object(type, n, fields);
    return fields[static_cast<std::size_t>(f)];
  }

  void set_field(ObjectType type, int n, int f, std::int32_t v) {
    ObjectFields fields{};
    ps.doc.read_object(type, n, fields);
    fields[static_cast<std::size_t>(f)] = v;
    ps.doc.write_object(type, n, fields);
    if (type == ps.current_type && n == ps.current_object)
      ps.object_fields[static_cast<std::size_t>(f)] = v;
  }

  // Every (object, field) of a type whose value satisfies `hit`, in object and field order.
  template <typename Pred>
  std::vector<std::pair<int, int>> fields_where(ObjectType type, Pred hit) {
    std::vector<std::pair<int, int>> out;
    for (int n = 0; n < ps.object_count(type); ++n)
      for (int f = 1; f <= field_count(type); ++f)
        if (hit(field(type, n, f), f))
          out.emplace_back(n, f);
    return out;
  }

  // Plays the keys on the search form (opened as F5 in the browser would) until it
  // returns to the browser. Every key of the script must be used.
  void search(const std::string& keys) {
    con.queue_script(parse_key_script(keys));
    open_search_form(ps);
    EXPECT_TRUE(con.script_empty()) << "keys left over after: " << keys;
  }

  // Plays the keys and stops where the form, the run or the report waits for one more:
  // the screen is left as that moment shows it.
  void search_until_keys_run_out(const std::string& keys) {
    con.queue_script(parse_key_script(keys));
    EXPECT_THROW(open_search_form(ps), ScriptExhausted) << keys;
  }

  std::string row(int r) const { return con.row_text(r); }
  // The screen text from (r, c) on, `n` cells, as code page 437 bytes.
  std::string cells(int r, int c, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += static_cast<char>(con.cell_char(r, c + i));
    return out;
  }
  int foreground(int r, int c) const { return con.cell_attr(r, c) & 15; }
  int background(int r, int c) const { return (con.cell_attr(r, c) >> 4) & 7; }
};

// Keys that move the form's highlight down `n` items.
inline std::string downs(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += "Down ";
  return out;
}

}  // namespace quarrix
