/*
 * Checks how special names in a formula (elemx, elem(n), bitmask and the names ending in #) are
 * replaced by the digits of the current values. Most cases are table rows: expect_names translates
 * the formula through the entry point the row chooses, then passes the text on to be evaluated.
 * Other cases compare the translated text itself, where blanks, exact digits or the point at which
 * translation stops matter. RunView supplies the values, and a case changes them before
 * translating.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "evaluator/evaluator.h"
#include "expression_table.h"

namespace quarrix {
namespace {

// A sprite-sized object: field k holds 100 * k, except where a case sets it.
struct RunView {
  // values.fields points into this object's own array, so a copied RunView would still read the
  // fields of the original.
  RunView() {
    for (int k = 1; k <= 23; ++k)
      fields[static_cast<std::size_t>(k)] = 100 * k;
    values.fields = fields.data() + 1;  // field k at fields[k]
    values.field_count = 23;
    values.field_number = 2;
    values.object_number = 41;
    values.select_counter = 7;
    // With 12, tfound# reads 12 and found# reads 2, so a mix-up of the two names shows.
    values.found_count = 12;
    values.bit_mask = "0000000011110000";
  }
  // One element more than there are fields, so that a field's number is its index; element 0 stays
  // 0.
  std::array<std::int32_t, 24> fields{};
  SpecialValues values;
};

// counters leaves elemx and bitmask untranslated, special matches elemx in lower case only, and
// replacement accepts capitals as well.
enum class Entry { counters, special, replacement };

struct NameCase {
  const char* formula;
  Entry entry;
  // Empty when the formula must end in an error.
  std::optional<float> value;
};

// The first two translators edit the text in place, so it is filled beforehand; the third reads
// the formula and writes the text itself.
std::string translated(const char* formula, Entry entry, const SpecialValues& values) {
  std::string text;
  switch (entry) {
    case Entry::counters:
      text = formula;
      translate_counter_names(text, values);
      break;
    case Entry::special:
      text = formula;
      translate_special_names(text, values);
      break;
    case Entry::replacement:
      translate_replacement_formula(text, formula, values);
      break;
  }
  return text;
}

void expect_names(const RunView& run, const std::vector<NameCase>& rows) {
  std::mt19937 random(5);
  for (const auto& row : rows) {
    const std::string text = translated(row.formula, row.entry, run.values);
    // The evaluation gets only the translated text, so the trace keeps the formula as it was
    // written.
    SCOPED_TRACE(std::string("formula: ") + row.formula);
    expect_expression({text, row.value}, random);
  }
}

TEST(SpecialNames, FieldValues) {
  RunView run;
  // A negative value shows that digits are pasted in as text: elemx^2 becomes -5^2, read as -(5^2)
  // = -25, while (elemx)^2 gives 25.
  run.fields[2] = -5;
  run.fields[5] = 7;
  expect_names(run, {
                        {"elemx", Entry::special, -5.0f},
                        {"3-elemx", Entry::special, 8.0f},
                        {"2*elemx", Entry::special, -10.0f},
                        {"elemx^2", Entry::special, -25.0f},
                        {"(elemx)^2", Entry::special, 25.0f},
                        {"elem(3)+elem(3)", Entry::special, 600.0f},
                        {"elem(3)+elem( 3)", Entry::special, 600.0f},
                        {"elem(3 )*2", Entry::special, 600.0f},
                        {"elem(1)+elem(23)", Entry::special, 2400.0f},
                        {"elem(2.5)", Entry::special, -5.0f},  // halves to even: field 2
                        {"elem(22.6)", Entry::special, 2300.0f},
                        {"elem(05)", Entry::special, 7.0f},
                        {"ELEMX+1", Entry::replacement, -4.0f},
                        {"Elem(5)*2", Entry::replacement, 14.0f},
                        {"ELEMX+1", Entry::special, std::nullopt},  // matched in lower case only
                    });
  run.values.field_number = 5;
  // The text becomes "2 7", and since blanks do not count it reads as 27, not as a product.
  expect_names(run, {{"2elemx", Entry::special, 27.0f}});
}

TEST(SpecialNames, WideFieldValuesAreWrittenExactly) {
  RunView run;
  run.fields[2] = 2147483647;
  // Written as a difference because 2147483648 does not fit a 32-bit int and the minus applies
  // only after the literal is read.
  run.fields[3] = -2147483647 - 1;
  SpecialValues& v = run.values;
  std::string text = "elemx+elem(3)";
  translate_special_names(text, v);
  // A value that is not negative gets a blank where the minus sign would stand.
  EXPECT_EQ(text, " 2147483647+-2147483648");
  // Read back in single precision.
  expect_names(run, {{"elemx", Entry::special, 2147483648.0f}});
}

// 0.6 and 23.4 would round to fields 1 and 23 but are refused, so the limits 1 and 23 apply to the
// number before rounding.
TEST(SpecialNames, ReferencesThatNameNoFieldStopTheTranslation) {
  RunView run;
  for (const char* formula :
       {"elem(24)", "elem(3)+elem(24)", "elem(24)+elem(3)", "bitmask+elem(24)", "elem(23.4)",
        "elem(0)", "elem()", "elem(x)", "elem(-1)", "elem(0.6)",
        "elem(99999999999999999999999999999999999999999999)", "elem(3"}) {
    expect_names(run, {{formula, Entry::special, std::nullopt}});
  }
  // Nothing after the stop is translated, names before it are.
  std::string text = "elemx+elem(24)+bitmask+object#";
  translate_special_names(text, run.values);
  EXPECT_EQ(text, " 200+elem(24)+bitmask+object#");
  // The sign alone spoils elem(+1), although 1 is a valid field.
  text = "elem(1)+elem(+1)+found#";
  translate_special_names(text, run.values);
  EXPECT_EQ(text, " 100+elem(+1)+found#");
}

TEST(SpecialNames, FieldsBeyondTheTypeReadAsZero) {
  RunView run;  // the table still holds values past the wall's 17 fields
  // Fields 18 to 23 now give 0 without stopping the translation: elem(18)+1 is 1, whereas elem(24)
  // remains an error.
  run.values.field_count = 17;
  expect_names(run, {
                        {"elem(17)", Entry::special, 1700.0f},
                        {"elem(18)+1", Entry::special, 1.0f},
                        {"elem(23)", Entry::special, 0.0f},
                    });
  run.values.field_number = 20;
  expect_names(run, {{"elemx+5", Entry::special, 5.0f}});
  // A field number outside the table reads as 0 rather than past its end.
  run.values.field_count = 40;
  // A check against the count of 40 alone would let 24 through, one element past the end of the
  // array.
  run.values.field_number = 24;
  expect_names(run, {{"elemx+5", Entry::special, 5.0f}});
  run.values.field_number = 0;
  expect_names(run, {{"elemx+5", Entry::special, 5.0f}});
}

TEST(SpecialNames, Counters) {
  RunView run;
  expect_names(run, {
                        {"OBJECT#+1", Entry::counters, 42.0f},
                        {"object#", Entry::special, 41.0f},
                        {"select#*2", Entry::counters, 14.0f},
                        {"tfound#*100+found#", Entry::counters, 1202.0f},
                        {"found#-TFOUND#", Entry::counters, -10.0f},
                        {"elemx+object#", Entry::counters, std::nullopt},
                        {"bitmask", Entry::counters, std::nullopt},
                    });
  // tfound# contains found#, so the longer name must be recognised whole, or a stray t would
  // remain in front of the digits.
  std::string text = "Found#,TFound#";
  translate_counter_names(text, run.values);
  EXPECT_EQ(text, " 2, 12");
}

TEST(SpecialNames, WideCountersAreWrittenExactly) {
  RunView run;
  run.values.select_counter = 123456789;
  run.values.found_count = 9999999;
  std::string text = "select#:tfound#";
  translate_counter_names(text, run.values);
  // The text is compared because single precision would turn 123456789 into 123456792.
  EXPECT_EQ(text, " 123456789: 9999999");
}

TEST(SpecialNames, BitMask) {
  RunView run;
  expect_names(run, {
                        {"bitmask", Entry::special, 240.0f},
                        {"!bitmask", Entry::special, 65295.0f},
                        {"!BITMASK", Entry::replacement, 65295.0f},
                        {"elemx and !bitmask", Entry::special, 8.0f},  // 0xC8 and 0xFF0F
                    });
  std::string text = "!bitmask+bitmask";
  translate_special_names(text, run.values);
  // The mask digits stay as they are and only the prefix differs; the inversion happens in
  // evaluation, over the 16 digits written: 65535 - 240 = 65295.
  EXPECT_EQ(text, "&not0000000011110000+&b0000000011110000");
}

TEST(SpecialNames, EmptyBitMask) {
  RunView run;
  run.values.bit_mask = "";
  expect_names(run, {
                        {"bitmask+1", Entry::special, 1.0f},
                        {"1+bitmask", Entry::special, 1.0f},  // vanishes at the end
                        {"!bitmask+1", Entry::special, 1.0f},
                        {"bitmask", Entry::special, std::nullopt},
                    });
}

TEST(SpecialNames, TypicalReplacementFormula) {
  RunView run;
  run.fields[2] = 11;
  run.fields[3] = 37;
  std::string text;
  translate_replacement_formula(text, "INT(ELEMX*1.5)+ELEM(3) MOD 16", run.values);
  EXPECT_EQ(text, "int( 11*1.5)+ 37 mod 16");
  float result = 0;
  std::mt19937 random(3);
  // Success leaves the text empty. The formula has no rnd, so the seed has no effect on the
  // result.
  evaluate_expression(text, result, random);
  EXPECT_EQ(text, "");
  // mod binds more loosely than +: int(16.5) + 37 = 53, and 53 mod 16 = 5. Taking 37 mod 16 first
  // would give 21.
  EXPECT_EQ(result, 5.0f);  // (16 + 37) mod 16
}

}  // namespace
}  // namespace quarrix
