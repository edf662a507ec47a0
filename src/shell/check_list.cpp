#include "shell/check_list.h"

#include <algorithm>
#include <string>

#include "console/key_table.h"
#include "console/screen_layout.h"
#include "document/map_check.h"
#include "document/map_mend.h"
#include "platform/file_system.h"
#include "platform/joined_text.h"
#include "shell/browser.h"
#include "shell/list_box.h"

namespace quarrix {

namespace {

using namespace list_box;

// Marks a problem that M mends (a check mark).
constexpr char k_mend_mark = '\xFB';
// Columns of a list line, from k_inside.
constexpr int k_type_at = 9, k_object_at = 16, k_field_at = 23, k_message_at = 35;

int severity_colour(CheckSeverity s) {
  return s == CheckSeverity::error     ? colour::light_red
         : s == CheckSeverity::warning ? colour::yellow
                                       : colour::light_green;
}

// The severity column has nine cells, too few for the eleven letters of "information".
std::string_view short_severity(CheckSeverity s) {
  return s == CheckSeverity::information ? "info" : severity_name(s);
}

// "wall", "12", "point2" of a problem; the header and the file have no number.
struct Place {
  std::string type, object, field;
};

Place place_of(const CheckProblem& p) {
  if (p.place == CheckPlace::file)
    return {"file", "", ""};
  if (p.place == CheckPlace::header)
    return {"header", "", std::string(header_name(p.field))};
  return {std::string(type_name_lower(p.type)), std::to_string(p.object),
          std::string(field_name(p.type, p.field))};
}

// The text cut at blanks into lines of at most `width`; a word longer than a line is
// cut where the line ends.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // The search starts at `end` itself, so a word that just fills the line stays whole: with
      // width 5, "abcde fg" has its blank at 5 and gives "abcde" and "fg". Without a blank after
      // `at` the line is cut at its full width, so each pass takes at least one character.
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at)
        end = blank;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ')
      ++at;
  }
  return lines;
}

// The working copy checked and its mends planned; a failed read ends the program.
MapMends planned_mends(ProgramState& ps) {
  MapMends mends = plan_mends(ps.doc.working_copy(), ps.doc.true_header);
  if (mends.before.read_error != 0)
    fatal_error(ps, "cannot read the working copy: " + error_reason(mends.before.read_error));
  return mends;
}

bool can_mend_here(const MapMends& mends, std::size_t problem) {
  return mends.step_of[problem] >= 0;
}

class CheckList {
 public:
  CheckList(ProgramState& ps, MapMends mends) : ps_(ps), mends_(std::move(mends)) {}

  void run();

  // What the keys do.
  int selected() const { return selected_; }
  int count() const { return static_cast<int>(mends_.before.problems.size()); }
  void select(int index);
  void close();
  // Closes the box and shows the chosen problem's object and field, if it has one.
  void go_to_selected();
  void help();
  // M: the chosen problem; A: every one that can be mended, after a question.
  void mend_selected();
  void mend_all();
  // The message on the frame's bottom row goes with the next key.
  void clear_message();
  ProgramState& state() { return ps_; }

 private:
  // Sets the values as one step of the history, checks the map again and redraws.
  void mend(const std::vector<std::size_t>& problems);
  void show_message(const std::string& text);
  void open_box();
  void draw();
  void draw_line(int row, int index);
  void draw_detail();

  const MapCheck& check() const { return mends_.before; }

  ProgramState& ps_;
  MapMends mends_;
  int selected_ = 0;
  int top_ = 0;
  bool mended_ = false;   // the object under the box may have changed
  bool message_ = false;  // on the bottom row
};

void CheckList::open_box() {
  save_screen_box(ps_.console, ps_.box_record, k_top, k_left, k_width, k_height);
  draw_frame_and_rule(ps_.console);
  draw();
}

void CheckList::draw() {
  TextConsole& con = ps_.console;
  std::string heading =
      "Map check:  " + plural(check().errors, "error") + ", " + plural(check().warnings, "warning");
  if (check().informations > 0)
    heading += ", " + std::to_string(check().informations) + " information";
  std::string position =
      count() > 0 ? std::to_string(selected_ + 1) + " of " + std::to_string(count()) : "";
  con.write_at(k_heading_row, k_inside,
               padded(heading, static_cast<std::size_t>(k_text_width) - position.size()) + position,
               colour::light_cyan, colour::cyan);
  if (count() == 0) {
    con.write_at(k_list_row, k_inside, padded("No problems found", k_text_width), colour::white,
                 colour::cyan);
    return;
  }
  con.write_at(k_list_row - 1, k_inside,
               padded(padded("", k_type_at) + padded("type", k_object_at - k_type_at) +
                          padded("object", k_field_at - k_object_at) +
                          padded("field", k_message_at - k_field_at) + "message",
                      k_text_width),
               colour::light_cyan, colour::cyan);
  for (int r = 0; r < k_list_rows; ++r)
    draw_line(k_list_row + r, top_ + r);
  draw_detail();
}

