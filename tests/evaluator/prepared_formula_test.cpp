// The prepared evaluation against today's full rewriting: for each formula, thousands of
// random value sets must give the same value bit for bit, or the error result on both
// sides, with the same numbers drawn for "rnd".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "evaluator/evaluator.h"

namespace quarrix {
namespace {

// Comparing bits tells 0 from -0, which == calls equal, and lets a NaN match a NaN of the same
// bits, which == never does.
std::uint32_t bits_of(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Values a field or counter takes in the draws: small ones of either sign, zero, the
// ends of the 32-bit range, the edge of exact single precision, and anything at all.
std::int64_t draw_value(std::mt19937_64& draw, bool wide) {
  // 16777216 is 2^24, where single precision stops holding each integer: 16777217 rounds to
  // 16777216 and 16777219 to 16777220, so a step that goes through float at a different point
  // shows up here.
  static constexpr std::int64_t k_edges[] = {
      0,        1,         -1,         16777215,        16777216, 16777217,
      16777219, -16777217, 2147483647, -2147483647 - 1, 65535,    -32768};
  // Of six equal chances, one goes to the edges, two to small values, one to -35000..34999 and two
  // to the default, so small operands stay frequent.
  switch (draw() % 6) {
    case 0:
      return k_edges[draw() % std::size(k_edges)];
    case 1:
    case 2:
      // The remainder is 0..200, so the result is -100..100; the cast comes first so that the
      // subtraction is signed.
      return static_cast<std::int64_t>(draw() % 201) - 100;
    case 3:
      return static_cast<std::int64_t>(draw() % 70000) - 35000;
    default:
      // A shift by 0 to 63 bits spreads the draws over all magnitudes, where plain 64-bit draws
      // would nearly all be huge. Only a shift by 0 can leave the top bit set and give a negative
      // value. The left operand is evaluated first since C++17, so a seed gives the same values
      // everywhere.
      if (wide)
        return static_cast<std::int64_t>(draw() >> (draw() % 64));
      // Keeps the low 32 bits and reads them as signed, which reaches the whole 32-bit range with
      // both signs.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(draw()));
  }
}

// One random input for both evaluations. values.fields points into this object's own array, so a
// set must be used where it was built: a copy would still point at the first object's fields.
struct ValueSet {
  std::array<std::int32_t, 24> fields{};
  SpecialValues values;

  ValueSet(std::mt19937_64& draw, std::string_view mask) {
    // Fields are numbered from 1; fields[0] keeps its zero and lies before the pointer handed over
    // below.
    for (std::size_t k = 1; k < fields.size(); ++k)
      fields[k] = static_cast<std::int32_t>(draw_value(draw, false));
    values.fields = fields.data() + 1;  // field k at fields[k]
    // With 23 each stored field is in range; with 17 the fields 18 to 23 hold drawn values but lie
    // beyond the count, so elem(18) or a field_number of 20 tests the upper bound.
    values.field_count = draw() % 2 ? 23 : 17;
    values.field_number = static_cast<int>(draw() % 25);  // 0 and 24 name no field
    values.object_number = static_cast<int>(draw_value(draw, false));
    // The two counters may exceed 32 bits, while the object number above is drawn within them.
    values.select_counter = draw_value(draw, true);
    values.found_count = draw_value(draw, true);
    values.bit_mask = mask;
  }
  // Lists the whole set, so that a failing round can be rebuilt from the message alone.
  std::string describe() const {
    std::ostringstream out;
    out << "fields";
    for (std::size_t k = 1; k < fields.size(); ++k)
      out << ' ' << fields[k];
    out << " count " << values.field_count << " field " << values.field_number << " object "
        << values.object_number << " select " << values.select_counter << " found "
        << values.found_count << " mask '" << values.bit_mask << "'";
    return out.str();
  }
};

// What the program did before: translate, then rewrite the text completely.
bool evaluate_fully(const std::string& formula,
                    FormulaNames names,
                    const SpecialValues& values,
                    float& result,
                    std::mt19937& random) {
  // The text is used up by the evaluation: empty afterwards means success and "error" means
  // failure. Any other rest fails the test here, since it would otherwise pass for an ordinary
  // error.
  std::string text;
  // Counter names are translated in place, hence the copy of the formula; the replacement
  // translation writes its output to a separate string.
  if (names == FormulaNames::counters) {
    text = formula;
    translate_counter_names(text, values);
  } else {
    translate_replacement_formula(text, formula, values);
  }
  evaluate_expression(text, result, random);
  EXPECT_TRUE(text.empty() || text == "error") << text;
  return text.empty();
}

// Runs `rounds` value sets through both; false after the first difference.
bool agree(const std::string& formula,
           FormulaNames names,
           std::string_view mask,
           int rounds,
           std::uint64_t seed) {
  // One prepared formula serves all rounds, so later rounds can replay what earlier ones recorded.
  // Building it inside the loop would leave replays untested.
  PreparedFormula prepared(formula, names, mask);
  std::mt19937_64 draw(seed);
  // Two generators with the same seed, one for each side: they stay equal only while both sides
  // draw equally often.
  std::mt19937 full_random(static_cast<std::uint32_t>(seed));
  std::mt19937 prepared_random(static_cast<std::uint32_t>(seed));
  const FloatingPointHold hold;
  for (int i = 0; i < rounds; ++i) {
    const ValueSet set(draw, mask);
    // Both results start from the same odd value, so a side that writes its result on an error,
    // while the other leaves it alone, is caught by the bit comparison.
    float full = -7.25f;
    float quick = -7.25f;
    const bool full_ok = evaluate_fully(formula, names, set.values, full, full_random);
    const bool quick_ok = prepared.evaluate(set.values, quick, prepared_random);
    // Comparing the generators' states finds a missing or extra draw even where the value hides
    // it, as when the formula ends in an error.
    if (full_ok != quick_ok || bits_of(full) != bits_of(quick) || full_random != prepared_random) {
      ADD_FAILURE() << "formula '" << formula << "' ("
                    << (names == FormulaNames::counters ? "counters" : "replacement") << "), round "
                    << i << ": full " << (full_ok ? "" : "error ") << full << ", prepared "
                    << (quick_ok ? "" : "error ") << quick
                    << (full_random != prepared_random ? ", rnd draws differ" : "") << "\n"
                    << set.describe();
      // Later rounds would add little: once the generators are out of step, each formula with
      // "rnd" differs for that reason alone.
      return false;
    }
  }
  return true;
}

// Called while the suite is being set up, before its tests run; a missing folder throws from the
// directory iterator.
std::vector<std::filesystem::path> corpus_files() {
  const std::filesystem::path dir =
      std::filesystem::path(QUARRIX_SOURCE_DIR) / "fuzz" / "corpus" / "evaluator";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusFormula : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(CorpusFormula, AgreesWithFullRewriting) {
  std::ifstream in(GetParam(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Must come before substr(1), which throws on an empty string.
  ASSERT_FALSE(bytes.empty());
  const std::string formula = bytes.substr(1);  // the first byte chooses the fuzz entry
  // The seed follows from the formula, so each file gets its own draws and a rerun with the same
  // library repeats them. The four pairs of names and mask then take successive seeds.
  std::uint64_t seed = std::hash<std::string>{}(formula);
  for (const FormulaNames names : {FormulaNames::counters, FormulaNames::replacement})
    for (const std::string_view mask : {"1010000011110001", ""})
      EXPECT_TRUE(agree(formula, names, mask, 1000, seed++));
}

INSTANTIATE_TEST_SUITE_P(FuzzCorpus,
                         CorpusFormula,
                         ::testing::ValuesIn(corpus_files()),
                         [](const auto& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so corpus files must be named that way, without an extension.
                           return param_info.param.filename().string();
                         });

// Formulas with every special name, beside every neighbour that changes how the digits
// of a value are read, and every way an evaluation can fail.
struct FormulaRow {
  const char* formula;
  // An example of false is 2elemx with the value 45: the value's digits run on from the 2 and are
  // read as one number, 245.
  bool replayed;  // false: the digits of a positive value change the rewriting
};

const FormulaRow k_formulas[] = {
    {"elemx+1", true},
    {"elemx", true},
    {"-elemx", true},
    {"+elemx", true},
    {"3-elemx", true},
    {"3--elemx", true},
    {"2*elemx", true},
    {"2*-elemx", true},
    {"elemx*-1", true},
    {"elemx^2", true},
    {"(elemx)^2", true},
    {"-(elemx)^2", true},
    {"2^elemx", true},
    {"elemx^-elem(2)", true},
    {"elemx--elemx", true},
    {"elemx+-elemx", true},
    {"((elemx))", true},
    {"(elemx+1)*(elemx+1)", true},
    {"elemx/elem(2)", true},
    {"elemx/0", true},
    {"elemx mod elem(3)", true},
    {"elemx and 255", true},
    {"elemx xor elem(5) or elem(6)", true},
    {"int(elemx*1.5)+elem(3) mod 16", true},
    {"INT(ELEMX*1.5)+ELEM(3) MOD 16", true},
    {"sgn(elemx)*abs(elem(4))", true},
    {"sin(elemx)+cos(elem(2))", true},
    {"tan(elemx)", true},
    {"atn(elemx)", true},
    {"asn(elemx/2147483648)", true},
    {"acs(elem(2)/1e9)", true},
    {"fact(elemx)", true},
    {"fact(elemx mod 25)", true},
    {"log(elemx)", true},
    {"log10(elemx)", true},
    {"log2 elemx", true},
    {"deg(elemx)+rad(elem(2))", true},
    {"10^elemx", true},
    {"elemx^elem(2)", true},
    {"elemx*elemx*elemx*elemx*elemx", true},
    {"elem(1)+elem(2)+elem(17)+elem(18)+elem(23)", true},
    {"elem(3)+elem( 3)", true},
    {"elem(2.5)", true},
    {"elem(24)", true},
    {"elem(0)+elemx", true},
    {"elem(", true},
    {"elem(3", true},
    {"elemx+elem(24)+bitmask", true},
    {"elemx and bitmask", true},
    {"elemx and !bitmask", true},
    {"bitmask+1", true},
    {"object#+select#*tfound#-found#", true},
    {"OBJECT#+1", true},
    {"Found#+TFOUND#", true},
    {"select#/tfound#", true},
    {"elemx+3e38+3e38", true},  // sums alone, replayed without testing the flags, overflow
    {"-elemx-3.4e38-1e38", true},
    {"elemx+1e39", true},
    // Sums of single-precision numbers that round: halves (ties to even), fractions,
    // the smallest and the largest numbers, values beyond exact integers.
    {"elemx+0.5", true},
    {"elemx+elem(2)+elem(3)+0.1", true},
    {"elemx-elem(2)-elem(3)-0.3", true},
    {"elemx+1.5e-45+elem(2)", true},
    {"elemx+3.4028234e38", true},
    {"-elemx-3.4028234e38", true},
    {"elemx+16777216.5+0.25", true},
    {"elemx+rnd-rnd", true},
    {"rnd*elemx", true},
    {"rnd+rnd", true},
    {"elemx+", true},
    {"*elemx", true},
    {"elemx*", true},
    {"(elemx", true},
    {"elemx)", true},
    {"elemx e", true},
    {"elemx#", true},
    {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+"
     "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+elemx",
     true},
    {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+"
     "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+elemx+elem(2)",
     true},
    {"2elemx", false},
    {"elemx2", false},
    {"elemx elemx", false},
    {"elemx.5", false},
    {".5elemx", false},
    {"pielemx", false},
    {"elemxpi", false},
    {"logelemx", false},
    {"log1elemx", false},
    {"&belemx", false},
    {"&b1elemx", false},
    {"&notelemx", false},
    {"bitmaskelemx", false},
    {"elem(elemx)", false},
    {"rndelemx", false},
    {"2rnd+elemx", false},
    {"object#found#", false},
};

class SpecialNameFormula : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SpecialNameFormula, AgreesWithFullRewriting) {
  const FormulaRow& row = k_formulas[GetParam()];
  // Two seeds for each row, one per mask: row 0 takes 1000 and 1001, row 1 takes 1002 and 1003, so
  // no two runs share their draws.
  std::uint64_t seed = 1000 + 2 * GetParam();
  for (const std::string_view mask : {"0000000011110000", ""})
    EXPECT_TRUE(agree(row.formula, FormulaNames::replacement, mask, 3000, seed++));
}

INSTANTIATE_TEST_SUITE_P(EveryName,
                         SpecialNameFormula,
                         ::testing::Range(std::size_t{0}, std::size(k_formulas)),
                         [](const auto& param_info) {
                           return "row" + std::to_string(param_info.param);
                         });

// Only agreement is checked here, not whether a formula is replayed, so 2object# can stand among
// the others.
TEST(PreparedFormula, CountersAgreeWithFullRewriting) {
  std::uint64_t seed = 5000;
  for (const char* formula : {"object#+1", "SELECT#*2", "tfound#-found#", "-select#", "2object#",
                              "object#*rnd", "elemx+object#", "select#^2 mod 7"})
    EXPECT_TRUE(agree(formula, FormulaNames::counters, "", 3000, seed++));
}

// The differential tests prove nothing when everything is rewritten afresh: formulas
// whose digits stand apart are replayed, and the others are not.
TEST(PreparedFormula, OnlyFormulasWhoseDigitsStandApartAreReplayed) {
  std::array<std::int32_t, 24> fields{};
  // Gives 15, 25, up to 235: all positive, so no sign parts a value from its neighbours and the
  // rows marked false really meet the case they stand for.
  for (std::size_t k = 1; k < fields.size(); ++k)
    fields[k] = static_cast<std::int32_t>(10 * k + 5);
  SpecialValues values;
  values.fields = fields.data() + 1;  // field k at fields[k]
  values.field_count = 23;
  values.field_number = 4;
  values.object_number = 12;
  values.select_counter = 13;
  values.found_count = 14;
  values.bit_mask = "0000000011110000";
  for (const FormulaRow& row : k_formulas) {
    // A fresh object for each row, asked before any evaluate call, so the answer comes from the
    // formula and the values and not from earlier rounds.
    PreparedFormula prepared(row.formula, FormulaNames::replacement, values.bit_mask);
    EXPECT_EQ(prepared.replays(values), row.replayed) << row.formula;
  }
  // A sign in front of the digits parts them from the number before them.
  PreparedFormula two_elemx("2elemx", FormulaNames::replacement, "");
  // values points into fields, so this changes what elemx reads without touching values: 2elemx
  // now reads as 2-7 instead of 27.
  fields[4] = -7;
  EXPECT_TRUE(two_elemx.replays(values));
  // A control character in the formula could pass for a placeholder.
  PreparedFormula control(std::string("elemx\x01+1"), FormulaNames::replacement, "");
  EXPECT_FALSE(control.replays(values));
}

// The rewrite the search form suggests for a formula that cannot be replayed: the two
// pieces that join, with "*" between; never one for a formula that is replayed.
TEST(JoinedNameProduct, NamesThePiecesThatJoin) {
  const struct {
    const char* formula;
    FormulaNames names;
    const char* product;
  } cases[] = {
      {"2elemx", FormulaNames::replacement, "2*elemx"},
      {"3+12ELEMX", FormulaNames::replacement, "12*elemx"},
      {"elemx2", FormulaNames::replacement, "elemx*2"},
      {"elemx elemx", FormulaNames::replacement, "elemx*elemx"},
      {"elemx.5", FormulaNames::replacement, "elemx*.5"},
      {".5elemx", FormulaNames::replacement, ".5*elemx"},
      {"pielemx", FormulaNames::replacement, "pi*elemx"},
      {"elemxpi", FormulaNames::replacement, "elemx*pi"},
      {"rndelemx", FormulaNames::replacement, "rnd*elemx"},
      {"2rnd+elemx", FormulaNames::replacement, "2*rnd"},
      {"object#found#", FormulaNames::replacement, "object#*found#"},
      {"elem(3)elem( 22)", FormulaNames::replacement, "elem(3)*elem( 22)"},
      {"2object#", FormulaNames::counters, "2*object#"},
      {"select# 5", FormulaNames::counters, "select#*5"},
      // Joined, but not digits to digits: no product to suggest.
      {"logelemx", FormulaNames::replacement, ""},
      {"log1elemx", FormulaNames::replacement, ""},
      {"&b1elemx", FormulaNames::replacement, ""},
      {"bitmaskelemx", FormulaNames::replacement, ""},
      {"elem(elemx)", FormulaNames::replacement, ""},
      // elemx is no name of the select function.
      {"2elemx", FormulaNames::counters, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(joined_name_product(c.formula, c.names), c.product) << c.formula;
  for (const FormulaRow& row : k_formulas)
    if (row.replayed) {
      EXPECT_EQ(joined_name_product(row.formula, FormulaNames::replacement), "") << row.formula;
    }
}

// The seven pairs hold four sign patterns: 3*4, 5*6 and 7*8 share one, -3*4 and -5*6 another, and
// 3*-4 and -3*-4 have one each. The products show that a replay uses the new values and not the
// recorded ones.
TEST(PreparedFormula, OneRecordingForEachSignPattern) {
  std::array<std::int32_t, 24> fields{};
  SpecialValues values;
  values.fields = fields.data() + 1;  // field k at fields[k]
  values.field_count = 23;
  values.field_number = 1;
  PreparedFormula prepared("elemx*elem(2)", FormulaNames::replacement, "");
  std::mt19937 random(1);
  const FloatingPointHold hold;
  float result = 0;
  for (const auto& [a, b, product] : {std::array<int, 3>{3, 4, 12},
                                      {5, 6, 30},
                                      {-3, 4, -12},
                                      {-5, 6, -30},
                                      {3, -4, -12},
                                      {-3, -4, 12},
                                      {7, 8, 56}}) {
    fields[1] = a;
    fields[2] = b;
    ASSERT_TRUE(prepared.evaluate(values, result, random));
    EXPECT_EQ(result, static_cast<float>(product));
  }
  // Seven would mean a recording for each evaluation; fewer than four would mean that values of
  // different sign shared one.
  EXPECT_EQ(prepared.patterns_recorded(), 4u);
}

TEST(PreparedFormula, FaultFlagsRaisedBeforeTheEvaluationDoNotCount) {
  std::array<std::int32_t, 24> fields{};
  fields[1] = 41;
  SpecialValues values;
  values.fields = fields.data() + 1;  // field k at fields[k]
  values.field_count = 23;
  values.field_number = 1;
  PreparedFormula prepared("elemx+1", FormulaNames::replacement, "");
  std::mt19937 random(1);
  const FloatingPointHold hold;
  float result = 0;
  for (int round = 0; round < 2; ++round) {  // the recording, then a replay
    // These flags stay set until something clears them, so they are raised anew in each round: the
    // recording and the replay must each ignore them, or 41+1 would come out as an error.
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    ASSERT_TRUE(prepared.evaluate(values, result, random));
    EXPECT_EQ(result, 42.0f);
  }
  // The other half of the rule: a fault of the evaluation itself, here 1/0, is still reported, and
  // the caller's result keeps its old value.
  float untouched = 3.5f;
  fields[1] = 0;
  PreparedFormula divide("1/elemx", FormulaNames::replacement, "");
  EXPECT_FALSE(divide.evaluate(values, untouched, random));
  EXPECT_EQ(untouched, 3.5f);
}

TEST(PreparedFormula, TheHoldGivesTheCallerItsFlagsBack) {
  // Starts from a known state, so that flags left by earlier tests cannot decide the checks.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);
  {
    // The inner block ends the hold before the last checks, since its destructor is what puts the
    // flags back.
    const FloatingPointHold hold;
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
    // volatile keeps the division at run time; folded by the compiler it would raise no flag. A
    // third has no exact binary value, so FE_INEXACT must be set.
    volatile float third = 1.0f;
    third = third / 3.0f;
    EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
  }
  // Restoring works both ways: the flag hidden by the hold returns, and the one raised under it is
  // dropped.
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  EXPECT_FALSE(std::fetestexcept(FE_INEXACT));
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace quarrix
