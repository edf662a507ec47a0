#include "editing/value_editor.h"

namespace quarrix {

FieldRange field_range(int width, bool is_signed) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
  return is_signed ? FieldRange{-span / 2, span / 2 - 1} : FieldRange{0, span - 1};
}

std::string bit_text(std::int64_t) {
  return "0000000000000000";
}

std::int64_t value_of_bit_text(const std::string&) {
  return 0;
}

EditOutcome edit_field(ProgramState&) {
  return EditOutcome::back_to_browser;
}

void edit_field_for_hit(ProgramState&, std::int64_t) {}

}  // namespace quarrix
