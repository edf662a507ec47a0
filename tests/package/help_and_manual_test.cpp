// `quarrix --help` and the manual say the same of every option and browser key, and
// both say of each key what its row says (console/key_table.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "shell/command_line.h"
#include "shell/key_help.h"

namespace quarrix {
namespace {

struct Entry {
  std::string name;         // "--keys FILE", "+ PgUp"
  std::string description;  // continuation lines joined by single blanks
};

// Runs of blanks and line ends as one blank.
std::string squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (out.empty() || out.back() == ' '))
      continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// The entries of one section of the help text: "  NAME   description" lines, each
// continued by lines indented to the description's column, up to a blank line.
std::vector<Entry> help_section(const std::string& help, const std::string& heading) {
  std::vector<Entry> entries;
  const auto start = help.find(heading + "\n");
  if (start == std::string::npos)
    return entries;
  std::istringstream lines(help.substr(start + heading.size() + 1));
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    if (line.rfind("                    ", 0) == 0 && !entries.empty()) {
      entries.back().description += ' ';  // apart: GCC 12 -O3 sees " " + text as an overlap
      entries.back().description += squeeze(line.substr(20));
      continue;
    }
    entries.push_back({squeeze(line.substr(2, 17)), squeeze(line.substr(20))});
    if (!entries.back().name.empty() && entries.back().name.back() == ' ')
      entries.back().name.pop_back();
  }
  return entries;
}

std::string manual_text() {
  std::ifstream in(std::string(QUARRIX_BINARY_DIR) + "/QUARRIX.TXT");
  std::stringstream s;
  s << in.rdbuf();
  return squeeze(s.str());
}

TEST(HelpText, FitsEightyColumnsAndEndsWithWhereTheManualIs) {
  const std::string help = usage_text();
  std::istringstream lines(help);
  std::string last;
  for (std::string line; std::getline(lines, line); last = line)
    EXPECT_LE(line.size(), 80u) << line;
  EXPECT_NE(last.find("man quarrix"), std::string::npos) << last;
  EXPECT_NE(last.find("QUARRIX.TXT"), std::string::npos) << last;
}

TEST(HelpText, EveryOptionAndKeyIsInTheManualInTheSameWords) {
  const std::string help = usage_text();
  const std::string manual = manual_text();
  ASSERT_FALSE(manual.empty()) << "the build makes QUARRIX.TXT";
  for (const char* heading : {"Options:", "Keys of the browser:"}) {
    const std::vector<Entry> entries = help_section(help, heading);
    EXPECT_GT(entries.size(), 5u) << heading;
    for (const Entry& e : entries)
      EXPECT_NE(manual.find(e.name + " " + e.description), std::string::npos)
          << "--help says \"" << e.name << "  " << e.description
          << "\"; the manual (docs/manual/quarrix.man) must say the same words";
  }
}

// The tags of a list in the manual's plain text, between two lines that start with
// `from` and `to`: the lines indented by seven columns, up to two blanks.
std::vector<std::string> manual_tags(const std::string& from, const std::string& to) {
  std::ifstream in(std::string(QUARRIX_BINARY_DIR) + "/QUARRIX.TXT");
  std::vector<std::string> tags;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    const std::string trimmed = squeeze(line);
    if (trimmed.rfind(from, 0) == 0 || trimmed.rfind(" " + from, 0) == 0) {
      inside = true;
      continue;
    }
    if (inside && (trimmed.rfind(to, 0) == 0 || trimmed.rfind(" " + to, 0) == 0))
      break;
    if (inside && line.size() > 7 && line.rfind("       ", 0) == 0 && line[7] != ' ')
      tags.push_back(line.substr(7, line.find("  ", 7) - 7));
  }
  return tags;
}

