/*
 * Turns the program's arguments into a CommandLine and builds the usage and help texts.
 * parse_command_line walks the arguments once, looks each one up in k_options and lets the handler
 * of the matching row store its result; what is no option gathers in a list of maps. After the
 * walk options_agree judges the combination, and only then are the maps shared out among the
 * fields of the chosen mode. A failure travels up as a Result with its message, so nothing here
 * prints or exits.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "shell/key_help.h"

namespace quarrix {

// Every option and key here is in the manual in the same words (a test holds them
// together): change both.
std::string usage_lines() {
  return "Usage: quarrix [--keys FILE] [--headless] [--seed N] [--] [MAP]\n"
         "       quarrix --check MAP...\n"
         "       quarrix --repair [--force] MAP [OUT]\n"
         "       quarrix --dump MAP | --undump [--force] TEXT OUT | --diff A B\n"
         "       quarrix --tags MAP\n";
}

std::string usage_text() {
  // Adjacent literals join before + applies, so this is a sum of four parts, with a std::string
  // first so that + is defined. The browser's keys come from its key table through
  // browser_keys_help_text; only the options are kept by hand here.
  return usage_lines() +
         "Views, checks and edits Duke3D MAP files value by value.\n"
         "\n"
         "Options:\n"
         "  MAP               the map to open (\".MAP\" is added to a name without \".\");\n"
         "                    without it, or when nothing matches, a file dialog asks\n"
         "  --keys FILE       play the keys of FILE first, then read the keyboard\n"
         "  --headless        no terminal: play --keys FILE, print the final screen, exit\n"
         "  --seed N          start the random numbers of \"rnd\" from N\n"
         "  --check MAP...    check each map for broken links, loops and counts; print\n"
         "                    one line per problem and a summary; no terminal; exit 0\n"
         "                    when no map has errors, 1 when one has, 2 when one\n"
         "                    cannot be read\n"
         "  --repair MAP OUT  mend what the map's own geometry determines (wall links,\n"
         "                    point2, the sectors of sprites and of the start); print each\n"
         "                    value it sets and the problems left; write the mended map\n"
         "                    to OUT, or nothing when OUT is not given; exit 0 when no\n"
         "                    errors are left, 1 when some are, 2 when MAP cannot be\n"
         "                    read or OUT cannot be written\n"
         "  --dump MAP        write the map (version 7, 8 or 9) to standard output as\n"
         "                    text, one value per line\n"
         "  --undump TEXT OUT build the map OUT from such text (TEXT \"-\": standard\n"
         "                    input); an existing OUT is replaced only with --force\n"
         "  --force           with --undump or --repair: replace an OUT that exists\n"
         "  --diff A B        print the differences of two maps field by field; status\n"
         "                    0 when they are equal, 1 when they differ, 2 on an error\n"
         "  --tags MAP        print one line per tag value in use with the objects that\n"
         "                    hold it, then the lowest free hitag; exit 0, 1 when MAP\n"
         "                    cannot be read\n"
         "  --                end the options: what follows is a MAP even when it\n"
         "                    begins with \"-\"\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "Keys of the browser:\n" +
         browser_keys_help_text() +
         "\n"
         "The manual: man quarrix, or QUARRIX.TXT (installed in share/doc/quarrix).\n";
}

namespace {

// Takes the option at args[i], and any values after it (moving i to the last taken), or
// says why they are missing or wrong.
using TakeOption = Result<> (*)(CommandLine& cl,
                                const std::vector<std::string>& args,
                                std::size_t& i);

// The value after the option at args[i].
Result<std::string> value_of(const std::vector<std::string>& args, std::size_t& i) {
  // The next argument is the value whatever it looks like: "--keys --headless" names a file
  // "--headless". Only the end of the arguments makes a value missing.
  if (i + 1 >= args.size())
    return Failure{args[i] + " needs a value"};
  // Moving i onto the value keeps parse_command_line, whose loop adds one more, from reading it
  // again as an option or a MAP.
  return args[++i];
}

Result<> take_seed(CommandLine& cl, const std::vector<std::string>& args, std::size_t& i) {
  const Result<std::string> v = value_of(args, i);
  if (!v)
    return Failure{v.reason()};
  char* end = nullptr;
  const unsigned long n = std::strtoul(v->c_str(), &end, 10);
  // strtoul stops at the first character it cannot use, so "12x" leaves end at 'x' and fails. An
  // empty value leaves end on the terminator and would pass as 0, hence its own test.
  if (v->empty() || *end != '\0')
    return Failure{"--seed needs a whole number"};
  // seed is an optional, so a given 0 still counts as given in options_agree.
  cl.seed = static_cast<unsigned>(n);
  return {};
}

// --dump MAP, --undump TEXT OUT, --diff A B. The operands are taken as given, "-" and
// names beginning with "-" included; only --force may come between.
Result<> take_text_mode(CommandLine& cl, const std::vector<std::string>& args, std::size_t& i) {
  const std::string& a = args[i];
  // A second mode fails even when it repeats the first, as in "--dump A --dump B". So
  // text_operands is still empty when the loop below starts to count.
  if (cl.text_mode != TextMode::none)
    return Failure{"only one of --dump, --undump and --diff may be given"};
  // Only three rows of k_options lead here, so a name that is neither of the first two is --diff.
  // A fourth mode needs its own case.
  cl.text_mode = a == "--dump"     ? TextMode::dump
                 : a == "--undump" ? TextMode::undump
                                   : TextMode::diff;
  const std::size_t needed = cl.text_mode == TextMode::dump ? 1 : 2;
  std::size_t j = i + 1;
  // Local to this option: a "--" among the operands turns a following "--force" or "--" into an
  // operand, but does not end the options for parse_command_line.
  bool options_ended = false;
  // Stops as soon as the operands are complete, so a --force after OUT is left to its own row in
  // k_options. With --dump and --diff a "--force" met here is an operand.
  for (; j < args.size() && cl.text_operands.size() < needed; ++j) {
    if (args[j] == "--" && !options_ended)
      options_ended = true;
    else if (args[j] == "--force" && cl.text_mode == TextMode::undump && !options_ended)
      cl.force = true;
    else
      cl.text_operands.push_back(args[j]);
  }
  if (cl.text_operands.size() < needed)
    return Failure{a + (cl.text_mode == TextMode::dump     ? " needs MAP"
                        : cl.text_mode == TextMode::undump ? " needs TEXT and OUT"
                                                           : " needs two maps")};
  // j is one past the last argument taken, and the caller's loop adds one. For "--undump --force T
  // O" at i = 0, j ends at 4 and i becomes 3.
  i = j - 1;
  return {};
}

// The member is a template argument, so each flag gets a plain function of the TakeOption
// signature for k_options to point to. Repeating a flag changes nothing.
template <bool CommandLine::*flag>
Result<> take_flag(CommandLine& cl, const std::vector<std::string>&, std::size_t&) {
  cl.*flag = true;
  return {};
}

// An option with one value, kept in `member`.
template <auto member>
Result<> take_value(CommandLine& cl, const std::vector<std::string>& args, std::size_t& i) {
  Result<std::string> v = value_of(args, i);
  if (!v)
    return Failure{v.reason()};
  // A later use of the same option replaces the value. For the optional tags_map the assignment
  // also marks it as given, even when the value is empty.
  cl.*member = std::move(*v);
  return {};
}

// The name is matched in full, so "--seed=5" finds no row and is reported as unknown.
struct Option {
  std::string_view name;
  TakeOption take;
};

// The options. A new option is a row here, a member of CommandLine, a line of
// usage_text() and, where it excludes others, a line of `options_agree`.
constexpr Option k_options[] = {
    {"--help", take_flag<&CommandLine::help>},
    {"-h", take_flag<&CommandLine::help>},
    {"--version", take_flag<&CommandLine::version>},
    {"--headless", take_flag<&CommandLine::headless>},
    {"--check", take_flag<&CommandLine::check>},
    {"--repair", take_flag<&CommandLine::repair>},
    {"--force", take_flag<&CommandLine::force>},
    {"--dump", take_text_mode},
    {"--undump", take_text_mode},
    {"--diff", take_text_mode},
    {"--keys", take_value<&CommandLine::keys_file>},
    {"--seed", take_seed},
    {"--tags", take_value<&CommandLine::tags_map>},
};

// Whether the options given can go together, or why not.
Result<> options_agree(const CommandLine& cl, const std::vector<std::string>& maps) {
  if (cl.tags_map && (!maps.empty() || cl.check || cl.repair || cl.text_mode != TextMode::none ||
                      cl.headless || !cl.keys_file.empty() || cl.seed || cl.force))
    return Failure{"--tags MAP goes with no other MAP or option"};
  // Repair is left out here so that "--dump A --repair B" gets the message of the repair branch
  // below.
  if (cl.text_mode != TextMode::none && !cl.repair &&
      (!maps.empty() || cl.check || cl.headless || !cl.keys_file.empty() || cl.seed))
    return Failure{
        "--dump, --undump and --diff take no MAP, --check, --keys, --headless or --seed"};
  // Past this test force implies --undump or --repair, so the branches below need not look at it.
  if (cl.force && cl.text_mode != TextMode::undump && !cl.repair)
    return Failure{"--force goes with --undump or --repair only"};
  // --help and --version lift the demand for a MAP, so "--check --help" passes without one;
  // options that exclude each other still fail.
  const bool asks_only = cl.help || cl.version;
  // Comes before the check branch, so --repair with --check is refused here. Its early return also
  // skips the limit of one MAP at the end, since a second name is OUT.
  if (cl.repair) {
    if (cl.check || cl.text_mode != TextMode::none || !cl.keys_file.empty() || cl.headless ||
        cl.seed)
      return Failure{
          "--repair goes with none of --check, --dump, --undump, --diff, --keys, --headless "
          "and --seed"};
    if ((maps.empty() && !asks_only) || maps.size() > 2)
      return Failure{"--repair needs MAP and takes at most OUT besides"};
    return {};
  }
  if (cl.check) {
    if (!cl.keys_file.empty() || cl.headless)
      return Failure{"--check goes with neither --keys nor --headless"};
    if (maps.empty() && !asks_only)
      return Failure{"--check needs at least one MAP"};
    return {};
  }
  if (maps.size() > 1)
    return Failure{"only one MAP may be given"};
  if (cl.headless && cl.keys_file.empty() && !asks_only)
    return Failure{"--headless needs --keys FILE"};
  return {};
}

}  // namespace

// The combination is judged after the walk, so the order of the options does not matter: "--force
// --repair M" equals "--repair --force M". The first failure ends the parse and drops the
// half-filled CommandLine.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> maps;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Tested before anything else, so a second "--" is a MAP.
    if (options_ended) {
      maps.push_back(a);
      continue;
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    const auto option = std::find_if(std::begin(k_options), std::end(k_options),
                                     [&a](const Option& o) { return o.name == a; });
    if (option != std::end(k_options)) {
      if (const Result<> taken = option->take(cl, args, i); !taken)
        return Failure{taken.reason()};
    } else if (a.size() > 1 && a[0] == '-') {
      return Failure{"unknown option " + a};
    } else {
      // A lone "-" lands here too, as the test above asks for more than one character.
      maps.push_back(a);
    }
  }
  if (const Result<> agreed = options_agree(cl, maps); !agreed)
    return Failure{agreed.reason()};
  // options_agree has limited the list: any number with --check, at most two with --repair, at
  // most one otherwise. A single map with --repair falls to the last branch and leaves repair_out
  // empty.
  if (cl.check)
    cl.check_maps = std::move(maps);
  else if (cl.repair && maps.size() == 2)
    cl.map = maps[0], cl.repair_out = maps[1];
  else if (!maps.empty())
    cl.map = maps.front();
  return cl;
}

}  // namespace quarrix
