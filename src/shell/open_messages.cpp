/*
 * Puts the notices of opening a map on the console, straight from the path, the failure text or
 * the loaded `MapDocument`. The full-screen messages all start from `k_notice_row`, so the
 * blanking function has to cover every row the version hint can use. The cut-off notice is a
 * pop-up instead: its text is built apart from the drawing, and the cells under it are kept in the
 * shared `ps.box_record` until a key is pressed.
 */
#include "shell/open_messages.h"

#include <vector>

#include "console/host_text.h"
#include "console/screen_layout.h"
#include "console/text_fit.h"
#include "platform/file_system.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

constexpr int k_reason_col = 24;
constexpr int k_reason_rows = 6;
constexpr int k_header_bytes = 22;

}  // namespace

void show_open_problem(TextConsole& con, const std::string& path, const std::string& problem) {
  const std::string absolute = absolute_path(path);
  con.write_at(k_file_row, 1, " Current File = ", colour::light_cyan, colour::black);
  // The label fills columns 1 to 16, so the path gets what is left of the row.
  con.write_at(k_file_row, k_path_col,
               shorten_middle(host_text_to_cp437(absolute), k_screen_cols - 16), colour::light_grey,
               colour::black);
  con.write_at(k_notice_row, k_notice_col, "*  Cannot open this file as a MAP:", colour::yellow,
               colour::black);
  const std::string reason = host_text_to_cp437(problem);
  // Converted the same way as the reason, or the search below would miss a path with characters
  // outside ASCII.
  const std::string shown_path = host_text_to_cp437(absolute);
  const std::size_t at = reason.find(shown_path);
  const std::size_t width = k_screen_cols - k_reason_col + 1;
  // When the reason contains the path, it is split into the text before, the path and the text
  // after, so that only the path is shortened. Otherwise the whole reason goes in as the first
  // part.
  const std::vector<std::string> lines =
      at == std::string::npos
          ? fit_message(reason, "", "", width, k_reason_rows)
          : fit_message(reason.substr(0, at), shown_path, reason.substr(at + shown_path.size()),
                        width, k_reason_rows);
  for (std::size_t i = 0; i < lines.size(); ++i)
    con.write_at(k_notice_row + 1 + static_cast<int>(i), k_reason_col, lines[i]);
}

void show_version_hint(TextConsole& con, const MapDocument& doc) {
  const auto version = doc.stored_version();
  con.set_colours(colour::yellow, colour::black);
  // Returning here also keeps `*version` below from being read when there is none.
  if (!version || doc.map_size() < k_header_bytes) {
    con.write_at(
        k_notice_row + 1, k_notice_col,
        "   The file has only " + std::to_string(doc.map_size()) + " bytes: too short for a MAP.");
    return;
  }
  con.write_at(k_notice_row + 1, k_notice_col,
               "   MAP version found: " + std::to_string(*version) + " - Alt+O opens it anyway.");
  if (*version == 8 || *version == 9)
    con.write_at(k_notice_row + 2, k_notice_col,
                 "   Versions 8 and 9 share the record layout of version 7.");
}

void blank_version_message(TextConsole& con) {
  con.set_colours(colour::light_grey, colour::black);
  // Three rows: the version message and the two that the hint may add under it.
  blank_rows(con, k_notice_row, 3);
}

std::string cut_off_text(const MapDocument& doc) {
  std::vector<std::string> parts;
  int total = 0;
  for (const ObjectType t : k_object_types) {
    const int n = doc.objects_cut_off(t);
    if (n == 0)
      continue;
    // Summed over all types, since the closing words depend on the number of objects, not of
    // parts.
    total += n;
    parts.push_back(std::to_string(n) + " " + std::string(type_name_lower(t)) +
                    (n == 1 ? "" : "s"));
  }
  if (parts.empty())
    return {};
  std::string list = parts[0];
  // Three parts join as "a, b and c", two as "a and b".
  for (std::size_t i = 1; i < parts.size(); ++i)
    list += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return "This map ends before its last " + list +
         (total == 1 ? ": it is shown as empty and cannot be edited"
                     : ": they are shown as empty and cannot be edited");
}

void show_cut_off_notice(ProgramState& ps) {
  const std::string text = cut_off_text(ps.doc);
  if (text.empty())
    return;
  auto& con = ps.console;
  constexpr int k_top = 11, k_left = 12, k_width = 57, k_height = 5;
  // `box_record` holds one rectangle, so nothing else may save a box before the restore below.
  save_screen_box(con, ps.box_record, k_top, k_left, k_width, k_height);
  con.set_colours(colour::light_cyan, colour::cyan);
  draw_frame(con, k_top, k_left, k_width, k_height);
  const std::vector<std::string> lines = wrap_text(text, k_width - 4);
  // The frame leaves rows 12 to 14 free: three lines start on row 12, fewer on row 13.
  const int first = k_top + 1 + (lines.size() < 3 ? 1 : 0);
  for (std::size_t i = 0; i < lines.size() && i < 3; ++i)
    con.write_at(first + static_cast<int>(i), k_left + 2, lines[i], colour::yellow, colour::cyan);
  con.set_colours(colour::light_grey, colour::black);
  con.wait_key();
  restore_screen_box(con, ps.box_record);
  con.set_colours(colour::light_grey, colour::black);
}

}  // namespace quarrix
