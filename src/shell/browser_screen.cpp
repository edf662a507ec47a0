#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/host_text.h"
#include "console/screen_layout.h"
#include "console/text_fit.h"
#include "document/field_catalogue.h"
#include "evaluator/number_text.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

constexpr std::string_view k_title =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5     Q  U  A  R  R  I  X     "
    "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";

int grid_column(int index) {  // index from 0
  return 4 + 26 * (index % 3);
}

constexpr int k_fields_first_row = 10;
constexpr int k_fields_rows = 9;
using FieldsLayout = std::array<Cell, k_fields_rows * k_screen_cols>;

// Rows 10 to 18 of an object of a type with blank values: the field names and their
// " = ", in light grey on black. Drawing an object starts from a copy of it, so only the
// values are written one by one.
FieldsLayout make_fields_layout(ObjectType type) {
  constexpr auto attr = static_cast<std::uint8_t>(colour::light_grey | colour::black << 4);
  FieldsLayout cells;
  cells.fill(Cell{' ', attr});
  const auto put = [&cells](int row, int col, std::string_view text) {
    auto at = static_cast<std::size_t>((row - k_fields_first_row) * k_screen_cols + col - 1);
    for (char ch : text)
      cells[at++] = Cell{static_cast<std::uint8_t>(ch), attr};
  };
  for (int k = 1; k <= field_count(type); ++k) {
    put(field_row(k), grid_column(k - 1), field_name(type, k));
    put(field_row(k), grid_column(k - 1) + 12, " = ");
  }
  return cells;
}

const FieldsLayout& fields_layout(ObjectType type) {
  static const std::array<FieldsLayout, 3> layouts = {make_fields_layout(ObjectType::sector),
                                                      make_fields_layout(ObjectType::wall),
                                                      make_fields_layout(ObjectType::sprite)};
  return layouts[static_cast<std::size_t>(type_number(type) - 1)];
}

// Where a field's name starts, counted in cells from the top left corner.
int name_cell(int field) {
  return (field_row(field) - 1) * k_screen_cols + grid_column(field - 1) - 1;
}

// Row 9: the type and number of the object shown.
void draw_object_header(ProgramState& ps, ObjectType type, int object) {
  auto& con = ps.console;
  con.set_colours(colour::light_cyan, colour::black);
  con.move(k_object_row, 2);
  con.write(type_name_upper(type));
  con.write(" Number");
  con.write(screen_number_text(object));
  con.write(":       ");
  con.set_colours(colour::light_grey, colour::black);
}

// Fields from present + 1 on lie past the end of a map that ends too soon: they have no
// value to show.
void draw_object_fields(ProgramState& ps,
                        ObjectType type,
                        const ObjectFields& fields,
                        int present) {
  auto& con = ps.console;
  con.write_cells(k_fields_first_row, 1, fields_layout(type));
  const int count = field_count(type);
  int k = 0;
  for (const auto value : fields.first(present)) {
    ++k;
    const int row = field_row(k);
    const int col = grid_column(k - 1);
    con.write_at(row, col + 15, screen_number_text(value));
    // A value of twelve characters reaches the next name, which is drawn over it again.
    const int end = (con.cursor_row() - 1) * k_screen_cols + con.cursor_col() - 1;
    if (k < count && end > name_cell(k + 1)) {
      con.write_at(field_row(k + 1), grid_column(k), field_name(type, k + 1));
      con.write_at(field_row(k + 1), grid_column(k) + 12, " = ");
    }
  }
}

}  // namespace

int field_row(int field) {
  return 10 + (field - 1) / 3;
}

int field_value_column(int field) {
  return grid_column(field - 1) + 15;
}

void draw_title_bar(ProgramState& ps) {
  auto& con = ps.console;
  con.set_colours(colour::light_green, colour::blue);
  con.blank(k_title_row, 1, 80);
  con.write_at(k_title_row, k_title_col, k_title);
}

void show_current_file(ProgramState& ps) {
  ps.console.write_at(k_file_row, 1, " Current File = ", colour::light_cyan, colour::black);
  show_current_path(ps);
}

void show_current_path(ProgramState& ps) {
  auto& con = ps.console;
  constexpr int k_path_width = k_screen_cols - k_path_col + 1;
  con.set_colours(colour::light_grey, colour::black);
  con.blank(k_file_row, k_path_col, k_path_width);
  con.write_at(k_file_row, k_path_col,
               shorten_middle(host_text_to_cp437(ps.doc.map_path), k_path_width));
}

void show_map_info(ProgramState& ps) {
  auto& con = ps.console;
  con.write_at(k_map_info_row, 1, " Basic MAP information:", colour::light_cyan, colour::black);
  con.set_colours(colour::light_grey, colour::black);
  for (int entry = 1; entry <= k_header_entries; ++entry) {
    const int row = 5 + (entry - 1) / 3;
    const int col = grid_column(entry - 1);
    con.write_at(row, col, header_name(entry));
    con.write_at(row, col + 12, " = ");
    con.write(screen_number(ps.doc.map_header[entry]));
  }
}

void show_object(ProgramState& ps) {
  draw_object_header(ps, ps.current_type, ps.current_object);
  // A working copy that failed before is not read again: the program ends here.
  ps.doc.read_object(ps.current_type, ps.current_object, ps.object_fields);
  draw_object_fields(ps, ps.current_type, ps.object_fields,
                     ps.doc.fields_present(ps.current_type, ps.current_object));
}

void draw_object(ProgramState& ps, ObjectType type, int object, const ObjectFields& fields) {
  draw_object_header(ps, type, object);
  draw_object_fields(ps, type, fields, ps.doc.fields_present(type, object));
}

namespace {

// The current field's value as the screen shows it; a field past the end of the map has
// none, and its highlight is a blank of a zero's width.
std::string current_value_text(const ProgramState& ps) {
  if (ps.current_field > ps.doc.fields_present(ps.current_type, ps.current_object))
    return "   ";
  return std::string(std::string_view(screen_number_text(ps.object_fields[ps.current_field])));
}

void highlight_text(ProgramState& ps, int field, std::string_view text) {
  auto& con = ps.console;
  const int row = field_row(field);
  const int col = field_value_column(field);
  con.set_colours(colour::light_grey, colour::black);
  con.blank(row, col, 10);
  con.write_at(row, col, text, colour::light_green, colour::red);
  con.set_colours(colour::light_grey, colour::black);
}

}  // namespace

void highlight_field(ProgramState& ps) {
  highlight_text(ps, ps.current_field, current_value_text(ps));
}

void highlight_value(ProgramState& ps, int field, std::int32_t value) {
  highlight_text(ps, field, screen_number_text(value));
}

void leave_as_highlighted(ProgramState& ps, int field, std::int32_t value) {
  // The value's text is its sign position, its digits and one blank.
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Compared, not divided: an automatic search run comes here at every hit.
  constexpr std::array<std::uint32_t, 9> k_powers = {
      10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  int length = 3;
  for (const std::uint32_t power : k_powers) {
    if (magnitude < power)
      break;
    ++length;
  }
  const int cell = (field_row(field) - 1) * k_screen_cols + field_value_column(field) - 1 + length;
  ps.console.set_colours(colour::light_grey, colour::black);
  ps.console.move(cell / k_screen_cols + 1, cell % k_screen_cols + 1);
}

void unhighlight_field(ProgramState& ps) {
  auto& con = ps.console;
  con.write_at(field_row(ps.current_field), field_value_column(ps.current_field),
               current_value_text(ps), colour::light_grey, colour::black);
}

}  // namespace quarrix
