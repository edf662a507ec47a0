/*
 * Runs a box of the objects that share a tag value with the browser's current object, and gives
 * back the place of the one picked. The partner list and the lowest free channel are taken from
 * the tag index at construction and not asked for again. The key loop looks each key up in one
 * table, whose handlers move the selection, show help or close the box, and whose result tells the
 * loop to stay or leave. A handler that leaves has already put the screen back, so after the loop
 * only the chosen flag is left to turn into a place.
 */
#include "shell/tag_partners.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_table.h"
#include "console/screen_layout.h"
#include "document/tag_index.h"
#include "platform/joined_text.h"
#include "shell/browser.h"
#include "shell/list_box.h"

namespace quarrix {

namespace {

using namespace list_box;

constexpr int k_free_row = 6;  // the lowest free channel, under the heading

// Gives text such as "sprite 40 hitag 5"; the heading and the detail lines both use it.
std::string tag_place(ObjectType type, int n, bool hitag, std::int32_t value) {
  return joined({type_name_lower(type), " ", std::to_string(n), hitag ? " hitag " : " lotag ",
                 std::to_string(value)});
}

class TagPartners {
 public:
  TagPartners(ProgramState& ps, std::int32_t value, bool hitag)
      : ps_(ps),
        value_(value),
        hitag_(hitag),
        partners_(ps.doc.tag_index().partners(value, ps.current_type, ps.current_object)),
        free_(ps.doc.tag_index().lowest_free_channel()) {}

  std::optional<BrowserPlace> run();

  int selected() const { return selected_; }
  int count() const { return static_cast<int>(partners_.size()); }
  void select(int index);
  void close();
  // With an empty list chosen_ stays false, so Enter then ends like Esc and run() does not index
  // an empty vector.
  void choose() { chosen_ = count() > 0; }
  void help();
  ProgramState& state() { return ps_; }

 private:
  void open_box();
  void draw();
  void draw_line(int row, int index);
  void draw_detail();

