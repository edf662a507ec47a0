#include "console/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/braille.h"
#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/text_fit.h"
#include "platform/signals.h"

namespace quarrix {

namespace {

constexpr int k_needed_rows = 24;
constexpr int k_ctrl_z = 26;

// Look-alikes of the code page 437 glyphs for terminals that can show neither the
// character itself nor a line-drawing substitute.
constexpr char k_ascii_low[] = " @@****oOoO%%!!*><|!PS_|^v><L-^v";
constexpr char k_ascii_high[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|+++++++|++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof k_ascii_low - 1 == 32);
static_assert(sizeof k_ascii_high - 1 == 128);

chtype acs_look_alike(char32_t cp) {
  switch (cp) {
    case 0x2500:
    case 0x2550:
      return ACS_HLINE;
    case 0x2502:
    case 0x2551:
      return ACS_VLINE;
    case 0x250C:
    case 0x2552:
    case 0x2553:
    case 0x2554:
      return ACS_ULCORNER;
    case 0x2510:
    case 0x2555:
    case 0x2556:
    case 0x2557:
      return ACS_URCORNER;
    case 0x2514:
    case 0x2558:
    case 0x2559:
    case 0x255A:
      return ACS_LLCORNER;
    case 0x2518:
    case 0x255B:
    case 0x255C:
    case 0x255D:
      return ACS_LRCORNER;
    case 0x251C:
    case 0x255E:
    case 0x255F:
    case 0x2560:
      return ACS_LTEE;
    case 0x2524:
    case 0x2561:
    case 0x2562:
    case 0x2563:
      return ACS_RTEE;
    case 0x252C:
    case 0x2564:
    case 0x2565:
    case 0x2566:
      return ACS_TTEE;
    case 0x2534:
    case 0x2567:
    case 0x2568:
    case 0x2569:
      return ACS_BTEE;
    case 0x253C:
    case 0x256A:
    case 0x256B:
    case 0x256C:
      return ACS_PLUS;
    case 0x2591:
    case 0x2592:
    case 0x2593:
      return ACS_CKBOARD;
    case 0x2580:
    case 0x2584:
    case 0x2588:
    case 0x258C:
    case 0x2590:
    case 0x25A0:
      return ACS_BLOCK;
    case 0x2192:
    case 0x25BA:
      return ACS_RARROW;
    case 0x2190:
    case 0x25C4:
      return ACS_LARROW;
    case 0x2191:
    case 0x25B2:
      return ACS_UARROW;
    case 0x2193:
    case 0x25BC:
      return ACS_DARROW;
    case 0x2022:
    case 0x00B7:
    case 0x2219:
      return ACS_BULLET;
    case 0x2666:
      return ACS_DIAMOND;
    case 0x00B0:
      return ACS_DEGREE;
    case 0x00B1:
      return ACS_PLMINUS;
    case 0x2264:
      return ACS_LEQUAL;
    case 0x2265:
      return ACS_GEQUAL;
    case 0x03C0:
      return ACS_PI;
    case 0x00A3:
      return ACS_STERLING;
    default:
      return 0;
  }
}

bool shown_as_itself(char32_t cp) {
  const auto wc = static_cast<wchar_t>(cp);
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(buffer, wc, &state) != static_cast<std::size_t>(-1) && ::wcwidth(wc) == 1;
}

struct Glyph {
  chtype acs = 0;  // a line-drawing character, when not 0
  wchar_t wide = L' ';
};

Glyph glyph_of(std::uint8_t byte) {
  const char32_t cp = byte == 0 ? U' ' : cp437_to_unicode(byte);
  if (shown_as_itself(cp))
    return Glyph{0, static_cast<wchar_t>(cp)};
  if (const chtype acs = acs_look_alike(cp))
    return Glyph{acs, L' '};
  const char ascii = byte < 32 ? k_ascii_low[byte] : byte >= 128 ? k_ascii_high[byte - 128] : '^';
  return Glyph{0, static_cast<wchar_t>(ascii)};
}

Glyph braille_glyph_of(std::uint8_t pattern) {
  const char32_t cp = braille_code_point(pattern);
  if (pattern != 0 && shown_as_itself(cp))
    return Glyph{0, static_cast<wchar_t>(cp)};
  return Glyph{0, static_cast<wchar_t>(braille_look_alike(pattern))};
}

struct Style {
  attr_t attrs = A_NORMAL;
  short pair = 0;
};

enum class ColourMode { none, eight_with_default_pair, eight, sixteen };

ColourMode start_colours() {
  if (!has_colors() || start_color() == ERR)
    return ColourMode::none;
  if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + fg + 16 * bg), static_cast<short>(curses_colour(fg)),
                  static_cast<short>(curses_colour(bg)));
    return ColourMode::sixteen;
  }
  if (COLOR_PAIRS >= 1 + 8 * 8) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        init_pair(static_cast<short>(1 + fg + 8 * bg), static_cast<short>(curses_colour(fg)),
                  static_cast<short>(curses_colour(bg)));
    return ColourMode::eight;
  }
  if (COLOR_PAIRS >= 8 * 8) {
    // Pair 0 cannot be set: it stands for light grey on black, the terminal's default.
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (const int pair = (fg ^ 7) + 8 * bg; pair != 0)
          init_pair(static_cast<short>(pair), static_cast<short>(curses_colour(fg)),
                    static_cast<short>(curses_colour(bg)));
    return ColourMode::eight_with_default_pair;
  }
  return ColourMode::none;
}