// The other way round: every option and key the manual lists is in --help.
TEST(HelpText, ListsEveryOptionAndKeyOfTheManual) {
  const std::string help = usage_text();
  const struct {
    const char* heading;
    const char* from;
    const char* to;
  } lists[] = {
      {"Options:", "OPTIONS", "THE BROWSER"},
      {"Keys of the browser:", "Keys of the browser", "At the version message"},
  };
  for (const auto& list : lists) {
    std::vector<std::string> names;
    for (const Entry& e : help_section(help, list.heading))
      names.push_back(e.name);
    const std::vector<std::string> tags = manual_tags(list.from, list.to);
    EXPECT_GT(tags.size(), 5u) << list.from;
    for (const std::string& tag : tags) {
      if (tag.rfind("Each option", 0) == 0)
        continue;  // the list's own introduction
      EXPECT_NE(std::find(names.begin(), names.end(), tag), names.end())
          << "the manual lists \"" << tag << "\" under " << list.from << "; --help does not";
    }
  }
}

// Every screen's every key has a description of one line, and its name in the lists is
// a key name of the key scripts for the key itself.
TEST(KeyRows, EveryKeyOfEveryScreenHasADescriptionAndAName) {
  for (const ScreenKeys& s : every_screens_keys()) {
    EXPECT_FALSE(s.lines.empty()) << s.screen;
    for (const KeyLine& line : s.lines) {
      const std::string names = text_key_names(line);
      EXPECT_FALSE(line.description.empty()) << s.screen << ": " << names;
      EXPECT_EQ(line.description.find('\n'), std::string_view::npos) << line.description;
      EXPECT_LE(line.description.size(), 200u) << line.description;  // a sentence, not a page
      for (const KeyMatch& k : line.keys) {
        if (k.is_digits())
          continue;
        const std::optional<Key> named = key_from_name(key_text_name(k));
        ASSERT_TRUE(named.has_value()) << s.screen << ": " << key_text_name(k);
        EXPECT_TRUE(k.matches(*named)) << s.screen << ": " << key_text_name(k);
      }
    }
  }
}

// --help lists the browser's rows, a line per description, in the rows' order.
TEST(KeyRows, HelpListsTheBrowsersKeysInTheirRowsWords) {
  const std::vector<Entry> entries = help_section(usage_text(), "Keys of the browser:");
  std::vector<KeyLine> lines;
  for (const ScreenKeys& s : every_screens_keys())
    if (s.screen == "Browser")
      lines = s.lines;
  ASSERT_EQ(entries.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(entries[i].name, text_key_names(lines[i]));
    EXPECT_EQ(entries[i].description, std::string(lines[i].description));
  }
}

// The manual holds every key of --help and of F1's "More keys" page in its row's words.
TEST(KeyRows, TheManualDescribesEveryListedKeyInItsRowsWords) {
  const std::string manual = manual_text();
  ASSERT_FALSE(manual.empty()) << "the build makes QUARRIX.TXT";
  for (const ScreenKeys& s : every_screens_keys())
    for (const KeyLine& line : s.lines) {
      if (s.screen != "Browser" && line.origin != KeyOrigin::added)
        continue;
      std::string text(line.description);
      if (const auto p = text.find('%'); p != std::string::npos)
        text.replace(p, 1, "object");
      const std::string said = text_key_names(line) + " " + text;
      EXPECT_NE(manual.find(said), std::string::npos)
          << s.screen << ": the manual (docs/manual/quarrix.man) must say \"" << said << "\"";
    }
}

// F1's "More keys" page lists each key that came later, each once, and nothing else.
TEST(KeyRows, MoreKeysListsEveryKeyThatCameLater) {
  std::vector<std::string> listed;
  std::string screen;
  for (const auto& page : more_keys_pages())
    for (const MoreKeysRow& r : page) {
      EXPECT_LE(r.text.size(), 59u) << r.text;
      if (!r.heading.empty())
        screen = r.heading;
      else if (!r.names.empty())
        listed.push_back(screen + ": " + r.names);
    }
  std::vector<std::string> added;
  for (const ScreenKeys& s : every_screens_keys())
    for (const KeyLine& line : s.lines)
      if (line.origin == KeyOrigin::added)
        added.push_back(std::string(s.screen) + ": " + screen_key_names(line));
  EXPECT_EQ(listed, added);
}

}  // namespace
}  // namespace quarrix
