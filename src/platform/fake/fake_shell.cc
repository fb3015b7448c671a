/*
 * Implements the backend calls on the records that the test side reads and sets. A typical call
 * takes mu_, logs itself in calls_, lets check_failure decide whether it fails, then looks up its
 * label and reads or changes the record. Work that must arrive later (posted tasks, close
 * requests, cookie answers, scripts from other threads) goes onto queue_ and runs from run() or
 * run_pending. Callbacks are called with the lock released, since they may call back into these
 * methods. exit_app ends run() and makes post and post_after refuse new work.
 */
#include "platform/fake/fake_shell.h"

#include <algorithm>
#include <cmath>

namespace zorvel::platform::fake {

namespace {

// A native web view whose frame handlers land in the fake's record, with the same failure seam as
// every other operation.
class FakeNative final : public NativeWebView {
 public:
  explicit FakeNative(std::function<Result<void>(FrameNavigationHandler)> add) : add_(std::move(add)) {}
  Result<void> add_frame_navigation_handler(FrameNavigationHandler handler) override {
    return add_(std::move(handler));
  }

 private:
  std::function<Result<void>(FrameNavigationHandler)> add_;
};

}  // namespace

FakeShell::FakeShell() = default;
// The callback runs in the destructor body, while the records still exist; tasks left in the queue
// are then destroyed without being run.
FakeShell::~FakeShell() {
  if (on_destroyed) on_destroyed();
}

// ---- application ------------------------------------------------------------------------------

void FakeShell::register_uri_scheme(const std::string& scheme, SchemeHandler handler) {
  std::lock_guard lock(mu_);
  calls_.push_back("register_uri_scheme(" + scheme + ")");
  schemes_[scheme] = std::move(handler);
}

void FakeShell::set_window_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(mu_);
  window_handler_ = std::move(handler);
}

Result<int> FakeShell::run(std::function<Result<void>()> setup) {
  {
    std::lock_guard lock(mu_);
    // The calling thread becomes the UI thread, whichever thread built the object; on_ui_thread
    // and evaluate_script compare against it from here on.
    ui_thread_ = std::this_thread::get_id();
    calls_.push_back("run()");
    if (auto r = check_failure(FakeOp::Run); !r) return std::unexpected(r.error());
  }
  if (setup) {
    // Runs without the lock, so setup can build windows and post tasks. Its error ends run()
    // before the loop starts, and tasks it had posted stay in the queue.
    if (auto r = setup(); !r) return std::unexpected(r.error());
  }
  // The loop: run tasks until exit_app. Tests that need to interleave drive run_pending instead.
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      // Wakes for a task or for the exit code, and at the latest after 50 ms, when an empty queue
      // just starts another round. The exit code is tested first, so tasks still waiting at exit
      // stay unrun. Timers do not fall due by themselves here: something must call advance while
      // the loop runs.
      queue_cv_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !queue_.empty() || exit_code_; });
      if (exit_code_) return *exit_code_;
      if (queue_.empty()) continue;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void FakeShell::exit_app(int code) {
  std::lock_guard lock(mu_);
  calls_.push_back("exit_app(" + std::to_string(code) + ")");
  // The first code wins: exit_app(3) followed by exit_app(0) leaves 3, though both calls are
  // logged.
  if (!exit_code_) exit_code_ = code;
  accepting_ = false;
  queue_cv_.notify_all();
}

bool FakeShell::post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  // Refused work does not reach check_failure, so an empty task or a post after exit leaves the
  // injected count untouched.
  if (!accepting_ || !task) return false;
  if (auto r = check_failure(FakeOp::Post); !r) return false;
  queue_.push_back(std::move(task));
  queue_cv_.notify_all();
  return true;
}

bool FakeShell::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (!accepting_ || !task) return false;
  if (auto r = check_failure(FakeOp::PostAfter); !r) return false;
  if (delay <= std::chrono::milliseconds::zero()) {
    queue_.push_back(std::move(task));
    queue_cv_.notify_all();
    return true;
  }
  // The sequence number keeps timers due at the same moment apart; with the time alone as key,
  // emplace would drop the second. With timer_now_ at 100 ms, a delay of 50 ms falls due at 150
  // ms.
  timers_.emplace(std::make_pair(timer_now_ + delay, timer_seq_++), std::move(task));
  return true;
}

bool FakeShell::on_ui_thread() const {
  std::lock_guard lock(mu_);
  return std::this_thread::get_id() == ui_thread_;
}

// ---- windows ------------------------------------------------------------------------------------

