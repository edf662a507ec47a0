#pragma once

#include "file_dialog/dialog_state.h"

namespace quarrix {

enum class FieldEnd { next, ok, cancel };

// The Open File field with the focus: its keys, its editing, accept or refresh.
FieldEnd run_open_file_field(FileDialog& d);

}  // namespace quarrix
