#include "app/wiring.h"

#include "fill/install.h"
#include "shell/actions.h"
#include "shell/install.h"
#include "shell/tabs.h"
#include "shell/window_events.h"
#include "stores/install.h"
#include "stores/profile_store.h"
#include "talks/install.h"

namespace zorvel::app {

namespace {

// "hello", the strip page's first word: the tab list, the profile and the maximised state, in that
// order. It reaches the shell and the stores, so it is wired here.
void say_hello(const platform::AppHandle& app, const shell::ActionRequest& request) {
  shell::push_tab_list(app);
  if (shell::main_view_exists(app)) stores::push_profile(app, request.label);
  shell::push_maximized(app);
}

}  // namespace

void wire(const platform::AppHandle& app) {
  shell::install(app);
  stores::install(app);
  fill::install(app);
  talks::install(app);
  shell::add_action(app, shell::Road::Desktop, "hello", say_hello);
}

}  // namespace zorvel::app
