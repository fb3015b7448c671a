/*
 * Looks up the application's tab hooks and runs a given list of them.
 */
#include "shell/tab_hooks.h"

namespace zorvel::shell {

TabHooks& tab_hooks(const platform::AppHandle& app) { return app->state_or_default<TabHooks>(); }

void run_tab_callbacks(const platform::AppHandle& app, const std::vector<TabCallback>& callbacks,
                       const std::string& label, const std::string& text) {
  // A callback installed during the run is first called on the next one.
  const std::vector<TabCallback> copy = callbacks;
  for (const auto& callback : copy) callback(app, label, text);
}

}  // namespace zorvel::shell
