// The command line as parsed: each option, the operands of the text modes, and every
// combination that is refused, with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace quarrix {
namespace {

// The parsed command line in a few words, only what was given.
std::string described(const CommandLine& cl) {
  // The words come in the order of the tests below, not that of the arguments: {"--keys", "k.txt",
  // "--headless", "E1L1"} reads "map=E1L1 keys=k.txt headless". A member added to CommandLine
  // needs a word here too, or the table cannot notice it.
  std::string out;
  // The blank goes before each word but the first, so an empty command line yields "", as the
  // first row of the table expects.
  const auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
  if (!cl.map.empty())
    add("map=" + cl.map);
  if (!cl.keys_file.empty())
    add("keys=" + cl.keys_file);
  if (cl.headless)
    add("headless");
  if (cl.help)
    add("help");
  if (cl.version)
    add("version");
  // Tested for being given, not for its value: a seed of 0 would still be printed.
  if (cl.seed)
    add("seed=" + std::to_string(*cl.seed));
  if (cl.check)
    add("check");
  for (const std::string& m : cl.check_maps)
    add("check:" + m);
  // Indexed by the value of TextMode, so the names must stand in the enum's order; the empty one
  // for none is never used.
  const char* const modes[] = {"", "dump", "undump", "diff"};
  if (cl.text_mode != TextMode::none)
    add(modes[static_cast<int>(cl.text_mode)]);
  for (const std::string& t : cl.text_operands)
    add("operand:" + t);
  if (cl.force)
    add("force");
  // "out=" is printed even with nothing after it, which tells a repair without OUT from one with
  // it; the map to repair is in cl.map.
  if (cl.repair)
    add("repair out=" + cl.repair_out);
  if (cl.tags_map)
    add("tags:" + *cl.tags_map);
  return out;
}

TEST(CommandLine, TakesEachOptionAndTheOperandsOfTheTextModes) {
  // Some rows pass only for the company they keep: --check without a map and --headless without
  // --keys are refused alone, but accepted beside --help or --version. --tags takes the next
  // argument as its value even when that looks like an option, hence "tags:-x".
  const struct {
    std::vector<std::string> args;
    const char* parsed;
  } cases[] = {
      {{}, ""},
      {{"--keys", "k.txt", "--headless", "E1L1"}, "map=E1L1 keys=k.txt headless"},
      {{"--seed", "42", "E1L1"}, "map=E1L1 seed=42"},
      {{"--tags", "E1L1.MAP"}, "tags:E1L1.MAP"},
      {{"--tags", "-x"}, "tags:-x"},
      {{"-"}, "map=-"},
      {{"-h"}, "help"},
      {{"--help", "--check"}, "help check"},
      {{"--headless", "--version"}, "headless version"},
      {{"--check", "a.map", "b.map"}, "check check:a.map check:b.map"},
      {{"--dump", "-"}, "dump operand:-"},
      // Operands are taken as given, names beginning with "-" too; only --force may come
      // between those of --undump.
      {{"--diff", "-x.map", "--help"}, "diff operand:-x.map operand:--help"},
      {{"--undump", "--force", "t.txt", "o.map"}, "undump operand:t.txt operand:o.map force"},
      {{"--undump", "t.txt", "--force", "o.map"}, "undump operand:t.txt operand:o.map force"},
      {{"--force", "--undump", "t.txt", "o.map"}, "undump operand:t.txt operand:o.map force"},
      {{"--repair", "a.map"}, "map=a.map repair out="},
      {{"--repair", "a.map", "--force", "b.map"}, "map=a.map force repair out=b.map"},
      // "--" ends the options: what follows is a map whatever it begins with.
      {{"--", "-x.map"}, "map=-x.map"},
      {{"--headless", "--keys", "k", "--", "--help"}, "map=--help keys=k headless"},
      {{"--check", "a.map", "--", "-b.map", "--"}, "check check:a.map check:-b.map check:--"},
      {{"--dump", "--", "-x.map"}, "dump operand:-x.map"},
      {{"--undump", "--", "--force", "o.map"}, "undump operand:--force operand:o.map"},
  };
  for (const auto& c : cases) {
    const auto cl = parse_command_line(c.args);
    // ASSERT, because the next line reads *cl, which a refused command line does not have; the
    // reason is printed with the failure.
    ASSERT_TRUE(cl) << c.parsed << ": " << cl.reason();
    // The whole string is compared, so a member set without being asked for fails the row as well.
    EXPECT_EQ(described(*cl), c.parsed);
  }
}

TEST(CommandLine, RefusesWhatCannotGoTogetherWithItsReason) {
  // Several rows break more than one rule and so fix which message wins: --headless with --tags is
  // told about --tags, not about the missing --keys. Others pin the edges of reading: "4x" begins
  // as a number but is refused, --force does not count as the OUT of --undump, and in "-- --
  // a.map" the second "--" is itself a map, making two.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", "E1L1"}, "unknown option -x"},
      {{"--keys"}, "--keys needs a value"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "x"}, "--seed needs a whole number"},
      {{"--seed", "4x"}, "--seed needs a whole number"},
      {{"--seed", ""}, "--seed needs a whole number"},
      {{"--dump"}, "--dump needs MAP"},
      {{"--tags"}, "--tags needs a value"},
      {{"--tags", "a.map", "b.map"}, "--tags MAP goes with no other MAP or option"},
      {{"--check", "--tags", "a.map", "b.map"}, "--tags MAP goes with no other MAP or option"},
      {{"--tags", "a.map", "--dump", "b.map"}, "--tags MAP goes with no other MAP or option"},
      {{"--headless", "--tags", "a.map"}, "--tags MAP goes with no other MAP or option"},
      {{"--undump", "t.txt"}, "--undump needs TEXT and OUT"},
      {{"--undump", "t.txt", "--force"}, "--undump needs TEXT and OUT"},
      {{"--diff", "a.map"}, "--diff needs two maps"},
      {{"--dump", "a.map", "--diff", "b.map", "c.map"},
       "only one of --dump, --undump and --diff may be given"},
      {{"--dump", "a.map", "b.map"},
       "--dump, --undump and --diff take no MAP, --check, --keys, --headless or --seed"},
      {{"--check", "--diff", "a.map", "b.map"},
       "--dump, --undump and --diff take no MAP, --check, --keys, --headless or --seed"},
      {{"--seed", "1", "--dump", "a.map"},
       "--dump, --undump and --diff take no MAP, --check, --keys, --headless or --seed"},
      {{"--force", "E1L1"}, "--force goes with --undump or --repair only"},
      {{"--dump", "a.map", "--force"}, "--force goes with --undump or --repair only"},
      {{"--repair"}, "--repair needs MAP and takes at most OUT besides"},
      {{"--repair", "a.map", "b.map", "c.map"}, "--repair needs MAP and takes at most OUT besides"},
      {{"--repair", "--check", "a.map"},
       "--repair goes with none of --check, --dump, --undump, --diff, --keys, --headless and "
       "--seed"},
      {{"--repair", "--dump", "a.map"},
       "--repair goes with none of --check, --dump, --undump, --diff, --keys, --headless and "
       "--seed"},
      {{"--check", "--keys", "k.txt", "a.map"}, "--check goes with neither --keys nor --headless"},
      {{"--check", "--headless", "a.map"}, "--check goes with neither --keys nor --headless"},
      {{"--check"}, "--check needs at least one MAP"},
      {{"a.map", "b.map"}, "only one MAP may be given"},
      {{"--headless"}, "--headless needs --keys FILE"},
      {{"--", "a.map", "b.map"}, "only one MAP may be given"},
      {{"--", "--", "a.map"}, "only one MAP may be given"},
  };
  for (const auto& c : cases) {
    const auto cl = parse_command_line(c.args);
    EXPECT_FALSE(cl) << c.error;
    // The message must match to the letter; EXPECT lets the remaining rows run after a mismatch.
    EXPECT_EQ(cl.reason(), c.error);
  }
}

}  // namespace
}  // namespace quarrix
