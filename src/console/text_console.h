#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console_backend.h"
#include "console/key_codes.h"
#include "console/screen_grid.h"

namespace quarrix {

// A key of a key script; `typed_ahead` keys (written "!Key") are the only ones a read
// that does not wait can see.
struct ScriptKey {
  Key key;
  bool typed_ahead = false;
};

// The 80 x 25 colour text screen and the keyboard. Every write goes to the grid in
// memory; the backend shows it. Rows and columns count from 1.
class TextConsole {
 public:
  explicit TextConsole(ConsoleBackend& backend, bool headless = false);

  // Inline: every screen calls both all the time.
  void move(int row, int col) {
    if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols)
      throw ConsoleError{5};
    row_ = row;
    col_ = col;
  }
  void set_colours(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
      throw ConsoleError{5};
    foreground_ = foreground;
    background_ = background;
  }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const {
    const int blink = foreground_ >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>((foreground_ & 15) | ((background_ & 7) << 4) | blink);
  }

  // Every byte is drawn as its code page 437 glyph; past column 80 writing goes on at
  // the next row; below row 25 the screen scrolls up.
  void write(std::string_view cp437);
  void end_line();
  void clear();

  // Shorthands used by every screen.
  void write_at(int row, int col, std::string_view cp437) {
    move(row, col);
    write(cp437);
  }
  void write_at(int row, int col, std::string_view cp437, int foreground, int background) {
    set_colours(foreground, background);
    move(row, col);
    write(cp437);
  }
  // n blanks from (row, col) in the current colours. Inline: an automatic search run
  // blanks the prompt rows at every hit, most often the rows it blanked at the hit before,
  // and that blank is known to be on the screen as it would make it.
  void blank(int row, int col, int count) {
    const BlankMade& last = last_blank_;
    const bool on_screen = row >= 1 && row <= k_screen_rows && col >= 1 && col <= k_screen_cols;
    if (on_screen && last.key == blank_key(row, col, count, attribute()) &&
        (rows_written_ & last.rows) == 0) {
      row_ = last.end_row;
      col_ = last.end_col;
      present_throttled();
      return;
    }
    blank_cells(row, col, count);
  }
  // Cells with their own characters and attributes from (row, col) on, wrapping and
  // scrolling as `write` does; the current colours stay.
  void write_cells(int row, int col, std::span<const Cell> cells);

  std::uint8_t cell_char(int row, int col) const;
  std::uint8_t cell_attr(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const { return col_; }

  // Reads without waiting: only keys typed ahead are seen.
  std::optional<Key> poll_key() {
    if (poll_sees_nothing())
      return std::nullopt;
    return read_key_now();
  }
  // True when poll_key would now give nothing without asking the device: the script's
  // next key was not typed ahead, or there is no terminal. An automatic run asks at
  // every hit.
  bool poll_sees_nothing() const {
    return script_.empty() ? headless_ : !script_.front().typed_ahead;
  }
  // Waits for a key, blocking (the screen is brought up to date first).
  Key wait_key();
  void pause_seconds(int seconds);

  void flush();
  // The picture moved as one: the terminal is cleared and drawn whole at the next update.
  void repaint_whole() { backend_.repaint_whole(); }
  // Runs just before the screen is brought to the device, whatever brings it there: what
  // is about to be shown can be put in safety first.
  void set_before_present(std::function<void()> hook) { before_present_ = std::move(hook); }
  // Runs when a key wait is about to ask the device for a key (never for the keys of a
  // script): what can wait for an idle moment is done then.
  void set_before_blocking(std::function<void()> hook) { before_blocking_ = std::move(hook); }

  // A screen that changes faster than anyone can look (the search run's automatic hits)
  // may put a drawing off: it sets `draw` once, and marks it due after each change
  // instead of drawing. The console makes a due drawing before the grid is shown or
  // scrolled, and at `draw_late_now`; cursor and colours stay as they were. An empty
  // function ends it.
  void set_late_drawing(std::function<void()> draw);
  void mark_late_drawing_due() { late_due_ = true; }
  void draw_late_now();

  void queue_script(const std::deque<ScriptKey>& keys);
  bool script_empty() const { return script_.empty(); }
  bool headless() const { return headless_; }

  const ScreenGrid& grid() const { return grid_; }
  // The grid as 25 lines of UTF-8 text, each ended by "\n"; braille cells as their
  // braille characters.
  std::string dump_text() const;
  // One row (1..25) as UTF-8 text without trailing blanks.
  std::string row_text(int row) const;

 private:
  void scroll_up();
  // Writes `count` cells from the cursor on; `write_row(cells, first, n)` fills n cells
  // of one row, the first of them cell number `first` of the run.
  template <class RowWriter>
  void put_cells(std::size_t count, RowWriter write_row);
  // The same without the frame that may follow.
  template <class RowWriter>
  void place_cells(std::size_t count, RowWriter write_row);
  void blank_cells(int row, int col, int count);
  // Reading the clock on every write costs more than the writes themselves; and a late
  // drawing is not shown half made.
  void present_throttled() {
    if (++writes_since_clock_ < 64 || drawing_late_)
      return;
    present_if_due();
  }
  void present_if_due();
  void present();
  std::optional<Key> read_key_now();

  ConsoleBackend& backend_;
  bool headless_;
  std::function<void()> before_present_;
  std::function<void()> before_blocking_;
  ScreenGrid grid_;
  int row_ = 1;
  int col_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::deque<ScriptKey> script_;
  std::chrono::steady_clock::time_point last_present_{};
  int writes_since_clock_ = 0;
  std::chrono::steady_clock::time_point last_poll_{};
  bool last_poll_found_nothing_ = false;
  std::array<Cell, k_screen_cols> blank_row_{};  // blanks in the colours last blanked in
  // The latest blank, and the rows written since (bit r for row r): the same blank again
  // with none of its rows written since would change nothing, and is not made.
  struct BlankMade {
    std::uint64_t key = 0;   // its blank_key; none when it scrolled or did nothing
    std::uint32_t rows = 0;  // those it covered
    int end_row = 1;         // where it left the cursor
    int end_col = 1;
  };
  // A blank from a place on the screen, its length and colours as one number, never 0.
  static constexpr std::uint64_t blank_key(int row, int col, int count, std::uint8_t attr) {
    return std::uint64_t{static_cast<std::uint32_t>(count)} << 32 |
           static_cast<std::uint64_t>(row) << 24 | static_cast<std::uint64_t>(col) << 16 | attr;
  }
  BlankMade last_blank_;
  std::uint32_t rows_written_ = ~std::uint32_t{0};
  std::function<void()> late_drawing_;
  bool late_due_ = false;
  bool drawing_late_ = false;
};

}  // namespace quarrix
