#include "editing/value_editor.h"

#include <cstdlib>
#include <string>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "editing/value_editor_run.h"
#include "evaluator/number_text.h"
#include "state/program_exit.h"
#include "state/program_state.h"

namespace quarrix {

FieldRange field_range(int width, bool is_signed) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
  return is_signed ? FieldRange{-span / 2, span / 2 - 1} : FieldRange{0, span - 1};
}

std::string bit_text(std::int64_t v) {
  if (v > 65535 || v < -65535)
    return std::string(16, '*');
  std::uint32_t bits = static_cast<std::uint32_t>(v < 0 ? 65536 + v : v);
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, bits >>= 1)
    text[static_cast<std::size_t>(i)] = (bits & 1) ? '1' : '0';
  return text;
}

std::int64_t value_of_bit_text(const std::string& text) {
  std::int64_t v = 0;
  for (char c : text)
    v = 2 * v + (c == '1' ? 1 : 0);
  return v;
}

namespace {

using value_editing::EditorEnd;
using value_editing::ValueEditor;

// The hit step always runs in search context; the browser's context comes back after it,
// also when the step leaves through quit_program.
class SearchContext {
 public:
  explicit SearchContext(ProgramState& ps) : ps_(ps), saved_(ps.edit_context) {
    ps_.edit_context = EditContext::search;
  }
  SearchContext(const SearchContext&) = delete;
  SearchContext& operator=(const SearchContext&) = delete;
  ~SearchContext() { ps_.edit_context = saved_; }

 private:
  ProgramState& ps_;
  EditContext saved_;
};

}  // namespace

EditOutcome edit_field(ProgramState& ps) {
  // An object that the end of the map cuts has nothing to write to.
  if (!ps.doc.object_complete(ps.current_type, ps.current_object)) {
    ps.console.write_at(22, 1,
                        std::string(" * This ") + std::string(type_name_lower(ps.current_type)) +
                            " is cut off by the end of the map: it cannot be edited.",
                        colour::yellow, colour::black);
    return EditOutcome::back_to_browser;
  }
  ps.edit_context = EditContext::browser;
  ValueEditor editor(ps, ps.doc.object_fields[ps.current_field]);
  return editor.run() == EditorEnd::start_search ? EditOutcome::start_search
                                                 : EditOutcome::back_to_browser;
}

void edit_field_for_hit(ProgramState& ps, std::int64_t proposed_value) {
  SearchContext context(ps);
  ValueEditor editor(ps, proposed_value);
  editor.run();
}

}  // namespace quarrix
