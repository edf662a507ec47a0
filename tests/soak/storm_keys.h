/*
 * Turns a screen's text into one of a fixed set of screen kinds, and that kind into a weighted
 * random choice of key scripts that feed the program under test. A waiting read_key call
 * classifies the attached console when its queue is empty, draws a script, logs it, queues its
 * keys and hands them out one by one. A read that does not wait goes round the queue and now and
 * then yields a key of its own. attach must come before the first waiting read, since the
 * classifier works on the console and state given there. The random generator and the counts
 * belong to the caller and are shared by reference, so the order of draws is part of what a seed
 * reproduces.
 */
#pragma once

// The key source of the soak: a console backend that, whenever the program waits for a
// key, looks at the screen, tells which screen it is, and draws the next key at random
// from weights that suit that screen, so that every screen is reached and left often.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/key_script.h"
#include "console/text_console.h"
#include "state/program_state.h"

namespace quarrix {

// The values index the name table, the weight table and the arrival counts, so a new screen needs
// an entry in the first two at the matching place. count must stay last: it sizes the arrays, and
// it also stands for "no screen yet" in StormBackend::last_.
enum class Screen {
  browser,
  no_objects,
  value_decimal,
  value_binary,
  search_hit,
  jump,
  help,
  save_dialog,
  save_question,
  form,
  form_number,
  form_text,
  form_bits,
  form_element_list,
  form_object_list,
  search_report,
  file_dialog,
  open_failure,
  fatal,
  other,
  count
};

// The names follow the order of Screen exactly. Screen::count has no name here and would index
// past the end.
inline const char* screen_name(Screen s) {
  static const char* const names[] = {"browser",
                                      "no objects",
                                      "value editor decimal",
                                      "value editor binary",
                                      "search hit",
                                      "jump",
                                      "help",
                                      "save dialog",
                                      "save question",
                                      "search form",
                                      "form number editor",
                                      "form text editor",
                                      "form bit editor",
                                      "form element list",
                                      "form object list",
                                      "search report",
                                      "file dialog",
                                      "open failure",
                                      "fatal error",
                                      "other"};
  return names[static_cast<int>(s)];
}

inline bool has(const std::string& row, const char* text) {
  return row.find(text) != std::string::npos;
}

// The screen as the user sees it: the top-most box or prompt decides.
inline Screen classify(const TextConsole& con, const ProgramState& ps) {
  // Tested before anything else and on all 25 rows, so this text wins over whatever is left on the
  // rest of the screen. The match starts at the second letter, so it does not depend on the case
  // of the first.
  for (int r = 1; r <= 25; ++r)
    if (has(con.row_text(r), "xecution terminated"))
      return Screen::fatal;
  // The tests from here on look at fixed rows, so moving a box or rewording its title in the
  // program makes its screen fall through to a later test or to other. Boxes and prompts come
  // before the browser, whose own text may still show around them.
  const std::string r13 = con.row_text(13);
  if (has(r13, "Save Current File ?"))
    return Screen::save_question;
  if (has(r13, "Save MAP file as :"))
    return Screen::save_dialog;
  if (has(con.row_text(6), "Function Keys:"))
    return Screen::help;
  if (has(con.row_text(4), "Open File   :"))
    return Screen::file_dialog;
  const std::string r12 = con.row_text(12);
  if (has(r12, "Cannot open this file as a MAP") || has(r12, "wrong MAP version"))
    return Screen::open_failure;
  if (has(con.row_text(20), "RESULTS:"))
    return Screen::search_report;
  // Within the search form, an open editor or list is told by marks inside the box, and the plain
  // form is what remains when none is found. The scan goes row by row from the left, and the first
  // '_' or '^' met settles the answer.
  if (has(con.row_text(5), " SEARCH:")) {
    // Inside the form's box (columns 13 to 67): the marks of an editor at work.
    for (int r = 6; r <= 22; ++r)
      for (int c = 14; c <= 66; ++c) {
        const std::uint8_t ch = con.cell_char(r, c);
        // The row tells the two '_' editors apart: a mark on row 15 or 21 means text, on another
        // row a number. A '_' at row 15, column 30 gives form_text, one at row 9 gives
        // form_number.
        if (ch == '_')
          return r == 15 || r == 21 ? Screen::form_text : Screen::form_number;
        if (ch == '^')
          return Screen::form_bits;
      }
    // No editor mark was found, so a list may be open. Each list is known by its pointer or
    // bracket on one row, and the word "selected" on that row rules the list out.
    const std::string r11 = con.row_text(11);
    if (has(r11, "> ") && !has(r11, "selected"))
      return Screen::form_element_list;
    const std::string r14 = con.row_text(14);
    if (has(r14, ")") && !has(r14, "selected"))
      return Screen::form_object_list;
    return Screen::form;
  }
  // The same "Present Value =" line serves three screens. The edit context in the program state
  // separates a search hit from the plain value editor, because the text on this row does not.
  if (has(con.row_text(19), "Present Value =")) {
    if (ps.edit_context == EditContext::search)
      return Screen::search_hit;
    // A '^' on row 21 in columns 44 to 60 marks the binary editor; without one the value is being
    // edited in decimal.
    for (int c = 44; c <= 60; ++c)
      if (con.cell_char(21, c) == '^')
        return Screen::value_binary;
    return Screen::value_decimal;
  }
  if (has(con.row_text(19), "   Jump to "))
    return Screen::jump;
  if (has(con.row_text(22), " * There are no "))
    return Screen::no_objects;
  if (has(con.row_text(9), " Number "))
    return Screen::browser;
  // The message about the missing objects is gone after a key; the state stays.
  if (has(con.row_text(4), "Basic MAP information") && ps.object_count(ps.current_type) == 0)
    return Screen::no_objects;
  // Nothing matched. StormBackend can dump such screens to the log, which shows what text a new
  // test here could look for.
  return Screen::other;
}

// The script is a bare pointer that is not copied, so it must outlive the table; string literals
// do. Keys of one script are played in a row without looking at the screen in between.
struct Choice {
  const char* script;  // key script text of one key or of a few typed characters
  int weight;
};

using Choices = std::vector<Choice>;

// Few q's everywhere: a run lasts some hundreds of keys before it quits.
inline const Choices& choices_for(Screen s) {
  // Defined before the table because the table's initializer reads it. The weights add up to 16,
  // which with_digits multiplies.
  static const Choices digits = {{"\"0\"", 3}, {"\"1\"", 4}, {"\"2\"", 3},
                                 {"\"5\"", 2}, {"\"7\"", 2}, {"\"9\"", 2}};
  // Built once, on the first call, and then shared. Each screen must get a non-empty list with a
  // positive total weight: pick takes a remainder by that total, and an empty list would make it
  // zero.
  static const std::array<Choices, static_cast<std::size_t>(Screen::count)> table = [] {
    std::array<Choices, static_cast<std::size_t>(Screen::count)> t;
    // Takes the list by value and appends the digits with scaled weights. With times = 3, "1"
    // enters with weight 12 and the six digits together with 48.
    auto with_digits = [](Choices c, int times) {
      for (const Choice& d : digits)
        c.push_back({d.script, d.weight * times});
      return c;
    };
    auto at = [&t](Screen screen) -> Choices& { return t[static_cast<std::size_t>(screen)]; };
    at(Screen::browser) = with_digits(
        {{"Up", 16},   {"Down", 16}, {"Left", 12}, {"Right", 12}, {"Enter", 26}, {"Esc", 3},
         {"Tab", 3},   {"Space", 3}, {"PgUp", 6},  {"PgDn", 6},   {"\"+\"", 6},  {"\"-\"", 6},
         {"F1", 5},    {"F2", 4},    {"F3", 4},    {"F4", 1},     {"F5", 12},    {"Alt+1", 6},
         {"Alt+2", 6}, {"Alt+3", 6}, {"\"j\"", 8}, {"\"J\"", 2},  {"\"P\"", 1},  {"\"y\"", 1},
         {"\"q\"", 1}, {"Home", 1},  {"End", 1},   {"Alt+O", 1}},
        1);
    at(Screen::no_objects) = {{"Alt+1", 8}, {"Alt+2", 8}, {"Alt+3", 8}, {"Esc", 3},
                              {"Enter", 2}, {"Down", 2},  {"F1", 2},    {"F2", 1},
                              {"F3", 2},    {"F5", 2},    {"\"j\"", 1}, {"\"q\"", 1}};
    // The other keys here weigh 62 and the tripled digits 48, so a digit comes in 48 of 110 draws
    // and numbers of several digits get typed before Enter, Tab or Esc ends them.
    at(Screen::value_decimal) = with_digits({{"\"-\"", 6},
                                             {"Enter", 14},
                                             {"Esc", 6},
                                             {"Tab", 8},
                                             {"Backspace", 4},
                                             {"Del", 2},
                                             {"Left", 4},
                                             {"Up", 2},
                                             {"Down", 2},
                                             {"Right", 2},
                                             {"F1", 2},
                                             {"F2", 1},
                                             {"F3", 3},
                                             {"F5", 3},
                                             {"\"p\"", 1},
                                             {"Space", 1},
                                             {"\"q\"", 1}},
                                            3);
    at(Screen::value_binary) = {{"\"0\"", 8}, {"\"1\"", 8}, {"Space", 8},     {"Left", 6},
                                {"Right", 6}, {"Tab", 4},   {"Enter", 8},     {"Esc", 4},
                                {"\"-\"", 2}, {"Del", 1},   {"Backspace", 2}, {"F1", 2},
                                {"F2", 1},    {"F3", 2},    {"\"q\"", 1}};
    at(Screen::search_hit) = with_digits({{"Enter", 12},
                                          {"Space", 8},
                                          {"Esc", 3},
                                          {"\"-\"", 2},
                                          {"Tab", 2},
                                          {"\"p\"", 2},
                                          {"\"P\"", 2},
                                          {"Backspace", 1},
                                          {"F1", 1},
                                          {"F5", 1},
                                          {"\"q\"", 1}},
                                         1);
    // Doubled digits weigh 32 against 27 for the rest, so slightly more than half of the draws
    // extend the number.
    at(Screen::jump) = with_digits({{"Enter", 12},
                                    {"Esc", 4},
                                    {"Backspace", 3},
                                    {"Del", 1},
                                    {"Left", 2},
                                    {"\"-\"", 1},
                                    {"F1", 1},
                                    {"F2", 1},
                                    {"F3", 1},
                                    {"\"q\"", 1}},
                                   2);
    at(Screen::help) = {{"Esc", 4}, {"Enter", 4}, {"Space", 3},
                        {"F1", 1},  {"Down", 1},  {"\"x\"", 1}};
    // Names of new maps come from a small alphabet; the storm's directory is its whole
    // file tree, so every name lands inside it.
    at(Screen::save_dialog) = {
        {"Enter", 14}, {"Esc", 8},       {"\"A\"", 3}, {"\"1\"", 3}, {"\"X\"", 2}, {"\".\"", 1},
        {"\"/\"", 1},  {"Backspace", 4}, {"Del", 1},   {"Left", 2},  {"Right", 1}, {"Home", 1},
        {"End", 1},    {"Ins", 1},       {"F2", 1},    {"Space", 1}, {"\"q\"", 1}};
    at(Screen::save_question) = {{"\"y\"", 8}, {"\"n\"", 8}, {"\"Y\"", 2}, {"\"N\"", 2},
                                 {"Esc", 2},   {"Enter", 2}, {"\"x\"", 1}};
    // A few runs of keys straight to the items that open the lists and editors.
    at(Screen::form) = {{"Up Up Up Up Space", 3},
                        {"Down Down Down Down Down Down Space", 3},
                        {"Up Up Up Space", 2},
                        {"Down Down Down Down Space", 2},
                        {"Down", 12},
                        {"Up", 12},
                        {"Tab", 6},
                        {"Space", 10},
                        {"Enter", 10},
                        {"Right", 6},
                        {"Esc", 4},
                        {"F5", 8},
                        {"F2", 1},
                        {"F1", 1},
                        {"Left", 1},
                        {"\"q\"", 1}};
    // Reached for a '_' outside rows 15 and 21, so the digits are tripled here as in the decimal
    // value editor.
    at(Screen::form_number) = with_digits({{"\"-\"", 3},
                                           {"Enter", 10},
                                           {"Esc", 3},
                                           {"Space", 2},
                                           {"Tab", 2},
                                           {"Backspace", 3},
                                           {"Del", 1},
                                           {"Left", 2},
                                           {"Right", 1},
                                           {"F2", 1},
                                           {"\"q\"", 1}},
                                          3);
    // Whole words are typed as one choice, since single random letters would seldom form a name.
    // "select#" queues seven keys, and each of them counts towards the budget. The pieces are
    // joined at random, so malformed expressions turn up as well as valid ones.
    at(Screen::form_text) = {
        {"\"1\"", 3},        {"\"2\"", 2},       {"\"+\"", 2},       {"\"-\"", 2},
        {"\"*\"", 2},        {"\"/\"", 2},       {"\"(\"", 2},       {"\")\"", 2},
        {"\"^\"", 1},        {"\".\"", 1},       {"\"select#\"", 2}, {"\"object#\"", 2},
        {"\"found#\"", 1},   {"\"tfound#\"", 1}, {"\"rnd\"", 1},     {"\"pi\"", 1},
        {"\"sin(\"", 1},     {"\"mod\"", 1},     {"\"elem(2)\"", 1}, {"\"elemx\"", 1},
        {"\"walls(1)\"", 1}, {"\"bitmask\"", 1}, {"\"fact\"", 1},    {"\"log\"", 1},
        {"\"&b101\"", 1},    {"\"and\"", 1},     {"Enter", 12},      {"Esc", 3},
        {"Backspace", 3},    {"Left", 1},        {"Right", 1},       {"Home", 1},
        {"End", 1},          {"Del", 1},         {"Ins", 1},         {"Space", 1},
        {"F2", 1},           {"\"q\"", 1}};
    at(Screen::form_bits) = {{"\"0\"", 5}, {"\"1\"", 5}, {"Space", 5}, {"Left", 4},
                             {"Right", 4}, {"Enter", 6}, {"Esc", 3},   {"Backspace", 1},
                             {"Del", 1},   {"Home", 1},  {"End", 1},   {"F2", 1},
                             {"\"q\"", 1}};
    at(Screen::form_element_list) = with_digits({{"Up", 6},
                                                 {"Down", 8},
                                                 {"Space", 6},
                                                 {"Enter", 6},
                                                 {"Esc", 3},
                                                 {"PgUp", 2},
                                                 {"PgDn", 2},
                                                 {"Home", 1},
                                                 {"End", 1},
                                                 {"Left", 1},
                                                 {"Right", 1},
                                                 {"F2", 1},
                                                 {"\"q\"", 1}},
                                                1);
    at(Screen::form_object_list) = with_digits({{"Enter", 8},
                                                {"Space", 3},
                                                {"Esc", 3},
                                                {"Up", 3},
                                                {"Down", 3},
                                                {"Del", 2},
                                                {"Backspace", 2},
                                                {"\"-\"", 2},
                                                {"\"+\"", 1},
                                                {"PgUp", 1},
                                                {"PgDn", 1},
                                                {"Ins", 1},
                                                {"F2", 1},
                                                {"\"q\"", 1}},
                                               2);
    at(Screen::search_report) = {{"Enter", 4}, {"Esc", 3}, {"Space", 3}, {"Down", 1}, {"\"q\"", 1}};
    at(Screen::file_dialog) = {{"Tab", 8},       {"Up", 8},    {"Down", 10}, {"Enter", 16},
                               {"Esc", 2},       {"Space", 2}, {"Left", 2},  {"Right", 2},
                               {"Home", 1},      {"End", 1},   {"PgUp", 1},  {"PgDn", 1},
                               {"\"*\"", 1},     {"\".\"", 1}, {"\"m\"", 1}, {"\"S\"", 1},
                               {"Backspace", 2}, {"Del", 1},   {"F2", 1},    {"\"q\"", 1}};
    at(Screen::open_failure) = {{"Alt+O", 3}, {"Enter", 3}, {"Esc", 2}, {"\"q\"", 1}};
    at(Screen::fatal) = {{"Enter", 3}, {"Esc", 1}, {"\"q\"", 1}};
    // A general mix for screens that classify does not know, with Enter and Esc heaviest among the
    // named keys so that the storm can move on.
    at(Screen::other) = with_digits({{"Enter", 4},
                                     {"Esc", 4},
                                     {"Space", 2},
                                     {"Tab", 2},
                                     {"Up", 2},
                                     {"Down", 2},
                                     {"F1", 1},
                                     {"F5", 1},
                                     {"\"q\"", 1}},
                                    1);
    return t;
  }();
  return table[static_cast<std::size_t>(s)];
}

// What a storm saw: the keys handed over, and how often each screen was entered.
struct StormCounts {
  // Counts each key handed over, including those typed ahead, which typed_ahead counts once more
  // on its own. StormBackend compares this total with its budget, so counts passed on to a second
  // backend carry the used part of the budget with them.
  long keys = 0;
  long typed_ahead = 0;
  // One slot for each screen, raised only when the screen differs from the one at the previous
  // draw: browser, browser, help, browser gives browser 2 and help 1.
  std::array<long, static_cast<std::size_t>(Screen::count)> arrivals{};
};

// Holds references to the generator and the counts and plain pointers to the console and state, so
// all four must outlive its use. The log descriptor is written to but not closed here.
class StormBackend : public ConsoleBackend {
 public:
  // `log_fd` receives the key script of what was played, `budget` keys in all.
  StormBackend(std::mt19937& random,
               StormCounts& counts,
               long budget,
               int log_fd,
               unsigned silence_seconds)
      : random_(random),
        counts_(counts),
        budget_(budget),
        log_fd_(log_fd),
        silence_seconds_(silence_seconds) {}