constexpr int k_black = 0;
constexpr int k_cyan = 3;

// Blanks and the glyphs of frames and shades: what the boxes are drawn with.
bool is_fill_glyph(std::uint8_t byte) {
  return byte == 0 || byte == ' ' || byte == 255 || (byte >= 176 && byte <= 223);
}

// `fill`: the style of a blank or frame glyph in that attribute.
Style style_of(std::uint8_t attribute, ColourMode mode, bool fill) {
  int fg = attribute & 15;
  const int bg = (attribute >> 4) & 7;
  Style s;
  if (attribute & 0x80)
    s.attrs |= A_BLINK;
  // A bright colour on its own dark one (light cyan on cyan: the current item of the
  // search form, the frames and headings of the boxes) would vanish with eight colours
  // and look like the panel around it without colours: it is drawn in black there, and
  // in reverse video here.
  const bool on_own_colour = fg == bg + 8 && bg != k_black;
  if (on_own_colour && mode != ColourMode::sixteen && mode != ColourMode::none)
    fg = k_black;
  switch (mode) {
    case ColourMode::sixteen:
      s.pair = static_cast<short>(1 + fg + 16 * bg);
      break;
    case ColourMode::eight:
      s.pair = static_cast<short>(1 + (fg & 7) + 8 * bg);
      break;
    case ColourMode::eight_with_default_pair:
      s.pair = static_cast<short>(((fg & 7) ^ 7) + 8 * bg);
      break;
    case ColourMode::none:
      // The panels (cyan) are framed boxes: their text is plain, so that reverse video
      // marks what stands out in them and on the screen (the highlighted values and
      // entries on red, the title bar). Light cyan on cyan also fills the boxes of the
      // dialogs: only its characters are reversed, not its blanks and frames.
      if ((bg != k_black && bg != k_cyan) || (on_own_colour && !fill))
        s.attrs |= A_REVERSE;
      break;
  }
  if (fg >= 8 && mode != ColourMode::sixteen)
    s.attrs |= A_BOLD;
  return s;
}

KeyTime clock_now() {
  return std::chrono::duration_cast<KeyTime>(std::chrono::steady_clock::now().time_since_epoch());
}

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Consecutive reads that found nothing although the terminal said input was ready: it
// has hung up without telling.
constexpr int k_empty_reads_of_a_dead_terminal = 100;

}  // namespace

int curses_colour(int palette_colour) {
  static constexpr std::array<int, 8> base = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                              COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};
  return base[palette_colour & 7] + (palette_colour & 8);
}

