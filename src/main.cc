// The executable: the WebKitGTK shell, the process's clocks and environment, and start-up.
#include <cstdio>
#include <cstdlib>

#include "base/clock.h"
#include "base/env.h"
#include "base/log.h"
#include "platform/gtk/gtk_shell.h"
#include "shell/startup.h"

int main() {
  auto shell = zorvel::platform::gtk::make_gtk_shell();
  if (!shell) {
    zorvel::base::print_error_line("[desktop] cannot start the window system: " + shell.error());
    return 1;
  }
  int code = zorvel::shell::app_main(std::move(*shell), zorvel::base::system_clock(), zorvel::base::process_env());
  // Detached workers (the talks sync, AI requests, delayed injections) may still be running: end the
  // process here without running static destructors underneath them.
  std::fflush(nullptr);
  std::_Exit(code);
}
