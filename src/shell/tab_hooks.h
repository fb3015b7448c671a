#pragma once
// What the subsystems above the shell add to every employer tab, without the tab manager calling up
// to them: scripts each tab is built with, and callbacks for the starts of its loads and for its
// title reports. The fill installs into these at start-up (app/wiring); the tab manager and the page
// bridge run them. UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/shell.h"

namespace zorvel::shell {

using TabCallback =
    std::function<void(const platform::AppHandle& app, const std::string& label, const std::string& text)>;

struct TabHooks {
  // Built into every employer tab in this order, before the shell's own history-shortcuts script.
  std::vector<platform::InitScript> init_scripts;
  // A top-level load of the tab started (not a hook navigation); `text` is the load's URL.
  std::vector<TabCallback> load_started;
  // The tab reported its document title, changed or not; `text` is the title. They run before the
  // tab manager stores the title.
  std::vector<TabCallback> title_reported;
};

// The application's hooks (empty until something installs into them).
TabHooks& tab_hooks(const platform::AppHandle& app);

// Runs each callback of `callbacks` in the order installed. A copy is run, so that a callback may
// install others.
void run_tab_callbacks(const platform::AppHandle& app, const std::vector<TabCallback>& callbacks,
                       const std::string& label, const std::string& text);

}  // namespace zorvel::shell
