#pragma once
// The main window's set-up step: window "main" with the service page and the tab strip, the page
// bridge on it, and the campus-talks worker started.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/app.h"

namespace zorvel::app {

inline constexpr std::string_view kNoFontScript = "window.__ZORVEL_NO_FONT__=true;";

// The file in the data folder whose lock the client holds while it runs: one client at a time.
inline constexpr std::string_view kDataFolderLock = "client.lock";

// The main window's icon: the shipped PNGs (assets/icons), 16 to 256 pixels square, smallest first.
std::vector<std::string> window_icons();

// The tab-shell script the main web view carries.
std::string_view tab_shell_script();

// Creates window "main" with its web view on the start URL (ZORVEL_MAIN_URL, else the service
// origin), installs the page bridge on it, restores the talks fingerprint and starts the
// campus-talks worker. Runs once on the UI thread. A start URL that does not parse is fatal; a
// failed window build is returned. First it takes the data folder (kDataFolderLock) and tidies what
// an abruptly ended run left there, and listens for a second start (handover.h); when another client
// holds the folder it asks that one to bring its window to the front, opens nothing, says so on
// standard error and ends the event loop with exit code 0 (waiting up to 4 s for the folder only
// while the holder is closing).
Result<void> setup_main_window(const platform::AppHandle& app);

}  // namespace zorvel::app