void CheckList::draw_line(int row, int index) {
  TextConsole& con = ps_.console;
  if (index >= count()) {
    con.write_at(row, k_inside, padded("", k_text_width), colour::white, colour::cyan);
    return;
  }
  const CheckProblem& p = check().problems[static_cast<std::size_t>(index)];
  const Place place = place_of(p);
  const bool chosen = index == selected_;
  const int background = chosen ? colour::blue : colour::cyan;
  // The mark stands before the severity.
  std::string severity =
      padded((can_mend_here(mends_, static_cast<std::size_t>(index)) ? k_mend_mark : ' ') +
                 std::string(short_severity(p.severity)),
             k_type_at);
  con.write_at(row, k_inside, severity, chosen ? colour::white : severity_colour(p.severity),
               background);
  con.write_at(row, k_inside + k_type_at,
               padded(padded(place.type, k_object_at - k_type_at) +
                          padded(place.object, k_field_at - k_object_at) +
                          padded(place.field, k_message_at - k_field_at) + problem_message(p),
                      k_text_width - k_type_at),
               colour::white, background);
}

// The problem, and on the last row what its mend sets or why it stays.
void CheckList::draw_detail() {
  TextConsole& con = ps_.console;
  const auto index = static_cast<std::size_t>(selected_);
  const CheckProblem& p = check().problems[index];
  const auto lines = wrapped(problem_line("", p).substr(2), k_text_width);
  std::string last;
  if (can_mend_here(mends_, index))
    last = "mend: " + mend_step_text(mends_, index);
  else if (mends_.refusal[index] != MendRefusal::not_a_mend && lines.size() < k_detail_rows)
    last = "not mended: " + std::string(refusal_reason(mends_.refusal[index]));
  const int text_rows = last.empty() ? k_detail_rows : k_detail_rows - 1;
  for (int r = 0; r < k_detail_rows; ++r) {
    std::string text = r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : "";
    if (r == text_rows - 1 && static_cast<int>(lines.size()) > text_rows)
      text = text.substr(0, k_text_width - 3) + "...";
    if (r == text_rows)
      text = last.size() > k_text_width ? last.substr(0, k_text_width - 3) + "..." : last;
    con.write_at(k_detail_row + r, k_inside, padded(text, k_text_width), colour::white,
                 colour::cyan);
  }
}

void CheckList::select(int index) {
  if (count() == 0)
    return;
  choose_line(index, count(), selected_, top_);
  draw();
}

void CheckList::close() {
  restore_screen_box(ps_.console, ps_.box_record);
  ps_.console.set_colours(colour::light_grey, colour::black);
  // What the box covered shows the header and objects as they were before a mend.
  if (mended_) {
    blank_rows(ps_.console, k_header_row, k_header_rows);
    show_map_info(ps_);
    show_object(ps_);
  }
}

void CheckList::show_message(const std::string& text) {
  ps_.console.write_at(k_bottom_row, k_inside - 1, " " + text + " ", colour::yellow, colour::cyan);
  ps_.console.set_colours(colour::light_grey, colour::black);
  message_ = true;
}

void CheckList::clear_message() {
  if (!message_)
    return;
  message_ = false;
  ps_.console.write_at(k_bottom_row, k_left,
                       "\xC8" + std::string(static_cast<std::size_t>(k_width - 2), '\xCD') + "\xBC",
                       colour::yellow, colour::cyan);
  ps_.console.set_colours(colour::light_grey, colour::black);
}

void CheckList::mend_selected() {
  if (count() == 0)
    return;
  const auto index = static_cast<std::size_t>(selected_);
  if (can_mend_here(mends_, index))
    mend({index});
  else
    show_message("Not mended: " + std::string(refusal_reason(mends_.refusal[index])));
}

void CheckList::mend_all() {
  std::vector<std::size_t> problems;
  for (std::size_t i = 0; i < mends_.before.problems.size(); ++i)
    if (can_mend_here(mends_, i))
      problems.push_back(i);
  if (problems.empty()) {
    show_message("No problem here can be mended");
    return;
  }
  const std::size_t n = problems.size();
  show_message("Mend all " + std::to_string(n) + (n == 1 ? " problem" : " problems") +
               " that can be mended? (Y/N)");
  const Key answer = ps_.console.wait_key();
  clear_message();
  if (answer.is_letter('y'))
    mend(problems);
}

void CheckList::mend(const std::vector<std::size_t>& problems) {
  // Every problem of the steps taken is mended with them.
  std::vector<bool> taken(mends_.steps.size(), false);
  for (const std::size_t i : problems)
    taken[static_cast<std::size_t>(mends_.step_of[i])] = true;
  int mended = 0;
  for (const int step : mends_.step_of)
    mended += step >= 0 && taken[static_cast<std::size_t>(step)] ? 1 : 0;
  const std::vector<MendValue> values = mends_.values_for(problems);
  // A failed write ends the program where the document finds it.
  MapDocument& doc = ps_.doc;
  doc.hold_writes(true);
  doc.begin_step(StepKind::mend);
  // The mended objects pass through fields of their own; close() shows the object on
  // screen again.
  ObjectFields fields{};
  for (const MendValue& v : values) {
    if (v.place == CheckPlace::header) {
      doc.commit_header(v.field, v.new_value);
      continue;
    }
    doc.read_object(v.type, v.object, fields);
    doc.commit_field(v.type, v.object, fields, v.field, v.new_value);
  }
  doc.end_step();
  doc.hold_writes(false);
  mended_ = true;
  mends_ = planned_mends(ps_);
  // The same place in the new list, as far as it reaches.
  selected_ = std::clamp(selected_, 0, std::max(0, count() - 1));
  top_ = std::clamp(top_, 0, selected_);
  draw_frame_and_rule(ps_.console);
  draw();
  show_message("Mended " + std::to_string(mended) + (mended == 1 ? " problem: " : " problems: ") +
               mend_count_text(values));
}

