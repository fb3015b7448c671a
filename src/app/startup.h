#pragma once
// Start-up: from the program's entry to the running event loop. This is the top of the client, the
// one place that sees every subsystem: it registers the shared states, wires the subsystems in
// (wiring.h), builds the configuration on a thread of its own and hands the calling thread to the
// event loop with the main window's set-up step (main_window.h).
#include <cstddef>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "base/env.h"
#include "base/result.h"
#include "platform/app.h"
#include "shell/bridge.h"
#include "shell/config.h"
#include "shell/origins.h"

namespace zorvel::app {

inline constexpr size_t kConfigThreadStack = 8u * 1024 * 1024;

// What app_main may be given besides the shell: the origins, the hook dispatchers and the
// configuration builder. The defaults are the program's own.
struct StartupOptions {
  shell::Origins origins;
  shell::Dispatchers dispatchers;
  std::function<Result<shell::AppConfig>()> build_config = [] {
    return shell::build_app_config(shell::packaged_assets());
  };
};

// Registers the shared states (Tabs, TalksFetch, Origins, the bridge's Dispatchers), wires every
// subsystem in, registers the zvfont scheme and the window-event handler, builds the configuration on
// its own thread (8 MiB stack) and runs the event loop with the set-up step on the calling thread,
// which becomes the UI thread; once the loop has ended, stops and joins every worker. Returns the
// exit code; 101 when the configuration could not be built.
int app_main(const platform::AppHandle& app, const StartupOptions& options = {});
// The same for a fresh application around `shell`; the application, shell included, is destroyed on
// the calling thread before this returns, every worker joined.
int app_main(std::unique_ptr<platform::Shell> shell, base::Clock& clock, const base::Env& env);

}  // namespace zorvel::app
