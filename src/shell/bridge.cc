#include "shell/bridge.h"

#include <array>
#include <atomic>
#include <memory>
#include <utility>

#include "base/log.h"
#include "platform/ui_thread.h"
#include "shell/labels.h"
#include "shell/tab_hooks.h"

namespace zorvel::shell {

using platform::App;
using platform::FrameNavigation;
using platform::NativeWebView;

namespace {

// No line of the bridge ever carries a hook URL: its query and fragment hold private text.
void bridge_error(std::string_view step, std::string_view error) {
  std::string line = "[desktop] win_bridge: ";
  line.append(step).append(" failed: ").append(error);
  base::print_error_line(line);
}

const Dispatchers& dispatchers(App& app) {
  static const Dispatchers defaults;
  return app.has_state<Dispatchers>() ? app.state<Dispatchers>() : defaults;
}

bool path_is(const base::Url& url, std::string_view path) { return url.path == path; }

// Runs the dispatcher of `variant` with one request and returns its answer. UI thread.
bool dispatch(const HookRequest& request, HookVariant variant) {
  const Dispatchers& d = dispatchers(*request.app);
  switch (variant) {
    case HookVariant::Main: return d.desktop(request.app, request.url, request.sender);
    case HookVariant::Profile: return d.profile(request.app, request.url, request.sender);
    case HookVariant::Tab: return d.tab(request.app, request.label, request.url, request.sender);
  }
  return true;
}

// How many of the bridge's tasks wait in the UI queue: caught sub-frame hooks per kind of web view,
// and openings handed over by post_ui_task. Shared with the tasks themselves, which give their slot
// back when they are done with (run, or dropped unrun by a loop that has ended), whatever outlives what.
struct QueuedCounts {
  std::array<std::atomic<size_t>, 3> frame_hooks{};  // per HookVariant
  std::atomic<size_t> ui_tasks{0};
};

struct BridgeQueue {
  std::shared_ptr<QueuedCounts> counts = std::make_shared<QueuedCounts>();
};

std::shared_ptr<QueuedCounts> queued_counts(App& app) { return app.state_or_default<BridgeQueue>().counts; }

// One slot of a bounded count, taken by try_take and given back when the last copy of it goes.
class QueueSlot {
 public:
  static std::shared_ptr<QueueSlot> try_take(std::shared_ptr<QueuedCounts> counts, std::atomic<size_t>& count,
                                             size_t bound) {
    if (count.fetch_add(1) >= bound) {
      count.fetch_sub(1);
      return nullptr;
    }
    return std::shared_ptr<QueueSlot>(new QueueSlot(std::move(counts), count));
  }
  ~QueueSlot() { count_.fetch_sub(1); }

