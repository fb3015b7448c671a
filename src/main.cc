// The executable: the WebKitGTK shell, the process's clocks and environment, and start-up.
#include "app/startup.h"
#include "base/clock.h"
#include "base/env.h"
#include "base/fs.h"
#include "base/log.h"
#include "platform/gtk/gtk_shell.h"

int main() {
  // Before anything else runs: every file and folder this process and the engine's processes create
  // (the web view's data folder and its cookie store among them) is the user's alone.
  zorvel::base::make_new_files_private();
  auto shell = zorvel::platform::gtk::make_gtk_shell();
  if (!shell) {
    zorvel::base::print_error_line("[desktop] cannot start the window system: " + shell.error());
    return 1;
  }
  // Returns once the loop has ended, every worker joined and the shell destroyed: nothing runs
  // underneath the process's exit.
  return zorvel::app::app_main(std::move(*shell), zorvel::base::system_clock(), zorvel::base::process_env());
}
