/*
 * Explains the selected field on the note row and lets the user travel along the links between map
 * objects. Following a link takes its target either from the tag partner list or from
 * follow_field, saves the present place on ps.jump_trail and then moves. Going back pops the
 * newest place and moves there, saving nothing, so the trail only runs backwards. Refusals are
 * shown on the message row and leave both place and trail as they were.
 */
#include "shell/browser_links.h"

#include <string>
#include <string_view>

#include "console/screen_layout.h"
#include "document/flag_names.h"
#include "document/map_links.h"
#include "document/tag_index.h"
#include "document/tile_names.h"
#include "shell/browser.h"
#include "shell/tag_partners.h"

namespace quarrix {

namespace {

constexpr int k_note_col = 4;  // under the field names
// Columns count from 1, hence the added one: an 80-column screen leaves 77 columns from column 4.
constexpr int k_note_width = k_screen_cols - k_note_col + 1;

// Cuts the text at the screen's right edge and puts the console's colours back, so callers can
// write a note without disturbing later drawing.
void write_message(ProgramState& ps, int row, const std::string& text, int foreground) {
  TextConsole& con = ps.console;
  const int fg = con.foreground();
  const int bg = con.background();
  con.write_at(row, k_note_col, std::string_view(text).substr(0, k_note_width), foreground,
               colour::black);
  con.set_colours(fg, bg);
}

BrowserPlace here(const ProgramState& ps) {
  return {ps.current_type, ps.current_object, ps.current_field};
}

void go_to(ProgramState& ps, const BrowserPlace& place) {
  if (place.type != ps.current_type) {
    // As a change of type with Alt+1, Alt+2, Alt+3.
    blank_rows(ps.console, k_object_row, k_object_rows);
    switch_type(ps, place.type);
  }
  // Object and field are set after switch_type, so the place asked for holds whatever the change
  // of type selects.
  ps.current_object = place.object;
  ps.current_field = place.field;
  show_object(ps);
}

}  // namespace

void show_field_note(ProgramState& ps) {
  // A field past the end of a map that ends too soon has no value to speak of.
  if (!ps.field_select_on ||
      ps.current_field > ps.doc.fields_present(ps.current_type, ps.current_object))
    return;
  const ObjectType type = ps.current_type;
  const int field = ps.current_field;
  const ObjectFields& fields = ps.object_fields;
  std::string text;
  // The tests run in order and the first kind that matches decides the text. A field of no listed
  // kind leaves it empty, and nothing is written.
  if (is_flag_field(type, field))
    text = flags_text(type, field, fields[field], k_note_width);
  else if (is_link_field(type, field))
    text = link_text(ps.doc, type, fields, field);
  else if (is_picture_field(type, field))
    text = picture_text(type, field, fields[field]);
  else if (is_tag_field(type, field)) {
    // Tag text is built in a buffer kept in the program state, not in the local string, so this
    // branch writes its own message and returns.
    tag_text_into(ps.tag_note, ps.doc, type, ps.current_object, fields, field, k_note_width);
    write_message(ps, k_note_row, ps.tag_note, colour::light_cyan);
    return;
  }
  if (!text.empty())
    write_message(ps, k_note_row, text, colour::light_cyan);
}

KeyNext follow_link_key(ProgramState& ps, const Key&) {
  // With field selection off, the first press only switches it on; a second press follows the
  // link.
  if (!ps.field_select_on) {
    ps.field_select_on = true;
    return KeyNext::redraw;
  }
  if (ps.current_field > ps.doc.fields_present(ps.current_type, ps.current_object)) {
    write_message(ps, k_message_row, "nothing to follow: the field lies past the end of the map",
                  colour::yellow);
    return KeyNext::redraw;
  }
  BrowserPlace there;
  if (is_tag_field(ps.current_type, ps.current_field)) {
    const std::optional<BrowserPlace> chosen = show_tag_partners(ps);
    if (!chosen)
      return KeyNext::redraw;
    there = *chosen;
  } else {
    const LinkStep step = follow_field(ps.doc, ps.current_type, ps.current_object, ps.object_fields,
                                       ps.current_field);
    if (!step.ok) {
      write_message(ps, k_message_row, step.message, colour::yellow);
      return KeyNext::redraw;
    }
    there = {step.type, step.object, step.field};
  }
  if (there == here(ps))
    return KeyNext::redraw;  // a link to itself: no step to go back along
  // A full trail drops its oldest place, so its length never passes k_jump_trail_steps.
  if (ps.jump_trail.size() == k_jump_trail_steps)
    ps.jump_trail.erase(ps.jump_trail.begin());
  // The departure point must be saved before go_to, which overwrites the values that here() reads.
  ps.jump_trail.push_back(here(ps));
  go_to(ps, there);
  return KeyNext::redraw;
}

KeyNext go_back_key(ProgramState& ps, const Key&) {
  if (ps.jump_trail.empty()) {
    write_message(ps, k_message_row, "nothing to go back to: the trail of G jumps is empty",
                  colour::yellow);
    return KeyNext::redraw;
  }
  // Copied by value, because pop_back destroys the entry before go_to uses it.
  const BrowserPlace back = ps.jump_trail.back();
  ps.jump_trail.pop_back();
  go_to(ps, back);
  return KeyNext::redraw;
}

}  // namespace quarrix