struct TerminalBackend::Screen {
  // Before the library starts, so that it leaves these signals to the program.
  SignalWatch signals;
  SCREEN* term = nullptr;
  bool active = false;
  KeyDecoder decoder;
  ColourMode colours = ColourMode::none;
  std::array<Glyph, 256> glyphs{};
  std::array<Glyph, 256> braille_glyphs{};
  std::array<Style, 256> styles{};
  std::array<Style, 256> fill_styles{};
  ScreenGrid last;
  bool has_grid = false;
  ScreenGrid drawn;
  bool drawn_valid = false;
  bool too_small = false;
  bool repaint_whole = false;  // clear the terminal and draw everything at the next paint
  int empty_reads = 0;

  explicit Screen(bool utf8) : decoder(utf8) {}

  void draw_cell(int row, int col, const Cell& cell) {
    const Glyph& g = cell.braille ? braille_glyphs[cell.ch] : glyphs[cell.ch];
    // A braille cell's byte is a dot pattern, never a blank or a frame.
    const Style& s =
        !cell.braille && is_fill_glyph(cell.ch) ? fill_styles[cell.attr] : styles[cell.attr];
    if (g.acs != 0) {
      mvwaddch(stdscr, row - 1, col - 1, g.acs | s.attrs | COLOR_PAIR(s.pair));
      return;
    }
    const wchar_t text[2] = {g.wide, L'\0'};
    cchar_t cc;
    setcchar(&cc, text, s.attrs, s.pair, nullptr);
    mvwadd_wch(stdscr, row - 1, col - 1, &cc);
  }

  void paint() {
    const int rows = std::min(k_screen_rows, LINES);
    if (repaint_whole) {
      clearok(curscr, TRUE);
      repaint_whole = false;
    }
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= k_screen_cols; ++c) {
        const Cell& cell = last.at(r, c);
        if (!drawn_valid || drawn.at(r, c) != cell)
          draw_cell(r, c, cell);
        drawn.at(r, c) = cell;
      }
    drawn_valid = true;
    wrefresh(stdscr);
  }

  void fit_to_window() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resize_term(ws.ws_row, ws.ws_col);
    too_small = LINES < k_needed_rows || COLS < k_screen_cols;
    werase(stdscr);
    clearok(curscr, TRUE);
    drawn_valid = false;
    if (too_small) {
      // Wrapped onto the rows it needs, so that a narrow terminal still shows it whole.
      const auto lines = wrap_text(k_small_terminal_notice, static_cast<std::size_t>(COLS));
      for (int r = 0; r < LINES && r < static_cast<int>(lines.size()); ++r)
        mvwaddnstr(stdscr, r, 0, lines[static_cast<std::size_t>(r)].c_str(), COLS);
      wrefresh(stdscr);
    } else if (has_grid) {
      paint();
    } else {
      wrefresh(stdscr);
    }
  }

  // Ctrl+Z: the terminal is given back and the program stops as the terminal's own
  // Ctrl+Z would stop it (raw mode reads it as a key); when the shell lets it go on, the
  // screen is drawn again whole. The working copy stays open, and so stays locked.
  void suspend() {
    curs_set(1);
    endwin();
    struct sigaction stop {};
    struct sigaction previous {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &previous);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::kill(0, SIGTSTP);
    sigaction(SIGTSTP, &previous, nullptr);
    curs_set(0);
    fit_to_window();
  }

  void check_signals() {
    if (signals.take_resize())
      fit_to_window();
    if (const int s = signals.received())
      throw SignalReceived{s};
  }
};

