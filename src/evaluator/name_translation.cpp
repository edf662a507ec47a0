/*
 * Turns the special names of a formula into text: the values of the moment for a live evaluation,
 * or a sign and a placeholder for a recording. Both go through the same templates, and only the
 * writer object passed in decides what replaces a name, so the order of replacements cannot differ
 * between them. A full translation does elemx, element references, the bit mask and then the
 * counters; a reference that names no field stops it there.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "evaluator/evaluator.h"
#include "evaluator/expression_work.h"
#include "evaluator/number_text.h"
#include "evaluator/special_names.h"

namespace quarrix {

namespace {

using expression::replace_all;
using expression::SpecialInput;
using expression::SpecialName;

using expression::k_max_field;

// The number written in an element reference: leading blanks skipped, then digits and
// at most one point; no digits read as 0.
double reference_number(std::string_view reference) {
  const std::size_t start = reference.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return 0;
  reference.remove_prefix(start);
  // The scan stops at the first character that cannot continue the number, so "1.2.3" reads as 1.2
  // and "-3" as 0.
  const std::size_t point = reference.find_first_not_of("0123456789");
  std::size_t end = point;
  if (point != std::string_view::npos && reference[point] == '.')
    end = reference.find_first_not_of("0123456789", point + 1);
  const std::string_view number = reference.substr(0, end);
  if (number.find_first_of("0123456789") == std::string_view::npos)
    return 0;
  float value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  static_cast<void>(rest);
  // The same error covers both too large and too small. A nonzero digit before the point means too
  // large, and the infinity returned then fails the caller's range check, as does the 0 for a tiny
  // fraction.
  if (error == std::errc::result_out_of_range)
    return number.substr(0, number.find('.')).find_first_not_of('0') == std::string_view::npos
               ? 0.0
               : HUGE_VAL;
  return value;
}

// The live translation writes each value as its number text.
struct ValueNames {
  const SpecialValues& values;

  std::string text_of(SpecialInput input) const {
    const std::int64_t v = expression::special_input_value(values, input);
    if (input.name == SpecialName::elemx || input.name == SpecialName::element)
      return number_text(static_cast<double>(v), 15);
    return integer_text(v);
  }
  std::string_view bit_mask() const { return values.bit_mask; }
  void check_reference(std::string_view) const {}
};

// A recording's translation writes each value as the sign it has in the pattern and a
// placeholder for its digits.
struct PlaceholderWriter {
  expression::PlaceholderNames& names;

  std::string text_of(SpecialInput input) const {
    std::size_t k = 0;
    // An input met before keeps its number k, so its repeats share one placeholder and one sign
    // bit; new ones are numbered in order of first appearance.
    while (k < names.inputs.size() && !(names.inputs[k] == input))
      ++k;
    if (k == names.inputs.size()) {
      // Inputs 0 to 29 take codes 1 to 30, which leaves code 31 to "rnd".
      if (k == expression::k_input_limit)
        throw expression::NotPreparable{};
      names.inputs.push_back(input);
    }
    const bool negative = ((names.negatives >> k) & 1) != 0;
    return {negative ? '-' : ' ', expression::input_placeholder(static_cast<int>(k))};
  }
  std::string_view bit_mask() const {
    // Noted only when the text really reads the mask, since the recorded steps then depend on its
    // digits.
    names.read_mask = true;
    return names.bit_mask;
  }
  // The digits of a value inside a reference would choose the field.
  void check_reference(std::string_view reference) const {
    for (const char c : reference)
      if (expression::is_placeholder(c))
        throw expression::NotPreparable{};
  }
};

// Every `name` in `text` becomes the text of `input`, made only when the name is there.
template <class Names>
void replace_name(std::string& text, std::string_view name, SpecialInput input, const Names& n) {
  // The check matters for a recording, where `text_of` adds the input to the list: an absent name
  // must not take up a number.
  if (text.find(name) != std::string::npos)
    replace_all(text, name, n.text_of(input));
}

template <class Names>
void translate_counters(std::string& text, const Names& n) {
  expression::to_lower_case(text);
  replace_name(text, "object#", {SpecialName::object}, n);
  replace_name(text, "select#", {SpecialName::select}, n);
  // Must come before "found#", which is part of this name; the other way round a stray "t" would
  // be left in front of the value.
  replace_name(text, "tfound#", {SpecialName::tfound}, n);
  replace_name(text, "found#", {SpecialName::found}, n);
}

// Replaces the element references one distinct reference text at a time. False when a
// reference names no field, which ends the whole translation.
template <class Names>
bool translate_element_references(std::string& text, const Names& n) {
  constexpr std::string_view k_open = "elem(";
  for (;;) {
    const std::size_t open = text.find(k_open);
    if (open == std::string::npos)
      return true;
    const std::size_t close = text.find(')', open + k_open.size());
    if (close == std::string::npos)
      return false;
    // The reference ends at the first ')', so elem(elem(2)) yields "elem(2", which reads as 0 and
    // ends the translation.
    const std::string reference = text.substr(open + k_open.size(), close - open - k_open.size());
    n.check_reference(reference);
    const double number = reference_number(reference);
    // The range is tested before rounding, so 0.9 is refused although it would round to 1.
    if (number > k_max_field || number < 1)
      return false;
    // Under the default rounding mode halves go to the even field: 2.5 reads field 2 and 3.5 reads
    // field 4.
    const int field = static_cast<int>(std::nearbyint(number));
    replace_all(text, std::string(k_open) + reference + ")",
                n.text_of({SpecialName::element, static_cast<std::uint8_t>(field)}));
  }
}

template <class Names>
void translate_special(std::string& text, const Names& n) {
  // Done before the references, so that elem(elemx) finds a number between its brackets in a live
  // translation.
  replace_name(text, "elemx", {SpecialName::elemx}, n);
  if (!translate_element_references(text, n))
    return;
  if (text.find("bitmask") != std::string::npos) {
    const std::string_view mask = n.bit_mask();
    // The longer name goes first because it contains the other. With the mask 0000000000000101,
    // "bitmask" later evaluates to 5 and "!bitmask", its sixteen digits flipped, to 65530.
    replace_all(text, "!bitmask", "&not" + std::string(mask));
    replace_all(text, "bitmask", "&b" + std::string(mask));
  }
  translate_counters(text, n);
}

}  // namespace

namespace expression {

// Follows the same steps as the live translation for `names`, while the writer fills
// `placeholders` with the inputs met. NotPreparable may leave `text` half translated.
void translate_with_placeholders(std::string& text,
                                 std::string_view formula,
                                 FormulaNames names,
                                 PlaceholderNames& placeholders) {
  const PlaceholderWriter writer{placeholders};
  text = formula;
  if (names == FormulaNames::counters) {
    translate_counters(text, writer);
    return;
  }
  to_lower_case(text);
  translate_special(text, writer);
}

}  // namespace expression

void translate_counter_names(std::string& text, const SpecialValues& values) {
  translate_counters(text, ValueNames{values});
}

void translate_special_names(std::string& text, const SpecialValues& values) {
  translate_special(text, ValueNames{values});
}

void translate_replacement_formula(std::string& text,
                                   std::string_view formula,
                                   const SpecialValues& values) {
  text = formula;
  expression::to_lower_case(text);
  translate_special_names(text, values);
}

}  // namespace quarrix
