#pragma once

#include "file_dialog/dialog_state.h"

namespace quarrix {

enum class DialogEnd { ok, cancel };

// Runs the focus cycle from the Open File field until OK or cancel.
DialogEnd run_focus_cycle(FileDialog& d);

// Moves a list highlight for Up, Down, PgUp or PgDn. `top` and `row` count from 1.
enum class ListMove { none, row_moved, scrolled };
ListMove move_in_list(int& top, int& row, int count, int rows, int scan_code);

}  // namespace quarrix