// The browser stands on the object and field, with the selection on; the browser's loop
// highlights the field.
void CheckList::go_to_selected() {
  close();
  if (count() == 0)
    return;
  const CheckProblem& p = check().problems[static_cast<std::size_t>(selected_)];
  if (p.place != CheckPlace::object)
    return;
  blank_rows(ps_.console, k_object_row, k_object_rows);
  switch_type(ps_, p.type);
  ps_.current_object = p.object;
  ps_.current_field = p.field;
  ps_.field_select_on = true;
  show_object(ps_);
}

// One box is kept at a time: this one goes while the help is shown.
void CheckList::help() {
  restore_screen_box(ps_.console, ps_.box_record);
  show_help(ps_);
  // The box is saved and drawn afresh; selected_ and top_ are members, so the list comes back at
  // the same place.
  open_box();
}

KeyNext move_by(CheckList& c, int rows) {
  // The sum may leave the list, as select clamps it: page up from index 3 asks for -8 and gets 0.
  c.select(c.selected() + rows);
  return KeyNext::stay;
}

// Declared ahead because the key table names this handler, while its body reads the table.
KeyNext check_list_legend(CheckList& c, const Key&);

// The box's keys, in the order of its F2 legend (see console/key_table.h).
constexpr KeyRow<CheckList> k_check_list_keys[] = {
    {KeyMatch::extended(scan::up), k_up_text, "the problem above, below",
     [](CheckList& c, const Key&) { return move_by(c, -1); }, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::down), k_down_text, "the problem above, below",
     [](CheckList& c, const Key&) { return move_by(c, 1); }, LegendJoin::same_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::pgup), "pgup", "a box of problems up, down",
     [](CheckList& c, const Key&) { return move_by(c, -k_list_rows); }, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::pgdn), "pgdn", "a box of problems up, down",
     [](CheckList& c, const Key&) { return move_by(c, k_list_rows); }, LegendJoin::same_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::home), "home", "the first, the last problem",
     [](CheckList& c, const Key&) {
       c.select(0);
       return KeyNext::stay;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::extended(scan::end), "end", "the first, the last problem",
     [](CheckList& c, const Key&) {
       c.select(c.count() - 1);
       return KeyNext::stay;
     },
     LegendJoin::same_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::enter), "ENTER",
     "the problem's object in the browser, its field selected",
     [](CheckList& c, const Key&) {
       c.go_to_selected();
       return KeyNext::leave;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::letter('m'), "M", "mend the chosen problem",
     [](CheckList& c, const Key&) {
       c.mend_selected();
       return KeyNext::stay;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::letter('a'), "A", "mend every problem that can be mended, after a question",
     [](CheckList& c, const Key&) {
       c.mend_all();
       return KeyNext::stay;
     },
     LegendJoin::same_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::esc), "ESC", "close the list",
     [](CheckList& c, const Key&) {
       c.close();
       return KeyNext::leave;
     }},
    {KeyMatch::letter('q'), "Q", "quit (asks to save changes)",
     [](CheckList& c, const Key&) -> KeyNext {
       c.close();
       quit_program(c.state());
     }},
    {KeyMatch::extended(scan::f1), "F1", "help",
     [](CheckList& c, const Key&) {
       c.help();
       return KeyNext::stay;
     }},
    {KeyMatch::extended(scan::f2), "F2", "the keys of the list on the bottom row",
     check_list_legend, LegendJoin::same_group},
};

KeyNext check_list_legend(CheckList& c, const Key&) {
  show_legend(c.state().console, key_legend<CheckList>(k_check_list_keys));
  return KeyNext::stay;
}

void CheckList::run() {
  open_box();
  for (;;) {
    const Key k = ps_.console.wait_key();
    // As the browser blanks its lower rows after a key, in its own colours.
    ps_.console.set_colours(colour::light_grey, colour::black);
    blank_rows(ps_.console, k_note_row, 2);
    clear_message();
    // Other keys do nothing.
    if (const auto* row = find_key_row<CheckList>(k_check_list_keys, k))
      if (row->handler(*this, k) == KeyNext::leave)
        return;
  }
}

}  // namespace

std::vector<KeyLine> check_list_key_lines() {
  return key_lines<CheckList>(k_check_list_keys);
}

void show_check_list(ProgramState& ps) {
  CheckList(ps, planned_mends(ps)).run();
}

}  // namespace quarrix