  ProgramState& ps_;
  std::int32_t value_;
  bool hitag_;
  std::vector<TagPartner> partners_;
  std::int32_t free_;
  int selected_ = 0;
  // The index of the partner on the first list row; it moves together with selected_ in
  // choose_line.
  int top_ = 0;
  bool chosen_ = false;
};

// The screen has to be saved before the frame is drawn, or closing the box would bring back the
// box itself.
void TagPartners::open_box() {
  save_screen_box(ps_.console, ps_.box_record, k_top, k_left, k_width, k_height);
  draw_frame_and_rule(ps_.console);
  draw();
}

void TagPartners::draw() {
  TextConsole& con = ps_.console;
  const std::string heading =
      joined({"Tag partners of ", tag_place(ps_.current_type, ps_.current_object, hitag_, value_)});
  const std::string position =
      count() > 0 ? joined({std::to_string(selected_ + 1), " of ", std::to_string(count())}) : "";
  // The heading is padded to the width that the position leaves over, so "3 of 12", seven
  // characters long, ends at the right edge.
  con.write_at(k_heading_row, k_inside,
               padded(heading, static_cast<std::size_t>(k_text_width) - position.size()) + position,
               colour::light_cyan, colour::cyan);
  con.write_at(k_free_row, k_inside,
               padded(joined({"lowest free hitag: ", std::to_string(free_)}), k_text_width),
               colour::light_cyan, colour::cyan);
  for (int r = 0; r < k_list_rows; ++r)
    draw_line(k_list_row + r, top_ + r);
  draw_detail();
}

void TagPartners::draw_line(int row, int index) {
  TextConsole& con = ps_.console;
  // select() does nothing on an empty list, so top_ stays 0 and the message lands on the first
  // list row; the rows below it take the blank branch.
  if (count() == 0 && index == 0) {
    const std::string none =
        value_ == 0 ? std::string("A tag of 0 links nothing")
                    : joined({"No other object holds ", std::to_string(value_), " in a tag"});
    con.write_at(row, k_inside, padded(none, k_text_width), colour::white, colour::cyan);
    return;
  }
  // Rows past the end are written as blanks, because a redraw does not clear the box first.
  if (index >= count()) {
    con.write_at(row, k_inside, padded("", k_text_width), colour::white, colour::cyan);
    return;
  }
  const bool chosen = index == selected_;
  con.write_at(row, k_inside,
               padded(partner_text(partners_[static_cast<std::size_t>(index)]), k_text_width),
               colour::white, chosen ? colour::blue : colour::cyan);
}

// The chosen partner's tags as the game reads them.
void TagPartners::draw_detail() {
  std::vector<std::string> lines;
  if (count() > 0) {
    const TaggedObject& o = partners_[static_cast<std::size_t>(selected_)].object;
    // The lotag line comes first, then the hitag line. With no partner there are no lines, and the
    // loop below blanks the detail rows.
    for (const bool hitag : {false, true}) {
      const TagMeaning m = tag_meaning(o, hitag);
      const std::int32_t v = hitag ? o.hitag : o.lotag;
      lines.push_back(
          joined({tag_place(o.type, o.number, hitag, v), m.text.empty() ? "" : ": ", m.text}));
    }
  }
  for (int r = 0; r < k_detail_rows; ++r)
    ps_.console.write_at(
        k_detail_row + r, k_inside,
        padded(r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : "",
               k_text_width),
        colour::white, colour::cyan);
}

// The index may lie outside the list: Up on the first partner asks for -1, and Page Down can ask
// for more than the last. Keeping it in range is left to choose_line, which gets the count for
// that.
void TagPartners::select(int index) {
  if (count() == 0)
    return;
  choose_line(index, count(), selected_, top_);
  draw();
}

// Only the screen is put back here; the loop in run() ends because the handler also returns
// KeyNext::leave.
void TagPartners::close() {
  restore_screen_box(ps_.console, ps_.box_record);
  ps_.console.set_colours(colour::light_grey, colour::black);
}

// One box is kept at a time: this one goes while the help is shown.
void TagPartners::help() {
  restore_screen_box(ps_.console, ps_.box_record);
  show_help(ps_);
  // selected_ and top_ are untouched by the help, so the box comes back on the same partner.
  open_box();
}

KeyNext move_by(TagPartners& t, int rows) {
  t.select(t.selected() + rows);
  return KeyNext::stay;
}

// Declared ahead because the key table names this handler, while its body reads the table.
KeyNext tag_partners_legend(TagPartners& t, const Key&);

// The box's keys, in the order of its F2 legend (see console/key_table.h).
constexpr KeyRow<TagPartners> k_tag_partner_keys[] = {
    {KeyMatch::extended(scan::up), k_up_text, "the object above, below",
     [](TagPartners& t, const Key&) { return move_by(t, -1); }, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::down), k_down_text, "the object above, below",
     [](TagPartners& t, const Key&) { return move_by(t, 1); }, LegendJoin::same_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::pgup), "pgup", "a box of objects up, down",
     [](TagPartners& t, const Key&) { return move_by(t, -k_list_rows); }, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::pgdn), "pgdn", "a box of objects up, down",
     [](TagPartners& t, const Key&) { return move_by(t, k_list_rows); }, LegendJoin::same_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::home), "home", "the first, the last object",
     [](TagPartners& t, const Key&) {
       t.select(0);
       return KeyNext::stay;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::extended(scan::end), "end", "the first, the last object",
     [](TagPartners& t, const Key&) {
       t.select(t.count() - 1);
       return KeyNext::stay;
     },
     LegendJoin::same_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::enter), "ENTER",
     "the chosen object in the browser, its tag selected, as a step of the G trail",
     [](TagPartners& t, const Key&) {
       t.choose();
       t.close();
       return KeyNext::leave;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::esc), "ESC", "close the box",
     [](TagPartners& t, const Key&) {
       t.close();
       return KeyNext::leave;
     }},
    {KeyMatch::letter('q'), "Q", "quit (asks to save changes)",
     [](TagPartners& t, const Key&) -> KeyNext {
       // The box goes first, so that the save question is not asked over it. The lambda names its
       // return type because it has no return statement: quit_program leaves by throwing
       // ProgramQuit.
       t.close();
       quit_program(t.state());
     }},
    {KeyMatch::extended(scan::f1), "F1", "help",
     [](TagPartners& t, const Key&) {
       t.help();
       return KeyNext::stay;
     }},
    {KeyMatch::extended(scan::f2), "F2", "the keys of the box on the bottom row",
     tag_partners_legend, LegendJoin::same_group},
};

KeyNext tag_partners_legend(TagPartners& t, const Key&) {
  show_legend(t.state().console, key_legend<TagPartners>(k_tag_partner_keys));
  return KeyNext::stay;
}

std::optional<BrowserPlace> TagPartners::run() {
  open_box();
  for (;;) {
    const Key k = ps_.console.wait_key();
    ps_.console.set_colours(colour::light_grey, colour::black);
    // The note rows are cleared after a key arrives and before its handler runs, so what a handler
    // writes there stays up until the next key. A key without a row in the table does just this
    // and waits again.
    blank_rows(ps_.console, k_note_row, 2);
    if (const auto* row = find_key_row<TagPartners>(k_tag_partner_keys, k))
      if (row->handler(*this, k) == KeyNext::leave)
        break;
  }
  if (!chosen_)
    return std::nullopt;
  const TagPartner& p = partners_[static_cast<std::size_t>(selected_)];
  // The field is the one in which the partner holds the value, which need not be the kind the box
  // was opened on: from a hitag, a partner may open on its lotag.
  return BrowserPlace{p.object.type, p.object.number, tag_field(p.object.type, p.hitag)};
}

}  // namespace

std::vector<KeyLine> tag_partner_key_lines() {
  return key_lines<TagPartners>(k_tag_partner_keys);
}

std::optional<BrowserPlace> show_tag_partners(ProgramState& ps) {
  const ObjectType type = ps.current_type;
  // Any field other than the type's hitag counts as a lotag, so the caller must be on one of the
  // two tag fields.
  const bool hitag = ps.current_field == tag_field(type, true);
  return TagPartners(ps, ps.object_fields[ps.current_field], hitag).run();
}

}  // namespace quarrix