Result<void> FakeShell::build_window(const WindowSpec& spec) {
  std::lock_guard lock(mu_);
  calls_.push_back("build_window(" + spec.label + ")");
  if (auto r = check_failure(FakeOp::BuildWindow); !r) return r;
  // Both labels are checked before anything is stored, so a refused call leaves neither a window
  // without its web view nor the reverse.
  if (windows_.count(spec.label)) return zorvel::fail("a window labelled " + spec.label + " exists");
  if (webviews_.count(spec.webview.label)) return zorvel::fail("a web view labelled " + spec.webview.label + " exists");
  FakeWindow w;
  w.spec = spec;
  w.inner_size = {static_cast<uint32_t>(spec.inner_size.width), static_cast<uint32_t>(spec.inner_size.height)};
  windows_[spec.label] = w;
  FakeWebView v;
  v.label = spec.webview.label;
  v.window = spec.label;
  v.spec = spec.webview;
  v.size = spec.inner_size;
  v.current_url = spec.webview.url;
  webviews_[v.label] = std::move(v);
  // Kept beside the map because the map sorts by label, while window_webviews answers in creation
  // order.
  webview_order_.push_back(spec.webview.label);
  return {};
}

bool FakeShell::has_window(const std::string& label) const {
  std::lock_guard lock(mu_);
  return windows_.count(label) != 0;
}

// Shared opening of the window calls below. It expands without a block of its own, so the lock is
// held until the calling method returns and w can be used up to there. The method's parameter must
// be named label. Logging comes before the failure check and the lookup, so a failing call is
// recorded too, and an injected failure wins over a missing window.
#define ZORVEL_FAKE_WINDOW(name, op)                                             \
  std::lock_guard lock(mu_);                                                     \
  calls_.push_back(std::string(name) + "(" + label + ")");                       \
  if (auto r = check_failure(FakeOp::op); !r) return std::unexpected(r.error()); \
  auto it = windows_.find(label);                                                \
  if (it == windows_.end()) return zorvel::fail("no window " + label);           \
  FakeWindow& w = it->second;

Result<double> FakeShell::window_scale_factor(const std::string& label) {
  ZORVEL_FAKE_WINDOW("window_scale_factor", WindowScaleFactor)
  return w.scale_factor;
}

Result<PhysicalSize> FakeShell::window_inner_size(const std::string& label) {
  ZORVEL_FAKE_WINDOW("window_inner_size", WindowInnerSize)
  return w.inner_size;
}

Result<bool> FakeShell::is_window_maximized(const std::string& label) {
  ZORVEL_FAKE_WINDOW("is_window_maximized", IsWindowMaximized)
  return w.maximized;
}

Result<bool> FakeShell::is_window_fullscreen(const std::string& label) {
  ZORVEL_FAKE_WINDOW("is_window_fullscreen", IsWindowFullscreen)
  return w.fullscreen;
}

Result<void> FakeShell::maximize_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("maximize_window", MaximizeWindow)
  w.maximized = true;
  return {};
}

Result<void> FakeShell::unmaximize_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("unmaximize_window", UnmaximizeWindow)
  w.maximized = false;
  return {};
}

Result<void> FakeShell::minimize_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("minimize_window", MinimizeWindow)
  w.minimized = true;
  return {};
}

Result<void> FakeShell::set_window_fullscreen(const std::string& label, bool on) {
  ZORVEL_FAKE_WINDOW(on ? "set_window_fullscreen_on" : "set_window_fullscreen_off", SetWindowFullscreen)
  w.fullscreen = on;
  return {};
}

Result<void> FakeShell::start_window_drag(const std::string& label) {
  ZORVEL_FAKE_WINDOW("start_window_drag", StartWindowDrag)
  ++w.drags;
  return {};
}

Result<void> FakeShell::hide_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("hide_window", HideWindow)
  w.hidden = true;
  return {};
}

Result<void> FakeShell::present_window(const std::string& label) {
  // Undoes both minimize_window and hide_window, but leaves the maximized and fullscreen flags as
  // they were.
  ZORVEL_FAKE_WINDOW("present_window", PresentWindow)
  w.minimized = false;
  w.hidden = false;
  ++w.presented;
  return {};
}

#undef ZORVEL_FAKE_WINDOW

Result<void> FakeShell::close_window(const std::string& label) {
  {
    std::lock_guard lock(mu_);
    calls_.push_back("close_window(" + label + ")");
    if (auto r = check_failure(FakeOp::CloseWindow); !r) return r;
    if (!windows_.count(label)) return zorvel::fail("no window " + label);
    // As on the real backend: raised from the queue, and requests made meanwhile join the queued one.
    if (!close_queued_.insert(label).second) return {};
    // Pushed directly, because post takes mu_ itself and would deadlock here. For the same reason
    // the request is queued even after exit_app.
    queue_.push_back([this, label] {
      {
        std::lock_guard inner(mu_);
        // The mark goes before the event is raised, so a close_window made inside the handler
        // queues a fresh request instead of being absorbed by this one. The window is checked
        // again because it may have been destroyed while the task waited.
        close_queued_.erase(label);
        if (!windows_.count(label)) return;
      }
      raise_close_request(label);
    });
    queue_cv_.notify_all();
  }
  return {};
}

