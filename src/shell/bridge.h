#pragma once
// The page bridge: pages reach native code only by navigating a hidden iframe (or, rarely, their own
// top-level frame) to a hook URL; native code answers only by script callbacks evaluated in a web
// view found by its label.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"
#include "platform/app.h"
#include "shell/dispatch.h"

namespace zorvel::shell {

using platform::AppHandle;

inline constexpr std::string_view kDesktopHookPath = "/__desktop_hook__";
inline constexpr std::string_view kProfileHookPath = "/__profile_hook__";

// A caught hook navigation: the application, the parsed hook URL, for employer tabs only the label of
// the asking tab, and the document that sent it (taken when the engine asked, never later).
struct HookRequest {
  AppHandle app;
  base::Url url;
  std::string label;  // "web-N" for employer tabs, empty otherwise
  HookSender sender;
};

// Which dispatcher a web view's caught hooks go to; the web view decides, not the hook path.
enum class HookVariant { Main, Profile, Tab };

// The dispatchers the bridge hands caught hooks to. The bridge looks them up as an app state, so that
// tests can put recording ones in their place; when none is registered it uses these defaults.
struct Dispatchers {
  std::function<bool(const AppHandle&, const base::Url&, const HookSender&)> desktop = dispatch_desktop_hook;
  std::function<bool(const AppHandle&, const std::string& label, const base::Url&, const HookSender&)> tab =
      dispatch_tab_hook;
  std::function<bool(const AppHandle&, const base::Url&, const HookSender&)> profile = dispatch_profile_hook;
};

// Caught sub-frame hooks of one kind of web view waiting in the UI queue, at most this many at a time;
// a page that sends more while they wait has the excess dropped (a page must not be able to grow the
// queue without end).
inline constexpr size_t kMaxPendingFrameHooks = 64;

// The parsed URL when its path is exactly one of the two hook paths, else none.
std::optional<base::Url> hook_url_from_uri(std::string_view uri);

// Installs the frame hook on web view `label` (through the shell's native web-view access). Failures
// are logged as "[desktop] win_bridge: ... failed: ..." lines; the web view then has no frame hook.
// Each caught hook is cancelled and its dispatch queued to the UI thread (post), in the order caught.
// UI thread.
void install_frame_hook(const AppHandle& app, const std::string& label, HookVariant variant);

// Tasks handed over by post_ui_task that have not run yet, at most this many: a page that asks for
// more openings ("open-tab", new windows) while they wait has the excess dropped.
inline constexpr size_t kMaxPendingUiTasks = 64;

// Queues a task to the UI thread, so that it runs after the current event has returned. False when
// the task was dropped: beyond the bound, or refused by a loop that has ended. UI thread.
bool post_ui_task(const AppHandle& app, std::function<void(const AppHandle&)> task);

// Top-level navigation handlers: true lets the navigation proceed, false cancels it. `sender` is the
// shell's report of who asked, taken when the engine asked. UI thread.
bool on_main_navigation(const AppHandle& app, const std::string& url, const platform::NavigationSender& sender);
bool on_profile_navigation(const AppHandle& app, const std::string& url, const platform::NavigationSender& sender);
bool on_tab_navigation(const AppHandle& app, const std::string& label, const std::string& url,
                       const platform::NavigationSender& sender);
// A top-level load of tab `label` started (the shell's on_load_started, main frame only): runs the
// tabs' load-started hooks (the delayed fill injection) unless the page is a desktop hook. This is
// where they run, not in on_tab_navigation, because the shell also asks the navigation handler about
// sub-frame navigations, whose answer must come without side effects.
void on_tab_load_started(const AppHandle& app, const std::string& label, const std::string& url);

// Script-callback delivery: evaluates `script` in web view `label` of window "main" when both exist;
// otherwise nothing. Errors of the evaluation request are dropped. `world` "" is the page's world.
void eval_in(const AppHandle& app, const std::string& label, const std::string& script, const std::string& world = "");
void eval_in_main(const AppHandle& app, const std::string& script);

}  // namespace zorvel::shell