  // Must run before the first waiting read, which dereferences both pointers. Resetting last_
  // makes the next classified screen count as an arrival even if it is the same kind as before.
  // Keys still queued are kept.
  void attach(const TextConsole& con, const ProgramState& ps) {
    con_ = &con;
    ps_ = &ps;
    last_ = Screen::count;
  }

  // Drawing does nothing because the screen is read from the attached console, and pauses return
  // at once so that the storm runs at full speed.
  void present(const ScreenGrid&, int, int) override {}
  void pause_seconds(int) override {}

  // A timeout of zero or more is a read that may come back empty and is left to typed_ahead; a
  // negative one waits and must yield a key or throw.
  std::optional<Key> read_key(int timeout_ms) override {
    if (timeout_ms >= 0)
      return typed_ahead();
    // The screen is looked at only when the queue is empty, so a script of several keys runs to
    // its end even if its first key changes the screen, and screens passed on the way are not
    // counted.
    if (pending_.empty()) {
      // Checked only between scripts, so a run can exceed the budget by the rest of its last
      // script. With a budget of 100 and 99 keys used, a five-key script still plays out and ends
      // at 104. The exception is how the storm stops the program's key loop.
      if (counts_.keys >= budget_)
        throw ScriptExhausted{};
      const Screen s = classify(*con_, *ps_);
      if (s != last_)
        ++counts_.arrivals[static_cast<std::size_t>(s)];
      last_ = s;
      // The variable only has to exist; its value is not read. The dump is repeated for each draw
      // made on an unknown screen.
      if (s == Screen::other && std::getenv("QUARRIX_SOAK_SHOW"))
        log(("#SCREEN\n" + con_->dump_text()).c_str());
      // One draw in 25 ignores the weights.
      if (random_() % 25 == 0) {
        // Now and then any key at all: every code, ordinary or extended.
        const bool extended = random_() % 2 == 0;
        // The remainder starts at 0 and the 1 shifts it, giving codes 1 to 140 for extended keys
        // and 1 to 255 for ordinary ones; code 0 is not produced.
        const Key wild{static_cast<int>(1 + random_() % (extended ? 140 : 255)), extended};
        log(("# any key: " + std::to_string(wild.code) + (extended ? " extended" : "")).c_str());
        pending_.push_back(wild);
      } else {
        const char* script = pick(choices_for(s));
        // Logged before its keys are handed over, so if the program dies on one of them, the
        // script that caused it is already in the log.
        log(script);
        for (const ScriptKey& k : parse_key_script(script))
          pending_.push_back(k.key);
      }
    }
    // Each waiting read that yields a key sets the alarm anew, so the limit is on the time from
    // one such key to the next, not on the whole run. When it expires, SIGALRM by default ends the
    // process.
    ++counts_.keys;
    // The program must ask for its next key within this time; else it hangs.
    ::alarm(silence_seconds_);
    const Key k = pending_.front();
    pending_.pop_front();
    // The name is taken before the key is returned, while the editor still holds the text that
    // Enter is about to confirm. last_ is the screen seen when this key was drawn.
    if (last_ == Screen::save_dialog && k.is(key::enter))
      save_names_.push_back(absolute_name(ps_->editor.edit_text));
    return k;
  }