// ---- web views ----------------------------------------------------------------------------------

Result<void> FakeShell::add_child_webview(const std::string& window_label, const WebViewSpec& spec,
                                          LogicalPosition position, LogicalSize size) {
  std::lock_guard lock(mu_);
  calls_.push_back("add_child_webview(" + spec.label + ")");
  if (auto r = check_failure(FakeOp::AddChildWebview); !r) return r;
  if (!windows_.count(window_label)) return zorvel::fail("no window " + window_label);
  // A closed web view still holds its label; reusing it takes forget_webview first, or the
  // destruction of its window.
  if (webviews_.count(spec.label)) return zorvel::fail("a web view labelled " + spec.label + " exists");
  FakeWebView v;
  v.label = spec.label;
  v.window = window_label;
  v.spec = spec;
  v.position = position;
  v.size = size;
  v.current_url = spec.url;
  webviews_[v.label] = std::move(v);
  webview_order_.push_back(spec.label);
  return {};
}

bool FakeShell::has_webview(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  return it != webviews_.end();
}

std::vector<std::string> FakeShell::window_webviews(const std::string& window_label) const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& label : webview_order_) {
    auto it = webviews_.find(label);
    if (it != webviews_.end() && it->second.window == window_label) out.push_back(label);
  }
  return out;
}

// The web view counterpart of the window macro, with the same order and the same need for a
// parameter named label. A closed view is answered like a missing one.
#define ZORVEL_FAKE_VIEW(name, op)                                                             \
  std::lock_guard lock(mu_);                                                                   \
  calls_.push_back(std::string(name) + "(" + label + ")");                                     \
  if (auto r = check_failure(FakeOp::op); !r) return std::unexpected(r.error());               \
  auto it = webviews_.find(label);                                                             \
  if (it == webviews_.end() || it->second.closed) return zorvel::fail("no web view " + label); \
  FakeWebView& v = it->second;

Result<void> FakeShell::set_webview_position(const std::string& label, LogicalPosition position) {
  ZORVEL_FAKE_VIEW("set_webview_position", SetWebviewPosition)
  v.position = position;
  return {};
}

Result<void> FakeShell::set_webview_size(const std::string& label, LogicalSize size) {
  ZORVEL_FAKE_VIEW("set_webview_size", SetWebviewSize)
  v.size = size;
  return {};
}

Result<PhysicalPosition> FakeShell::webview_position(const std::string& label) {
  // Geometry is stored in logical units and scaled when asked for, so set_scale_factor shows in
  // the next query. Below, count comes before operator[], which would otherwise create a window
  // record.
  ZORVEL_FAKE_VIEW("webview_position", WebviewPosition)
  double scale = windows_.count(v.window) ? windows_[v.window].scale_factor : 1.0;
  return PhysicalPosition{static_cast<int32_t>(std::lround(v.position.x * scale)),
                          static_cast<int32_t>(std::lround(v.position.y * scale))};
}

Result<PhysicalSize> FakeShell::webview_size(const std::string& label) {
  ZORVEL_FAKE_VIEW("webview_size", WebviewSize)
  double scale = windows_.count(v.window) ? windows_[v.window].scale_factor : 1.0;
  // Position and size are rounded separately, so their sum can miss the scaled edge by a pixel: at
  // scale 1.25, x = 10 and width = 10 both give 13, while the edge at 20 scales to 25.
  return PhysicalSize{static_cast<uint32_t>(std::lround(v.size.width * scale)),
                      static_cast<uint32_t>(std::lround(v.size.height * scale))};
}

Result<void> FakeShell::set_webview_visible(const std::string& label, bool visible) {
  ZORVEL_FAKE_VIEW("set_webview_visible", SetWebviewVisible)
  v.visible = visible;
  return {};
}

Result<void> FakeShell::focus_webview(const std::string& label) {
  ZORVEL_FAKE_VIEW("focus_webview", FocusWebview)
  (void)v;
  return {};
}

Result<void> FakeShell::close_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  calls_.push_back("close_webview(" + label + ")");
  if (auto r = check_failure(FakeOp::CloseWebview); !r) return std::unexpected(r.error());
  // Written out instead of using the macro, which would refuse a view that is already closed.
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return zorvel::fail("no web view " + label);
  it->second.closed = true;  // closing a closed one again is no error: it is closed
  return {};
}

