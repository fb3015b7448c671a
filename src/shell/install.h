#pragma once
// The shell's own actions on the desktop road (called first by app/wiring): the tab commands
// "tab-nav", "close-tab" and "activate-tab", and the window commands on window "main" "win-drag",
// "win-minimize", "win-toggle-max", "win-toggle-fullscreen" and "win-close". None sends a reply; the
// tab commands' effects reach the strip through the tab-list push. "open-tab", which any sender may
// ask for, is the dispatcher's own (dispatch.h).
#include "platform/app.h"

namespace zorvel::shell {

void install(const platform::AppHandle& app);

}  // namespace zorvel::shell