  // Every name Enter was pressed on in the save dialog, made absolute.
  const std::vector<std::string>& save_names() const { return save_names_; }

 private:
  // A read that does not wait sometimes finds a key typed ahead (P or Esc during a run).
  std::optional<Key> typed_ahead() {
    // The budget is tested first, so a spent budget gives "no key" without drawing a number; it
    // does not throw here. Otherwise each poll uses up one random number, and one in 64 finds a
    // key. The number of polls thus affects all later draws of the same seed.
    if (counts_.keys >= budget_ || random_() % 64 != 0)
      return std::nullopt;
    static const Choices ahead = {{"Esc", 2}, {"\"P\"", 2}, {"Space", 1}, {"Enter", 1}};
    const char* script = pick(ahead);
    // The leading "!" tells keys typed ahead from the scripts of waiting reads in the log.
    std::string line = std::string("!") + script;
    log(line.c_str());
    ++counts_.keys;
    ++counts_.typed_ahead;
    // Only the first key of the script is used, so the choices above must be single keys. It is
    // returned directly and overtakes any keys still queued.
    return parse_key_script(script).front().key;
  }

  // Strips blanks at both ends, puts the current directory before a relative name and resolves "."
  // and ".." by text alone, without touching the disk. In /tmp/s, " ./A1 " becomes "/tmp/s/A1".
  // The directory is the one at the moment of the key press, so the result stays valid if the
  // program moves elsewhere later.
  static std::string absolute_name(std::string name) {
    const auto first = name.find_first_not_of(' ');
    // A name of blanks only becomes empty and so ends up as the current directory itself. The + 1
    // is there because both positions are inclusive.
    name = first == std::string::npos ? ""
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.empty() || name.front() != '/') {
      char buffer[4096];
      const std::string cwd = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
      name = cwd + "/" + name;
    }
    return std::filesystem::path(name).lexically_normal().string();
  }