 private:
  QueueSlot(std::shared_ptr<QueuedCounts> counts, std::atomic<size_t>& count)
      : counts_(std::move(counts)), count_(count) {}
  std::shared_ptr<QueuedCounts> counts_;  // keeps `count_` alive
  std::atomic<size_t>& count_;
};

// Queues `task` to the UI thread with a slot of the bounded count. The task holds the application
// weakly, so a task left in the queue of a stopped loop keeps nothing alive. False when the bound is
// reached or the shell refuses the task (it is dropped).
bool post_counted(const AppHandle& app, std::atomic<size_t>& count, size_t bound,
                  std::function<void(const AppHandle&)> task) {
  auto counts = queued_counts(*app);
  auto slot = QueueSlot::try_take(counts, count, bound);
  if (!slot) return false;
  std::weak_ptr<App> weak = app;
  return app->shell().post([weak, slot, task = std::move(task)] {
    if (AppHandle live = weak.lock()) task(live);
  });
}

// The frame hook of one web view. Runs on the UI thread, inside the shell's event: the dispatch is
// queued behind it, so whatever the action does (close its own web view, open tabs) happens after
// the event has returned. The queue keeps the order in which the hooks were caught.
void on_frame_navigation(const std::weak_ptr<App>& weak, HookVariant variant, const std::string& label,
                         FrameNavigation& navigation) {
  AppHandle app = weak.lock();
  if (!app) return;
  platform::require_ui_thread(app->shell(), "the frame hook");
  Result<std::string> uri = navigation.uri();
  if (!uri) {
    bridge_error("read uri", uri.error());
    return;
  }
  std::optional<base::Url> hook = hook_url_from_uri(*uri);
  if (!hook) return;
  if (Result<void> cancelled = navigation.cancel(); !cancelled) bridge_error("SetCancel", cancelled.error());

  // Who sent it is fixed now, as the shell reported it; the web view may show another document by
  // the time the queued dispatch runs.
  HookSender sender = hook_sender(navigation.sender());
  auto counts = queued_counts(*app);
  auto& count = counts->frame_hooks[static_cast<size_t>(variant)];
  // Beyond the bound the hook is dropped: a flood cannot grow the queue without end.
  (void)post_counted(app, count, kMaxPendingFrameHooks,
                     [variant, label, url = std::move(*hook), sender = std::move(sender)](const AppHandle& live) {
                       HookRequest request{live, url, variant == HookVariant::Tab ? label : "", sender};
                       dispatch(request, variant);  // the navigation is already cancelled: the answer is moot
                     });
}

void deliver_script(App& app, const std::string& label, const std::string& script, const std::string& world) {
  platform::Shell& shell = app.shell();
  if (!shell.has_window(kMainLabel) || !shell.has_webview(label)) return;
  (void)shell.evaluate_script(label, script, world);  // fire and forget; a failed request is dropped
}

}  // namespace

std::optional<base::Url> hook_url_from_uri(std::string_view uri) {
  Result<base::Url> url = base::parse_url(uri);
  if (!url) return std::nullopt;
  if (!path_is(*url, kDesktopHookPath) && !path_is(*url, kProfileHookPath)) return std::nullopt;
  return std::move(*url);
}

void install_frame_hook(const AppHandle& app, const std::string& label, HookVariant variant) {
  platform::require_ui_thread(app->shell(), "install_frame_hook");
  (void)queued_counts(*app);
  std::weak_ptr<App> weak = app;
  bool reached = false;
  Result<void> access = app->shell().with_native_webview(label, [&](NativeWebView& native) {
    reached = true;
    Result<void> added = native.add_frame_navigation_handler(
        [weak, variant, label](FrameNavigation& navigation) { on_frame_navigation(weak, variant, label, navigation); });
    if (!added) bridge_error("add_FrameNavigationStarting", added.error());
  });
  if (!access) {
    bridge_error("with_webview", access.error());
  } else if (!reached) {
    // The shell answered but handed over no native web view to hook into.
    bridge_error("CoreWebView2()", "no native web view");
  }
}

bool post_ui_task(const AppHandle& app, std::function<void(const AppHandle&)> task) {
  platform::require_ui_thread(app->shell(), "post_ui_task");
  return post_counted(app, queued_counts(*app)->ui_tasks, kMaxPendingUiTasks, std::move(task));
}

bool on_main_navigation(const AppHandle& app, const std::string& url, const platform::NavigationSender& sender) {
  platform::require_ui_thread(app->shell(), "on_main_navigation");
  Result<base::Url> parsed = base::parse_url(url);
  if (!parsed) return true;
  return dispatch(HookRequest{app, std::move(*parsed), "", hook_sender(sender)}, HookVariant::Main);
}

bool on_profile_navigation(const AppHandle& app, const std::string& url, const platform::NavigationSender& sender) {
  platform::require_ui_thread(app->shell(), "on_profile_navigation");
  Result<base::Url> parsed = base::parse_url(url);
  if (!parsed || !path_is(*parsed, kProfileHookPath)) return true;
  dispatch(HookRequest{app, std::move(*parsed), "", hook_sender(sender)}, HookVariant::Profile);
  return false;
}

bool on_tab_navigation(const AppHandle& app, const std::string& label, const std::string& url,
                       const platform::NavigationSender& sender) {
  platform::require_ui_thread(app->shell(), "on_tab_navigation");
  Result<base::Url> parsed = base::parse_url(url);
  if (!parsed || !path_is(*parsed, kDesktopHookPath)) return true;
  return dispatch(HookRequest{app, std::move(*parsed), label, hook_sender(sender)}, HookVariant::Tab);
}

void on_tab_load_started(const AppHandle& app, const std::string& label, const std::string& url) {
  Result<base::Url> parsed = base::parse_url(url);
  if (parsed && path_is(*parsed, kDesktopHookPath)) return;
  run_tab_callbacks(app, tab_hooks(app).load_started, label, url);
}

void eval_in(const AppHandle& app, const std::string& label, const std::string& script, const std::string& world) {
  platform::Shell& shell = app->shell();
  if (shell.on_ui_thread()) {
    deliver_script(*app, label, script, world);
    return;
  }
  // From a worker: the look-ups belong to the UI thread, so the whole delivery goes there.
  std::weak_ptr<App> weak = app;
  (void)shell.post([weak, label, script, world] {
    if (AppHandle live = weak.lock()) deliver_script(*live, label, script, world);
  });
}

void eval_in_main(const AppHandle& app, const std::string& script) { eval_in(app, kMainLabel, script); }

}  // namespace zorvel::shell
