#pragma once
// The WebKitGTK backend of the shell. Needs a display; the web-process extension is looked up in the
// folder "webext" beside the executable.
#include <memory>

#include "platform/shell.h"

namespace zorvel::platform::gtk {

// Initialises GTK (fails without a display) and returns the shell.
Result<std::unique_ptr<Shell>> make_gtk_shell();

}  // namespace zorvel::platform::gtk