  // Draws a script with a chance of its weight over the total. For the save question the weights
  // add up to 25: a roll of 9 is not below the 8 of "y", drops to 1, and is below the 8 of "n",
  // which is returned.
  const char* pick(const Choices& choices) {
    int total = 0;
    for (const Choice& c : choices)
      total += c.weight;
    int roll = static_cast<int>(random_() % static_cast<unsigned>(total));
    for (const Choice& c : choices) {
      if (roll < c.weight)
        return c.script;
      roll -= c.weight;
    }
    // Not reached while the weights are non-negative and their total is positive, since the roll
    // is smaller than the total.
    return choices.back().script;
  }

  // Writes one line straight to the descriptor, with no buffer in this process that a crash or the
  // alarm could lose. A negative descriptor turns logging off, and a failed write does not stop
  // the storm.
  void log(const char* script) {
    if (log_fd_ < 0)
      return;
    std::string line = std::string(script) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(log_fd_, line.data(), line.size());
  }

  std::mt19937& random_;
  StormCounts& counts_;
  long budget_;
  int log_fd_;
  unsigned silence_seconds_;
  const TextConsole* con_ = nullptr;
  const ProgramState* ps_ = nullptr;
  // The screen at the latest draw, not necessarily the one now showing; Screen::count until the
  // first draw after attach.
  Screen last_ = Screen::count;
  // Keys of the current script not yet handed over. read_key refills it only when it is empty, so
  // it never mixes keys of two scripts.
  std::deque<Key> pending_;
  std::vector<std::string> save_names_;
};

}  // namespace quarrix
