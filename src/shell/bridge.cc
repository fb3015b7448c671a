#include "shell/bridge.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/log.h"
#include "shell/routes.h"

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

// Caught sub-frame hooks waiting for the UI thread, per web view in the order they were caught. Each
// worker thread posts one task, and each task dispatches the oldest waiting request of its web view,
// so a web view's requests are dispatched in arrival order whatever order the workers post in.
struct PendingHook {
  uint64_t id = 0;
  HookVariant variant = HookVariant::Main;
  base::Url url;
  HookSender sender;  // as the shell reported it with the navigation
};

struct FrameHookQueues {
  std::mutex mu;
  uint64_t next_id = 0;
  std::map<std::string, std::deque<PendingHook>> by_view;
  std::array<size_t, 3> pending{};  // per HookVariant

  size_t& pending_of(HookVariant v) { return pending[static_cast<size_t>(v)]; }

  // Takes the oldest waiting request of web view `label`, if any.
  std::optional<PendingHook> take_front(const std::string& label) {
    std::lock_guard lock(mu);
    auto it = by_view.find(label);
    if (it == by_view.end() || it->second.empty()) return std::nullopt;
    PendingHook hook = std::move(it->second.front());
    it->second.pop_front();
    if (it->second.empty()) by_view.erase(it);
    --pending_of(hook.variant);
    return hook;
  }

  // A worker could not post its task: one request of the web view will never be dispatched. Drop
  // the worker's own request when it still waits, else the oldest, so that the waiting requests and
  // the queued tasks stay one to one.
  void drop_one(const std::string& label, uint64_t id) {
    std::lock_guard lock(mu);
    auto it = by_view.find(label);
    if (it == by_view.end() || it->second.empty()) return;
    auto& q = it->second;
    auto victim = q.begin();
    for (auto p = q.begin(); p != q.end(); ++p) {
      if (p->id == id) { victim = p; break; }
    }
    --pending_of(victim->variant);
    q.erase(victim);
    if (q.empty()) by_view.erase(it);
  }
};

// Starts a detached worker that posts `task` to the UI queue and ends. The posted task holds only a
// weak handle, so a task left in the queue of a stopped loop keeps nothing alive. False when the
// thread could not start (the task is dropped). `on_post_failed` runs on the worker when the post is
// refused.
bool spawn_poster(const AppHandle& app, std::function<void(const AppHandle&)> task,
                  std::function<void()> on_post_failed) {
  try {
    std::thread([app, task = std::move(task), on_post_failed = std::move(on_post_failed)]() mutable {
      std::weak_ptr<App> weak = app;
      bool posted = app->shell().post([weak, task = std::move(task)] {
        if (AppHandle live = weak.lock()) task(live);
      });
      if (!posted && on_post_failed) on_post_failed();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// The frame hook of one web view. Runs on the UI thread, inside the shell's event.
void on_frame_navigation(const std::weak_ptr<App>& weak, HookVariant variant, const std::string& label,
                         FrameNavigation& navigation) {
  AppHandle app = weak.lock();
  if (!app) return;
  Result<std::string> uri = navigation.uri();
  if (!uri) {
    bridge_error("read uri", uri.error());
    return;
  }
  std::optional<base::Url> hook = hook_url_from_uri(*uri);
  if (!hook) return;
  if (Result<void> cancelled = navigation.cancel(); !cancelled) bridge_error("SetCancel", cancelled.error());

  HookSender sender = hook_sender(navigation.sender());
  auto& queues = app->state<FrameHookQueues>();
  uint64_t id;
  {
    std::lock_guard lock(queues.mu);
    if (queues.pending_of(variant) >= kMaxPendingFrameHooks) return;  // flood: dropped
    id = queues.next_id++;
    ++queues.pending_of(variant);
    queues.by_view[label].push_back(PendingHook{id, variant, std::move(*hook), std::move(sender)});
  }
  auto run_next = [label](const AppHandle& live) {
    auto& q = live->state<FrameHookQueues>();
    std::optional<PendingHook> next = q.take_front(label);
    if (!next) return;
    HookRequest request{live, std::move(next->url), next->variant == HookVariant::Tab ? label : "",
                        std::move(next->sender)};
    dispatch(request, next->variant);  // the navigation is already cancelled: the answer is moot
  };
  FrameHookQueues* qp = &queues;  // lives as long as the App, which the worker holds
  if (!spawn_poster(app, run_next, [qp, label, id] { qp->drop_one(label, id); })) {
    queues.drop_one(label, id);
  }
}

// The tasks of post_ui_task that have not run yet. A slot is given back when the task is done with:
// run, or dropped unrun.
std::atomic<size_t> g_pending_ui_tasks{0};
struct PendingUiTaskSlot {
  ~PendingUiTaskSlot() { g_pending_ui_tasks.fetch_sub(1); }
};

void deliver_script(App& app, const std::string& label, const std::string& script, const std::string& world) {
  platform::Shell& shell = app.shell();
  if (!shell.has_window("main") || !shell.has_webview(label)) return;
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
  if (!app->has_state<FrameHookQueues>()) app->register_state(std::make_shared<FrameHookQueues>());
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

void post_ui_task(const AppHandle& app, std::function<void(const AppHandle&)> task) {
  if (g_pending_ui_tasks.fetch_add(1) >= kMaxPendingUiTasks) {
    g_pending_ui_tasks.fetch_sub(1);
    return;
  }
  auto slot = std::make_shared<PendingUiTaskSlot>();
  // A worker that cannot start drops the task.
  (void)spawn_poster(app, [slot, task = std::move(task)](const AppHandle& live) { task(live); }, nullptr);
}

bool on_main_navigation(const AppHandle& app, const std::string& url, const platform::NavigationSender& sender) {
  Result<base::Url> parsed = base::parse_url(url);
  if (!parsed) return true;
  return dispatch(HookRequest{app, std::move(*parsed), "", hook_sender(sender)}, HookVariant::Main);
}

bool on_profile_navigation(const AppHandle& app, const std::string& url, const platform::NavigationSender& sender) {
  Result<base::Url> parsed = base::parse_url(url);
  if (!parsed || !path_is(*parsed, kProfileHookPath)) return true;
  dispatch(HookRequest{app, std::move(*parsed), "", hook_sender(sender)}, HookVariant::Profile);
  return false;
}

bool on_tab_navigation(const AppHandle& app, const std::string& label, const std::string& url,
                       const platform::NavigationSender& sender) {
  Result<base::Url> parsed = base::parse_url(url);
  if (!parsed || !path_is(*parsed, kDesktopHookPath)) return true;
  return dispatch(HookRequest{app, std::move(*parsed), label, hook_sender(sender)}, HookVariant::Tab);
}

void on_tab_load_started(const AppHandle& app, const std::string& label, const std::string& url) {
  Result<base::Url> parsed = base::parse_url(url);
  if (parsed && path_is(*parsed, kDesktopHookPath)) return;
  schedule_fill_injection(app, label);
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

void eval_in_main(const AppHandle& app, const std::string& script) { eval_in(app, "main", script); }

}  // namespace zorvel::shell
