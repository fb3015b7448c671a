#pragma once
// The check behind "UI thread only": a call from any other thread is a fault of the caller that would
// race the toolkit or the client's UI state, so it ends the process at once with a line naming the
// function, rather than corrupting something later.
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "platform/shell.h"

namespace zorvel::platform {

// Ends the process (base::fatal) with "<function> called off the UI thread" unless `on_ui_thread`.
inline void require_ui_thread(bool on_ui_thread, std::string_view function) {
  if (!on_ui_thread) base::fatal(std::string(function) + " called off the UI thread");
}
inline void require_ui_thread(const Shell& shell, std::string_view function) {
  require_ui_thread(shell.on_ui_thread(), function);
}

}  // namespace zorvel::platform
