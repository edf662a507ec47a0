#include "shell/command_line.h"

#include <cstdlib>

namespace quarrix {

// Every option and key here is in the manual in the same words (a test holds them
// together): change both.
std::string usage_text() {
  return "Usage: quarrix [--keys FILE] [--headless] [--seed N] [MAP]\n"
         "       quarrix --check MAP...\n"
         "       quarrix --dump MAP | --undump [--force] TEXT OUT | --diff A B\n"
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
         "  --dump MAP        write the map (version 7, 8 or 9) to standard output as\n"
         "                    text, one value per line\n"
         "  --undump TEXT OUT build the map OUT from such text (TEXT \"-\": standard\n"
         "                    input); an existing OUT is replaced only with --force\n"
         "  --force           with --undump: replace an OUT that exists\n"
         "  --diff A B        print the differences of two maps field by field; status\n"
         "                    0 when they are equal, 1 when they differ, 2 on an error\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "Keys of the browser:\n"
         "  + PgUp            next object\n"
         "  - PgDn            previous object\n"
         "  Alt+1 Alt+2 Alt+3 show sectors, walls, sprites\n"
         "  arrows            the first shows the field selection, then they move it\n"
         "  Enter             edit the selected field\n"
         "  J                 jump to an object by number\n"
         "  G                 go where the selected field leads, or to the object's\n"
         "                    parent (a wall's or sprite's sector, a sector's first wall)\n"
         "  Backspace         go back along the trail of G jumps\n"
         "  U u               undo the latest change (one edit, or a whole search run)\n"
         "  Ctrl+R            redo the change undone last\n"
         "  F1                help\n"
         "  F2                the keys of the current screen on the bottom row\n"
         "  F3                save the map under a name you confirm\n"
         "  F4                the problems of the open map, as --check finds them\n"
         "  F5                search, or search and replace\n"
         "  F6                the plan view: the map from above\n"
         "  Esc               leave the map (asks to save changes) and choose another\n"
         "  Q                 quit (asks to save changes)\n"
         "\n"
         "The manual: man quarrix, or QUARRIX.TXT (installed in share/doc/quarrix).\n";
}

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args,
                                              std::string& error) {
  CommandLine cl;
  std::vector<std::string> maps;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--check") {
      cl.check = true;
    } else if (a == "--force") {
      cl.force = true;
    } else if (a == "--dump" || a == "--undump" || a == "--diff") {
      const std::size_t needed = a == "--dump" ? 1 : 2;
      if (cl.text_mode != TextMode::none) {
        error = "only one of --dump, --undump and --diff may be given";
        return std::nullopt;
      }
      cl.text_mode = a == "--dump"     ? TextMode::dump
                     : a == "--undump" ? TextMode::undump
                                       : TextMode::diff;
      // Taken as given, "-" and names beginning with "-" included; only --force may
      // come between.
      std::size_t j = i + 1;
      for (; j < args.size() && cl.text_operands.size() < needed; ++j) {
        if (args[j] == "--force" && a == "--undump")
          cl.force = true;
        else
          cl.text_operands.push_back(args[j]);
      }
      if (cl.text_operands.size() < needed) {
        error = a + (a == "--dump"     ? " needs MAP"
                     : a == "--undump" ? " needs TEXT and OUT"
                                       : " needs two maps");
        return std::nullopt;
      }
      i = j - 1;
    } else if (a == "--keys" || a == "--seed") {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      if (a == "--keys") {
        cl.keys_file = v;
      } else {
        char* end = nullptr;
        const unsigned long n = std::strtoul(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0') {
          error = "--seed needs a whole number";
          return std::nullopt;
        }
        cl.seed = static_cast<unsigned>(n);
      }
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      maps.push_back(a);
    }
  }
  if (cl.text_mode != TextMode::none &&
      (!maps.empty() || cl.check || cl.headless || !cl.keys_file.empty() || cl.seed)) {
    error = "--dump, --undump and --diff take no MAP, --check, --keys, --headless or --seed";
    return std::nullopt;
  }
  if (cl.force && cl.text_mode != TextMode::undump) {
    error = "--force goes with --undump only";
    return std::nullopt;
  }
  if (cl.check) {
    if (!cl.keys_file.empty() || cl.headless) {
      error = "--check goes with neither --keys nor --headless";
      return std::nullopt;
    }
    if (maps.empty() && !cl.help && !cl.version) {
      error = "--check needs at least one MAP";
      return std::nullopt;
    }
    cl.check_maps = std::move(maps);
    return cl;
  }
  if (maps.size() > 1) {
    error = "only one MAP may be given";
    return std::nullopt;
  }
  if (!maps.empty())
    cl.map = maps.front();
  if (cl.headless && cl.keys_file.empty() && !cl.help && !cl.version) {
    error = "--headless needs --keys FILE";
    return std::nullopt;
  }
  return cl;
}

}  // namespace quarrix
