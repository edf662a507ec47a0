/*
 * Builds key help from the screens' own key tables, for the "More keys" box and for the text of
 * --help. For the box, every_screens_keys gathers the tables, screen_rows turns one screen into
 * rows, more_keys_pages packs the rows into pages and show_more_keys shows them one by one. For
 * --help, browser_keys_help_text formats the browser's table alone, with every key in it.
 */
#include "shell/key_help.h"

#include <algorithm>

#include "editing/value_editor.h"
#include "plan_view/plan_screen.h"
#include "search/search_form.h"
#include "shell/browser.h"
#include "shell/browser_loop.h"
#include "shell/check_list.h"
#include "shell/tag_partners.h"

namespace quarrix {

namespace {

// The box over the whole screen but row 25: rows 1 to 24, a frame around rows of keys.
constexpr int k_top = 1, k_left = 1, k_width = 80, k_page_rows = 22;
constexpr int k_names_col = 4, k_text_col = 20;
// 80 - 20 - 1 = 59 characters: columns 20 to 78, with column 79 blank and the frame in column 80.
constexpr std::size_t k_text_width = k_width - k_text_col - 1;  // a blank before the frame

// "%" in the plan view's texts is the current type's name; here any type's.
std::string any_type(std::string_view text) {
  // Only the first "%" is replaced.
  std::string out(text);
  if (const auto p = out.find('%'); p != std::string::npos)
    out.replace(p, 1, "object");
  return out;
}

// Keeps the lines marked as added and wraps their descriptions. The heading goes in last, once
// there are rows for it to head; a screen without added keys gives no rows at all.
std::vector<MoreKeysRow> screen_rows(const ScreenKeys& s) {
  std::vector<MoreKeysRow> rows;
  for (const KeyLine& line : s.lines) {
    if (line.origin != KeyOrigin::added)
      continue;
    std::string names = screen_key_names(line);
    for (const std::string& part : wrap_words(any_type(line.description), k_text_width)) {
      rows.push_back({"", names, part});
      // The names stand on the first row of a description only.
      names.clear();
    }
  }
  if (!rows.empty())
    rows.insert(rows.begin(), MoreKeysRow{std::string(s.screen), "", ""});
  return rows;
}

// The box is as high as its page needs: 22 rows give a height of 24 and leave row 25 free. The
// title and the "more" label lie on the frame, so they are written after it.
void draw_page(TextConsole& con, const std::vector<MoreKeysRow>& page, bool more) {
  const int height = static_cast<int>(page.size()) + 2;
  con.set_colours(colour::yellow, colour::cyan);
  draw_frame(con, k_top, k_left, k_width, height);
  con.write_at(k_top, k_left + 2, " More keys ", colour::light_cyan, colour::cyan);
  if (more)
    con.write_at(k_top + height - 1, k_left + k_width - 19, " any key: more ", colour::light_cyan,
                 colour::cyan);
  int row = k_top + 1;
  for (const MoreKeysRow& r : page) {
    if (!r.heading.empty())
      con.write_at(row, k_left + 2, r.heading + ":", colour::light_cyan, colour::cyan);
    con.write_at(row, k_names_col, r.names, colour::light_green, colour::cyan);
    con.write_at(row, k_text_col, r.text, colour::white, colour::cyan);
    ++row;
  }
}

}  // namespace

// A new screen with a key table needs a row here to appear in the "More keys" box.
std::vector<ScreenKeys> every_screens_keys() {
  return {
      {"Browser", browser_key_lines()},
      {"No objects of the type", no_objects_key_lines()},
      {"Jump prompt (J)", jump_key_lines()},
      {"Value editor (Enter)", value_editor_key_lines(false)},
      {"Bit editor (Tab in the value editor)", value_editor_key_lines(true)},
      {"Search form (F5)", search_form_key_lines()},
      {"Check list (F4)", check_list_key_lines()},
      {"Tag partners (G on a tag)", tag_partner_key_lines()},
      {"Plan view (F6)", plan_key_lines()},
  };
}

std::vector<std::vector<MoreKeysRow>> more_keys_pages() {
  // Starts with one empty page so that pages.back() is valid from the first screen on.
  std::vector<std::vector<MoreKeysRow>> pages(1);
  for (const ScreenKeys& s : every_screens_keys()) {
    const std::vector<MoreKeysRow> rows = screen_rows(s);
    // A screen starts a new page when it does not fit on the rest of this one.
    if (!pages.back().empty() && pages.back().size() + rows.size() > k_page_rows)
      pages.emplace_back();
    // With 15 rows on the page, a screen of 9 has just moved to a new one, since 24 exceeds 22. A
    // screen of more than 22 rows is split here, and its further pages carry no heading.
    for (const MoreKeysRow& r : rows) {
      if (pages.back().size() == k_page_rows)
        pages.emplace_back();
      pages.back().push_back(r);
    }
  }
  return pages;
}

void show_more_keys(ProgramState& ps) {
  TextConsole& con = ps.console;
  const std::vector<std::vector<MoreKeysRow>> pages = more_keys_pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Saved and restored page by page, because the height differs with the page. The restore comes
    // before the test for Esc, so the box is gone on either way out.
    save_screen_box(con, ps.box_record, k_top, k_left, k_width,
                    static_cast<int>(pages[i].size()) + 2);
    draw_page(con, pages[i], i + 1 < pages.size());
    con.set_colours(colour::light_cyan, colour::cyan);
    const Key k = con.wait_key();
    restore_screen_box(con, ps.box_record);
    if (k.is(key::esc))
      break;
  }
  con.set_colours(colour::light_grey, colour::black);
}

std::string browser_keys_help_text() {
  constexpr std::size_t names_width = 18, indent = 2, line_width = 79;
  std::string out;
  for (const KeyLine& line : browser_key_lines()) {
    std::string names = text_key_names(line);
    // Short names are padded to 18 characters; longer ones still get one blank, so 20 become 21.
    names.resize(std::max(names.size() + 1, names_width), ' ');
    std::string lead = std::string(indent, ' ') + names;
    for (const std::string& part :
         wrap_words(line.description, line_width - indent - names_width)) {
      out += lead + part + "\n";
      // Further parts of a description are indented by 20 blanks, under the column where padded
      // names end.
      lead = std::string(indent + names_width, ' ');
    }
  }
  return out;
}

}  // namespace quarrix