TerminalBackend::TerminalBackend() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw TerminalError("QUARRIX needs a terminal on standard input and output");
  // Only the character set follows the user's locale: numbers keep their one format.
  std::setlocale(LC_CTYPE, "");
  screen_ = std::make_unique<Screen>(locale_is_utf8());
  const char* type = std::getenv("TERM");
  const std::string refused =
      std::string("cannot use the terminal type \"") + (type ? type : "") + "\"";
  screen_->term = newterm(nullptr, stdout, stdin);
  if (screen_->term == nullptr)
    throw TerminalError(refused);
  // Without cursor addressing only the last row would ever be drawn, while keys act
  // unseen.
  const char* cursor_address = tigetstr("cup");
  // (char*)-1 is how the terminal library says "not a string capability".
  if (cursor_address == nullptr ||
      cursor_address == reinterpret_cast<char*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    endwin();
    delscreen(screen_->term);
    screen_->term = nullptr;
    throw TerminalError(refused + ": it has no cursor addressing");
  }
  screen_->active = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  wtimeout(stdscr, 0);
  set_escdelay(static_cast<int>(k_key_sequence_delay.count()));
  curs_set(0);
  screen_->colours = start_colours();
  for (int b = 0; b < 256; ++b) {
    screen_->glyphs[b] = glyph_of(static_cast<std::uint8_t>(b));
    screen_->braille_glyphs[b] = braille_glyph_of(static_cast<std::uint8_t>(b));
    screen_->styles[b] = style_of(static_cast<std::uint8_t>(b), screen_->colours, false);
    screen_->fill_styles[b] = style_of(static_cast<std::uint8_t>(b), screen_->colours, true);
  }
  screen_->fit_to_window();
}

TerminalBackend::~TerminalBackend() {
  restore();
  if (screen_ && screen_->term != nullptr)
    delscreen(screen_->term);
}

void TerminalBackend::restore() {
  if (!screen_ || !screen_->active)
    return;
  screen_->active = false;
  curs_set(1);
  endwin();
}

void TerminalBackend::repaint_whole() {
  if (screen_)
    screen_->repaint_whole = true;
}

void TerminalBackend::present(const ScreenGrid& grid, int, int) {
  Screen& s = *screen_;
  if (!s.active)
    return;
  s.last = grid;
  s.has_grid = true;
  if (s.signals.take_resize())
    s.fit_to_window();
  else if (!s.too_small)
    s.paint();
}

std::optional<Key> TerminalBackend::read_key(int timeout_ms) {
  Screen& s = *screen_;
  if (!s.active)
    throw TerminalError("the terminal has been given back");
  const KeyTime start = clock_now();
  bool input_said_ready = false;
  for (;;) {
    s.check_signals();
    if (auto k = s.decoder.next()) {
      if (k->is(k_ctrl_z)) {
        s.suspend();
        continue;
      }
      // Keys typed while the screen cannot be seen would act blindly.
      if (s.too_small)
        continue;
      return k;
    }
    const int code = wgetch(stdscr);
    const KeyTime now = clock_now();
    const bool after_ready = input_said_ready;
    input_said_ready = false;
    if (code == KEY_RESIZE) {
      s.fit_to_window();
      continue;
    }
    if (code != ERR) {
      s.empty_reads = 0;
      s.decoder.feed(code, now);
      continue;
    }
    if (!after_ready)
      s.empty_reads = 0;
    else if (++s.empty_reads >= k_empty_reads_of_a_dead_terminal)
      throw SignalReceived{SIGHUP};
    s.decoder.expire(now);
    if (s.decoder.has_key())
      continue;
    int wait = s.decoder.wait_ms(now);
    if (timeout_ms >= 0) {
      const auto left = std::max<long long>(0, timeout_ms - (now - start).count());
      wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
    }
    if (wait == 0)
      return std::nullopt;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {s.signals.wake_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, wait);
    if (ready < 0 && errno != EINTR)
      throw TerminalError(std::string("cannot wait for a key: ") + std::strerror(errno));
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
      throw SignalReceived{SIGHUP};
    if (ready > 0 && (fds[1].revents & POLLIN))
      s.signals.drain();
    input_said_ready = ready > 0 && (fds[0].revents & POLLIN);
  }
}

void TerminalBackend::pause_seconds(int seconds) {
  Screen& s = *screen_;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    s.check_signals();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return;
    pollfd fd = {s.signals.wake_fd(), POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) > 0)
      s.signals.drain();
  }
}

}  // namespace quarrix
