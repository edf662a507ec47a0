#include "console/text_console.h"

#include <algorithm>

#include "console/braille.h"
#include "console/cp437.h"

namespace quarrix {

namespace {
// A long run without key waits repaints the terminal at most this often.
constexpr auto k_present_interval = std::chrono::milliseconds(33);
constexpr auto k_poll_interval = std::chrono::milliseconds(1);
}  // namespace

TextConsole::TextConsole(ConsoleBackend& backend, bool headless)
    : backend_(backend), headless_(headless) {}

void TextConsole::scroll_up() {
  draw_late_now();
  rows_written_ = ~std::uint32_t{0};
  for (int r = 1; r < k_screen_rows; ++r)
    for (int c = 1; c <= k_screen_cols; ++c)
      grid_.at(r, c) = grid_.at(r + 1, c);
  for (int c = 1; c <= k_screen_cols; ++c)
    grid_.at(k_screen_rows, c) = Cell{' ', attribute()};
}

template <class RowWriter>
void TextConsole::put_cells(std::size_t count, RowWriter write_row) {
  place_cells(count, write_row);
  present_throttled();
}

template <class RowWriter>
void TextConsole::place_cells(std::size_t count, RowWriter write_row) {
  // Row by row: the wrap and scroll checks once per row, not once per cell.
  std::size_t done = 0;
  while (done < count) {
    if (row_ > k_screen_rows) {
      scroll_up();
      row_ = k_screen_rows;
    }
    const std::size_t room = static_cast<std::size_t>(k_screen_cols - col_ + 1);
    const std::size_t n = std::min(room, count - done);
    rows_written_ |= std::uint32_t{1} << row_;
    write_row(&grid_.at(row_, col_), done, n);
    done += n;
    col_ += static_cast<int>(n);
    if (col_ > k_screen_cols) {
      col_ = 1;
      ++row_;
    }
  }
}

void TextConsole::write(std::string_view text) {
  const std::uint8_t attr = attribute();
  put_cells(text.size(), [text, attr](Cell* out, std::size_t from, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j)
      out[j] = Cell{static_cast<std::uint8_t>(text[from + j]), attr};
  });
}

void TextConsole::end_line() {
  col_ = 1;
  if (row_ >= k_screen_rows) {
    scroll_up();
    row_ = k_screen_rows;
  } else {
    ++row_;
  }
}

void TextConsole::clear() {
  const Cell blank_cell{' ', attribute()};
  grid_.cells.fill(blank_cell);
  rows_written_ = ~std::uint32_t{0};
  row_ = 1;
  col_ = 1;
}

void TextConsole::blank_cells(int row, int col, int count) {
  const std::uint8_t attr = attribute();
  move(row, col);
  const int end = (row - 1) * k_screen_cols + (col - 1) + count;  // cells before the cursor after
  std::uint32_t rows = 0;  // those it covers, when it stays on the screen without scrolling
  if (count > 0 && end <= k_screen_rows * k_screen_cols) {
    const int last_row = (end - 1) / k_screen_cols + 1;
    rows = ((std::uint32_t{1} << (last_row + 1)) - 1) & ~((std::uint32_t{1} << row) - 1);
  }
  // Copied from a row of blanks kept for the latest colours.
  if (attr != blank_row_[0].attr)
    blank_row_.fill(Cell{' ', attr});
  place_cells(
      static_cast<std::size_t>(std::max(count, 0)),
      [this](Cell* out, std::size_t, std::size_t n) { std::copy_n(blank_row_.begin(), n, out); });
  rows_written_ &= ~rows;
  last_blank_ =
      rows != 0 ? BlankMade{blank_key(row, col, count, attr), rows, row_, col_} : BlankMade{};
  // A late drawing the frame makes writes its rows afterwards.
  present_throttled();
}

void TextConsole::write_cells(int row, int col, std::span<const Cell> cells) {
  move(row, col);
  put_cells(cells.size(), [cells](Cell* out, std::size_t from, std::size_t n) {
    std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(from), n, out);
  });
}

