#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarrix {

// Fitting texts (code page 437, one byte per column) into the room a screen has.

// The text itself when it fits `width`; otherwise its start and its end with "..."
// between, `width` columns in all, the end (a path's file name) kept longer.
std::string shorten_middle(std::string_view text, std::size_t width);

// The text in lines of at most `width` columns, broken at blanks where it can be and
// inside a word longer than a line; the blank at a break is dropped.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

// `before` + `middle` + `after` in at most `rows` lines of `width`: wrapped, and when
// that is too long, `middle` (a path) shortened in its middle until it fits, so that
// what comes after it (the reason) is never lost.
std::vector<std::string> fit_message(std::string_view before,
                                     std::string_view middle,
                                     std::string_view after,
                                     std::size_t width,
                                     std::size_t rows);

}  // namespace quarrix