Result<std::string> FakeShell::webview_url(const std::string& label) {
  ZORVEL_FAKE_VIEW("webview_url", WebviewUrl)
  return v.current_url;
}

#undef ZORVEL_FAKE_VIEW

void FakeShell::forget_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  calls_.push_back("forget_webview(" + label + ")");
  webviews_.erase(label);
  webview_order_.erase(std::remove(webview_order_.begin(), webview_order_.end(), label), webview_order_.end());
}

Result<void> FakeShell::evaluate_script(const std::string& label, const std::string& script, const std::string& world) {
  std::lock_guard lock(mu_);
  if (auto r = check_failure(FakeOp::EvaluateScript); !r) return r;
  const bool ui = std::this_thread::get_id() == ui_thread_;
  auto it = webviews_.find(label);
  const bool open = it != webviews_.end() && !it->second.closed;
  // On the UI thread a missing view is an error at once. From another thread the call succeeds,
  // and the view is judged when the queued task runs.
  if (ui && !open) return zorvel::fail("no web view " + label);
  // The direct path is open only while no script waits. If a worker queues A and the UI thread
  // then evaluates B, B is queued as well and the record reads A, B; recording B directly would
  // put it first.
  if (ui && deferred_scripts_ == 0) {
    evaluations_.push_back({label, script, world});
    return {};
  }
  // From another thread (or behind scripts that still wait): through the queue, so that scripts
  // arrive in the order they were asked for; dropped when the web view is gone by then.
  ++deferred_scripts_;
  queue_.push_back([this, evaluation = Evaluation{label, script, world}] {
    std::lock_guard inner(mu_);
    // Counted down before the view is checked, so a dropped script also reopens the direct path.
    --deferred_scripts_;
    auto view = webviews_.find(evaluation.label);
    if (view != webviews_.end() && !view->second.closed) evaluations_.push_back(evaluation);
  });
  queue_cv_.notify_all();
  return {};
}

Result<void> FakeShell::with_native_webview(const std::string& label, const std::function<void(NativeWebView&)>& fn) {
  {
    std::lock_guard lock(mu_);
    calls_.push_back("with_native_webview(" + label + ")");
    if (auto r = check_failure(FakeOp::WithNativeWebview); !r) return r;
    auto it = webviews_.find(label);
    if (it == webviews_.end() || it->second.closed) return zorvel::fail("no web view " + label);
  }
  // The callback takes the lock itself, as fn runs with none held. It finds the view by label
  // again at each registration, since fn may have forgotten it meanwhile.
  FakeNative native([this, label](FrameNavigationHandler handler) -> Result<void> {
    std::lock_guard lock(mu_);
    if (auto r = check_failure(FakeOp::AddFrameNavigationHandler); !r) return r;
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return zorvel::fail("no web view " + label);
    it->second.frame_handlers.push_back(std::move(handler));
    return {};
  });
  // The native object lives on this stack frame, so fn must not keep the reference after it
  // returns. A failed handler registration is reported to fn and does not change the success
  // returned here.
  fn(native);
  return {};
}

void FakeShell::webview_cookies(const std::string& label, const std::string& url,
                                std::function<void(Result<std::vector<Cookie>>)> done) {
  Result<std::vector<Cookie>> result;
  {
    std::lock_guard lock(mu_);
    calls_.push_back("webview_cookies(" + label + ")");
    auto it = webviews_.find(label);
    if (auto r = check_failure(FakeOp::WebviewCookies); !r) {
      result = std::unexpected(r.error());
    } else if (it == webviews_.end() || it->second.closed) {
      result = std::unexpected("no web view " + label);
    } else {
      // The address is recorded but filters nothing: the answer is the whole list given to
      // set_cookies.
      it->second.cookie_reads.push_back(url);
      result = it->second.cookies;
    }
  }
  // Like the real store, the answer arrives later, on the UI thread.
  post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

Result<void> FakeShell::show_notice(const std::string& label, const Notice& notice) {
  std::lock_guard lock(mu_);
  calls_.push_back("show_notice(" + label + ")");
  auto it = webviews_.find(label);
  if (it == webviews_.end() || it->second.closed) return zorvel::fail("no web view " + label);
  notices_.emplace_back(label, notice);
  return {};
}

Result<void> FakeShell::launch_process(const std::string& program, const std::vector<std::string>& args) {
  std::lock_guard lock(mu_);
  calls_.push_back("launch_process(" + program + ")");
  if (auto r = check_failure(FakeOp::LaunchProcess); !r) return r;
  // No process starts; the entry is what launched() returns. A failed call shows in calls_ but not
  // here.
  launched_.emplace_back(program, args);
  return {};
}

}  // namespace zorvel::platform::fake
