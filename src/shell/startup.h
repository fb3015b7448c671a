#pragma once
// Start-up: from the program's entry to the running event loop, the main window's set-up step, and
// the browser arguments every web view is created with.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/env.h"
#include "platform/app.h"
#include "shell/bridge.h"
#include "shell/config.h"
#include "shell/origins.h"

namespace zorvel::shell {

inline constexpr std::string_view kBrowserArgs = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
inline constexpr std::string_view kNoFontScript = "window.__ZORVEL_NO_FONT__=true;";
inline constexpr size_t kConfigThreadStack = 8u * 1024 * 1024;
// The worker kind of the campus-talks loop; one runs at a time.
inline constexpr std::string_view kTalksWorkerKind = "talks";

// The browser-argument text: kBrowserArgs, then, when ZORVEL_WV2_DIAG_ARGS is set and valid UTF-8, one
// blank and its value as given. Read afresh for each web view.
std::string browser_args(const base::Env& env);

// The main window's icon: the shipped PNGs (assets/icons), 16 to 256 pixels square, smallest first.
std::vector<std::string> window_icons();

// The tab-shell script the main web view carries.
std::string_view tab_shell_script();

// What app_main may be given besides the shell: the origins, the hook dispatchers and the
// configuration builder. The defaults are the program's own.
struct StartupOptions {
  Origins origins;
  Dispatchers dispatchers;
  std::function<Result<AppConfig>()> build_config = [] { return build_app_config(packaged_assets()); };
};

// The set-up step: creates window "main" with its web view on the start URL, installs the page bridge
// on it, restores the talks fingerprint and starts the campus-talks worker. Runs once on the UI thread.
// A start URL that does not parse is fatal; a failed window build is returned.
Result<void> setup_main_window(const platform::AppHandle& app);

// Registers the shared states (Tabs, TalksFetch, Origins, the bridge's Dispatchers), the zvfont scheme
// and the window-event handler, builds the configuration on its own thread (8 MiB stack) and runs the
// event loop with the set-up step on the calling thread, which becomes the UI thread; once the loop
// has ended, stops and joins every worker. Returns the exit code; 101 when the configuration could not
// be built.
int app_main(const platform::AppHandle& app, const StartupOptions& options = {});
// The same for a fresh application around `shell`; the application, shell included, is destroyed on
// the calling thread before this returns, every worker joined.
int app_main(std::unique_ptr<platform::Shell> shell, base::Clock& clock, const base::Env& env);

}  // namespace zorvel::shell
