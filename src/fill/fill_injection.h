#pragma once
// The fill bundle's injection into tabs. The bundle itself is every employer tab's init script in the
// client's fill world (built with the tab); besides that, an injection script is evaluated in that
// world 0.7 s after the start of each ordinary navigation, on title reports (a few a second at most),
// and in every open
// tab but "main" when the profile or the AI switch is saved. Each injection script runs the bundle
// when the document has not run it yet, sets the AI flag, hands the bundle a fresh hook token and the
// stored profile. The page's own world sees none of it.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "platform/app.h"
#include "platform/shell.h"

namespace zorvel::fill {

inline constexpr std::chrono::milliseconds kDelayedInjection{700};
// The shortest time between two injections into one tab that its title reports ask for: a page that
// rewrites its title hundreds of times a second gets a few injections a second, not hundreds.
inline constexpr std::chrono::milliseconds kTitleInjectionGap{250};

// The pieces of the injection script, in order (after the token piece). The guard counts only the
// true the bundle sets: a page element with the id "__ZORVEL_FILL__" shows as that global in this
// world too, and must not make the bundle skip its run.
inline constexpr std::string_view kGuardPrefix = "if(window.__ZORVEL_FILL__!==true){";
inline constexpr std::string_view kAiOnPiece = "}window.__zorvelAiOn=true;";
inline constexpr std::string_view kAiOffPiece = "}window.__zorvelAiOn=false;";
inline constexpr std::string_view kProfileCallPiece = "window.__zorvelSetProfile&&window.__zorvelSetProfile(";
inline constexpr std::string_view kProfileCallEnd = ");";

// The injection script: the token assignment, the guarded bundle, the AI flag and the profile call.
std::string fill_injection_script(std::string_view bundle, bool ai_on, const base::Json& profile,
                                  std::string_view token);

// The embedded bundle text.
std::string_view fill_bundle();
// The fill's part in the page's own script world (web/fill/fill-page-world.js): it replaces the
// page's dialogs and window.open, which the bundle cannot reach from its world. It carries nothing
// private (no token, no profile); employer tabs get it beside the bundle.
std::string_view fill_page_world_script();
// End-to-end builds only: the test script that follows the bundle in the fill world of employer tabs
// (empty in every other build).
std::string_view fill_world_test_probe();

// What every employer tab is built with: the bundle in the fill world and its page-world part, then
// the end-to-end probe (when the build has one).
std::vector<platform::InitScript> tab_init_scripts();

// Evaluates the injection script in tab `label`, in the client's script world, with a fresh hook
// token for it. Reads the profile and the AI configuration afresh. UI thread or any: the evaluation
// hops to the UI thread.
void inject_fill_bundle(const platform::AppHandle& app, const std::string& label);
// The injection again 0.7 s after a load of tab `label` started (a timer on the shell), unless the tab
// is gone by then. UI thread.
void schedule_fill_injection(const platform::AppHandle& app, const std::string& label);
// On a title report of tab `label`: the injection, at once when the tab had none on a title report
// within the last kTitleInjectionGap; the reports within that gap are folded into one injection at
// its end, so the last report is always honoured and at most one such injection per tab waits. UI
// thread.
void inject_on_title_report(const platform::AppHandle& app, const std::string& label);
// After a saved profile or AI switch: the profile into "main", the injection into every other open
// tab (the profile tab included, which also gets its page's own push), in strip order. UI thread.
void refresh_fill_tabs(const platform::AppHandle& app);

}  // namespace zorvel::fill
