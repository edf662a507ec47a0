#pragma once

#include "state/screen_services.h"

namespace quarrix {

// The shell's screens as the lower folders see them. It holds nothing, so one instance
// serves every program state.
ScreenServices& shell_screens();

}  // namespace quarrix