std::uint8_t TextConsole::cell_char(int row, int col) const {
  if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols)
    throw ConsoleError{5};
  return grid_.at(row, col).ch;
}

std::uint8_t TextConsole::cell_attr(int row, int col) const {
  if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols)
    throw ConsoleError{5};
  return grid_.at(row, col).attr;
}

int TextConsole::cursor_row() const {
  return row_ > k_screen_rows ? k_screen_rows : row_;
}

void TextConsole::present() {
  // What is about to be shown is put in safety before the late drawing shows it.
  if (before_present_)
    before_present_();
  draw_late_now();
  backend_.present(grid_, cursor_row(), col_);
}

void TextConsole::flush() {
  present();
  last_present_ = std::chrono::steady_clock::now();
}

void TextConsole::set_late_drawing(std::function<void()> draw) {
  late_drawing_ = std::move(draw);
  late_due_ = false;
}

void TextConsole::draw_late_now() {
  if (!late_due_ || drawing_late_ || !late_drawing_)
    return;
  late_due_ = false;
  drawing_late_ = true;
  const int row = row_, col = col_, foreground = foreground_, background = background_;
  try {
    late_drawing_();
  } catch (...) {
    drawing_late_ = false;
    throw;
  }
  drawing_late_ = false;
  row_ = row;
  col_ = col;
  foreground_ = foreground;
  background_ = background;
}

void TextConsole::present_if_due() {
  writes_since_clock_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_present_ >= k_present_interval) {
    present();
    last_present_ = now;
  }
}

std::optional<Key> TextConsole::read_key_now() {
  if (!script_.empty()) {
    const Key k = script_.front().key;  // typed ahead
    script_.pop_front();
    return k;
  }
  present_throttled();
  // Asking the terminal costs a system call, and an automatic run asks at every hit:
  // while nothing was typed, it is asked again only after a millisecond.
  const auto now = std::chrono::steady_clock::now();
  if (last_poll_found_nothing_ && now - last_poll_ < k_poll_interval)
    return std::nullopt;
  const std::optional<Key> k = backend_.read_key(0);
  last_poll_ = now;
  last_poll_found_nothing_ = !k;
  return k;
}

Key TextConsole::wait_key() {
  flush();
  if (!script_.empty()) {
    const Key k = script_.front().key;
    script_.pop_front();
    return k;
  }
  if (headless_)
    throw ScriptExhausted{};
  for (;;) {
    if (before_blocking_)
      before_blocking_();
    if (auto k = backend_.read_key(-1)) {
      // The screen was up to date when the wait began: the answer to this key is shown
      // whole at the next wait, not half drawn because the wait was long.
      last_present_ = std::chrono::steady_clock::now();
      writes_since_clock_ = 0;
      last_poll_found_nothing_ = false;  // more keys may be on their way
      return *k;
    }
  }
}

void TextConsole::pause_seconds(int seconds) {
  flush();
  backend_.pause_seconds(seconds);
  last_present_ = std::chrono::steady_clock::now();
}

void TextConsole::queue_script(const std::deque<ScriptKey>& keys) {
  for (const auto& k : keys)
    script_.push_back(k);
}

std::string TextConsole::row_text(int row) const {
  int last = k_screen_cols;
  while (last >= 1 && !grid_.at(row, last).braille && grid_.at(row, last).ch == ' ')
    --last;
  std::string out;
  for (int c = 1; c <= last; ++c) {
    const Cell& cell = grid_.at(row, c);
    append_utf8(out, cell.braille ? braille_code_point(cell.ch) : cp437_to_unicode(cell.ch));
  }
  return out;
}

std::string TextConsole::dump_text() const {
  std::string out;
  for (int r = 1; r <= k_screen_rows; ++r) {
    out += row_text(r);
    out += '\n';
  }
  return out;
}

}  // namespace quarrix
