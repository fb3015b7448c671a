#include "platform/fake/fake_shell.h"

#include <algorithm>
#include <cmath>

#include "base/url.h"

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

class FakeFrameNavigation final : public FrameNavigation {
 public:
  FakeFrameNavigation(std::string uri, NavigationSender sender, Result<void> uri_result, Result<void> cancel_result)
      : uri_(std::move(uri)),
        sender_(std::move(sender)),
        uri_result_(std::move(uri_result)),
        cancel_result_(std::move(cancel_result)) {}
  Result<std::string> uri() override {
    if (!uri_result_) return std::unexpected(uri_result_.error());
    return uri_;
  }
  Result<void> cancel() override {
    if (!cancel_result_) return cancel_result_;
    cancelled = true;
    return {};
  }
  NavigationSender sender() override { return sender_; }
  bool cancelled = false;

 private:
  std::string uri_;
  NavigationSender sender_;
  Result<void> uri_result_;
  Result<void> cancel_result_;
};

// A URL whose path is exactly one of the two hook paths, as the real backend recognises them.
bool is_hook_path(const std::string& uri) {
  Result<base::Url> url = base::parse_url(uri);
  return url && (url->path == "/__desktop_hook__" || url->path == "/__profile_hook__");
}

std::string scheme_of(const std::string& uri) {
  auto colon = uri.find(':');
  return colon == std::string::npos ? std::string() : uri.substr(0, colon);
}

}  // namespace

FakeShell::FakeShell() : ui_thread_(std::this_thread::get_id()) {}
FakeShell::~FakeShell() {
  if (on_destroyed) on_destroyed();
}

Result<void> FakeShell::check_failure(const std::string& operation) {
  // Called with mu_ held.
  auto it = failures_.find(operation);
  if (it == failures_.end()) return {};
  std::string error = it->second.first;
  if (it->second.second > 0 && --it->second.second == 0) failures_.erase(it);
  return zorvel::fail(error);
}

void FakeShell::fail(const std::string& operation, std::string error, int times) {
  std::lock_guard lock(mu_);
  failures_[operation] = {std::move(error), times};
}

void FakeShell::clear_failures() {
  std::lock_guard lock(mu_);
  failures_.clear();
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
    ui_thread_ = std::this_thread::get_id();
    calls_.push_back("run()");
    if (auto r = check_failure("run"); !r) return std::unexpected(r.error());
  }
  if (setup) {
    if (auto r = setup(); !r) return std::unexpected(r.error());
  }
  // The loop: run tasks until exit_app. Tests that need to interleave drive run_pending instead.
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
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
  if (!exit_code_) exit_code_ = code;
  accepting_ = false;
  queue_cv_.notify_all();
}

bool FakeShell::post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (!accepting_ || !task) return false;
  if (auto r = check_failure("post"); !r) return false;
  queue_.push_back(std::move(task));
  queue_cv_.notify_all();
  return true;
}

bool FakeShell::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (!accepting_ || !task) return false;
  if (auto r = check_failure("post_after"); !r) return false;
  if (delay <= std::chrono::milliseconds::zero()) {
    queue_.push_back(std::move(task));
    queue_cv_.notify_all();
    return true;
  }
  timers_.emplace(std::make_pair(timer_now_ + delay, timer_seq_++), std::move(task));
  return true;
}

size_t FakeShell::advance(std::chrono::nanoseconds d) {
  std::lock_guard lock(mu_);
  if (d > std::chrono::nanoseconds::zero()) timer_now_ += d;
  if (!accepting_) {
    timers_.clear();
    return 0;
  }
  size_t queued = 0;
  while (!timers_.empty() && timers_.begin()->first.first <= timer_now_) {
    queue_.push_back(std::move(timers_.begin()->second));
    timers_.erase(timers_.begin());
    ++queued;
  }
  if (queued) queue_cv_.notify_all();
  return queued;
}

size_t FakeShell::timers() const {
  std::lock_guard lock(mu_);
  return timers_.size();
}

bool FakeShell::on_ui_thread() const {
  std::lock_guard lock(mu_);
  return std::this_thread::get_id() == ui_thread_;
}

// ---- windows ------------------------------------------------------------------------------------

Result<void> FakeShell::build_window(const WindowSpec& spec) {
  std::lock_guard lock(mu_);
  calls_.push_back("build_window(" + spec.label + ")");
  if (auto r = check_failure("build_window"); !r) return r;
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
  webview_order_.push_back(spec.webview.label);
  return {};
}

bool FakeShell::has_window(const std::string& label) const {
  std::lock_guard lock(mu_);
  return windows_.count(label) != 0;
}

#define ZORVEL_FAKE_WINDOW(op)                                      \
  std::lock_guard lock(mu_);                                        \
  calls_.push_back(std::string(op) + "(" + label + ")");            \
  if (auto r = check_failure(op); !r) return std::unexpected(r.error()); \
  auto it = windows_.find(label);                                   \
  if (it == windows_.end()) return zorvel::fail("no window " + label);      \
  FakeWindow& w = it->second;

Result<double> FakeShell::window_scale_factor(const std::string& label) {
  ZORVEL_FAKE_WINDOW("window_scale_factor")
  return w.scale_factor;
}

Result<PhysicalSize> FakeShell::window_inner_size(const std::string& label) {
  ZORVEL_FAKE_WINDOW("window_inner_size")
  return w.inner_size;
}

Result<bool> FakeShell::is_window_maximized(const std::string& label) {
  ZORVEL_FAKE_WINDOW("is_window_maximized")
  return w.maximized;
}

Result<bool> FakeShell::is_window_fullscreen(const std::string& label) {
  ZORVEL_FAKE_WINDOW("is_window_fullscreen")
  return w.fullscreen;
}

Result<void> FakeShell::maximize_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("maximize_window")
  w.maximized = true;
  return {};
}

Result<void> FakeShell::unmaximize_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("unmaximize_window")
  w.maximized = false;
  return {};
}

Result<void> FakeShell::minimize_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("minimize_window")
  w.minimized = true;
  return {};
}

Result<void> FakeShell::set_window_fullscreen(const std::string& label, bool on) {
  ZORVEL_FAKE_WINDOW(on ? "set_window_fullscreen_on" : "set_window_fullscreen_off")
  w.fullscreen = on;
  return {};
}

Result<void> FakeShell::start_window_drag(const std::string& label) {
  ZORVEL_FAKE_WINDOW("start_window_drag")
  ++w.drags;
  return {};
}

Result<void> FakeShell::hide_window(const std::string& label) {
  ZORVEL_FAKE_WINDOW("hide_window")
  w.hidden = true;
  return {};
}

#undef ZORVEL_FAKE_WINDOW

Result<void> FakeShell::close_window(const std::string& label) {
  {
    std::lock_guard lock(mu_);
    calls_.push_back("close_window(" + label + ")");
    if (auto r = check_failure("close_window"); !r) return r;
    if (!windows_.count(label)) return zorvel::fail("no window " + label);
    // As on the real backend: raised from the queue, and requests made meanwhile join the queued one.
    if (!close_queued_.insert(label).second) return {};
    queue_.push_back([this, label] {
      {
        std::lock_guard inner(mu_);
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
  if (auto r = check_failure("add_child_webview"); !r) return r;
  if (!windows_.count(window_label)) return zorvel::fail("no window " + window_label);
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

#define ZORVEL_FAKE_VIEW(op)                                        \
  std::lock_guard lock(mu_);                                        \
  calls_.push_back(std::string(op) + "(" + label + ")");            \
  if (auto r = check_failure(op); !r) return std::unexpected(r.error()); \
  auto it = webviews_.find(label);                                  \
  if (it == webviews_.end() || it->second.closed) return zorvel::fail("no web view " + label); \
  FakeWebView& v = it->second;

Result<void> FakeShell::set_webview_position(const std::string& label, LogicalPosition position) {
  ZORVEL_FAKE_VIEW("set_webview_position")
  v.position = position;
  return {};
}

Result<void> FakeShell::set_webview_size(const std::string& label, LogicalSize size) {
  ZORVEL_FAKE_VIEW("set_webview_size")
  v.size = size;
  return {};
}

Result<PhysicalPosition> FakeShell::webview_position(const std::string& label) {
  ZORVEL_FAKE_VIEW("webview_position")
  double scale = windows_.count(v.window) ? windows_[v.window].scale_factor : 1.0;
  return PhysicalPosition{static_cast<int32_t>(std::lround(v.position.x * scale)),
                          static_cast<int32_t>(std::lround(v.position.y * scale))};
}

Result<PhysicalSize> FakeShell::webview_size(const std::string& label) {
  ZORVEL_FAKE_VIEW("webview_size")
  double scale = windows_.count(v.window) ? windows_[v.window].scale_factor : 1.0;
  return PhysicalSize{static_cast<uint32_t>(std::lround(v.size.width * scale)),
                      static_cast<uint32_t>(std::lround(v.size.height * scale))};
}

Result<void> FakeShell::set_webview_visible(const std::string& label, bool visible) {
  ZORVEL_FAKE_VIEW("set_webview_visible")
  v.visible = visible;
  return {};
}

Result<void> FakeShell::focus_webview(const std::string& label) {
  ZORVEL_FAKE_VIEW("focus_webview")
  (void)v;
  return {};
}

Result<void> FakeShell::close_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  calls_.push_back("close_webview(" + label + ")");
  if (auto r = check_failure("close_webview"); !r) return std::unexpected(r.error());
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return zorvel::fail("no web view " + label);
  it->second.closed = true;  // closing a closed one again is no error: it is closed
  return {};
}

Result<std::string> FakeShell::webview_url(const std::string& label) {
  ZORVEL_FAKE_VIEW("webview_url")
  return v.current_url;
}

#undef ZORVEL_FAKE_VIEW

void FakeShell::forget_webview(const std::string& label) {
  std::lock_guard lock(mu_);
  calls_.push_back("forget_webview(" + label + ")");
  webviews_.erase(label);
  webview_order_.erase(std::remove(webview_order_.begin(), webview_order_.end(), label), webview_order_.end());
}

Result<void> FakeShell::evaluate_script(const std::string& label, const std::string& script,
                                        const std::string& world) {
  std::lock_guard lock(mu_);
  if (auto r = check_failure("evaluate_script"); !r) return r;
  const bool ui = std::this_thread::get_id() == ui_thread_;
  auto it = webviews_.find(label);
  const bool open = it != webviews_.end() && !it->second.closed;
  if (ui && !open) return zorvel::fail("no web view " + label);
  if (ui && deferred_scripts_ == 0) {
    evaluations_.push_back({label, script, world});
    return {};
  }
  // From another thread (or behind scripts that still wait): through the queue, so that scripts
  // arrive in the order they were asked for; dropped when the web view is gone by then.
  ++deferred_scripts_;
  queue_.push_back([this, evaluation = Evaluation{label, script, world}] {
    std::lock_guard inner(mu_);
    --deferred_scripts_;
    auto view = webviews_.find(evaluation.label);
    if (view != webviews_.end() && !view->second.closed) evaluations_.push_back(evaluation);
  });
  queue_cv_.notify_all();
  return {};
}

Result<void> FakeShell::with_native_webview(const std::string& label,
                                            const std::function<void(NativeWebView&)>& fn) {
  {
    std::lock_guard lock(mu_);
    calls_.push_back("with_native_webview(" + label + ")");
    if (auto r = check_failure("with_native_webview"); !r) return r;
    auto it = webviews_.find(label);
    if (it == webviews_.end() || it->second.closed) return zorvel::fail("no web view " + label);
  }
  FakeNative native([this, label](FrameNavigationHandler handler) -> Result<void> {
    std::lock_guard lock(mu_);
    if (auto r = check_failure("add_frame_navigation_handler"); !r) return r;
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return zorvel::fail("no web view " + label);
    it->second.frame_handlers.push_back(std::move(handler));
    return {};
  });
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
    if (auto r = check_failure("webview_cookies"); !r) {
      result = std::unexpected(r.error());
    } else if (it == webviews_.end() || it->second.closed) {
      result = std::unexpected("no web view " + label);
    } else {
      it->second.cookie_reads.push_back(url);
      result = it->second.cookies;
    }
  }
  // Like the real store, the answer arrives later, on the UI thread.
  post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

Result<void> FakeShell::launch_process(const std::string& program, const std::vector<std::string>& args) {
  std::lock_guard lock(mu_);
  calls_.push_back("launch_process(" + program + ")");
  if (auto r = check_failure("launch_process"); !r) return r;
  launched_.emplace_back(program, args);
  return {};
}

// ---- raising events -------------------------------------------------------------------------------

bool FakeShell::navigate(const std::string& label, const std::string& url, std::optional<std::string> referrer) {
  NavigationSender sender;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end() || it->second.closed) return false;
    // Taken now, when the navigation is asked for, as the real backend does; a queued answer keeps it.
    sender = {referrer.value_or(it->second.current_url), it->second.current_url};
    if (is_hook_path(url)) {
      // Answered from the queue, after the event has returned, like the real backend does.
      queue_.push_back([this, label, url, sender] { (void)answer_navigation(label, url, sender); });
      queue_cv_.notify_all();
      return false;
    }
  }
  return answer_navigation(label, url, sender);
}

bool FakeShell::answer_navigation(const std::string& label, const std::string& url, const NavigationSender& sender) {
  WebViewHandlers handlers;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end() || it->second.closed) return false;
    handlers = it->second.spec.handlers;
  }
  bool proceed = handlers.on_navigation ? handlers.on_navigation(url, sender) : true;
  if (proceed) {
    {
      std::lock_guard lock(mu_);
      auto it = webviews_.find(label);
      if (it != webviews_.end()) it->second.current_url = url;
    }
    if (handlers.on_load_started) handlers.on_load_started(url);
  }
  return proceed;
}

bool FakeShell::frame_navigate(const std::string& label, const std::string& url,
                               std::optional<std::string> referrer) {
  std::vector<FrameNavigationHandler> handlers;
  Result<void> uri_result, cancel_result;
  NavigationSender sender;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end() || it->second.closed) return false;
    handlers = it->second.frame_handlers;
    uri_result = check_failure("frame_uri");
    cancel_result = check_failure("frame_cancel");
    sender = {referrer.value_or(it->second.current_url), it->second.current_url};
  }
  FakeFrameNavigation nav(url, sender, uri_result, cancel_result);
  for (auto& handler : handlers) handler(nav);
  return nav.cancelled;
}

void FakeShell::request_new_window(const std::string& label, const std::string& url) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return;
    handler = it->second.spec.handlers.on_new_window;
  }
  if (handler) handler(url);
}

void FakeShell::report_title(const std::string& label, const std::string& title) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return;
    handler = it->second.spec.handlers.on_title_changed;
  }
  if (handler) handler(title);
}

void FakeShell::raise_resized(const std::string& window, PhysicalSize size) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.inner_size = size;
    handler = window_handler_;
  }
  WindowEvent event;
  event.kind = WindowEventKind::Resized;
  event.size = size;
  if (handler) handler(window, event);
}

bool FakeShell::raise_close_request(const std::string& window) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mu_);
    handler = window_handler_;
  }
  bool prevented = false;
  WindowEvent event;
  event.kind = WindowEventKind::CloseRequested;
  event.prevent_close = [&prevented] { prevented = true; };
  if (handler) handler(window, event);
  if (!prevented) {
    std::lock_guard lock(mu_);
    calls_.push_back("window_destroyed(" + window + ")");
    windows_.erase(window);
    for (auto it = webviews_.begin(); it != webviews_.end();) {
      if (it->second.window == window) {
        webview_order_.erase(std::remove(webview_order_.begin(), webview_order_.end(), it->first),
                             webview_order_.end());
        it = webviews_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return prevented;
}

void FakeShell::raise_focus(const std::string& window, bool focused) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mu_);
    handler = window_handler_;
  }
  WindowEvent event;
  event.kind = WindowEventKind::Focused;
  event.focused = focused;
  if (handler) handler(window, event);
}

std::optional<SchemeResponse> FakeShell::request_scheme(const std::string& uri, const std::string& method) {
  SchemeHandler handler;
  {
    std::lock_guard lock(mu_);
    auto it = schemes_.find(scheme_of(uri));
    if (it == schemes_.end()) return std::nullopt;
    handler = it->second;
  }
  SchemeRequest request{uri, method, {}};
  return handler(request);
}

// ---- state that tests set -------------------------------------------------------------------------

void FakeShell::set_scale_factor(const std::string& window, double scale) {
  std::lock_guard lock(mu_);
  windows_[window].scale_factor = scale;
}

void FakeShell::set_inner_size(const std::string& window, PhysicalSize size) {
  std::lock_guard lock(mu_);
  windows_[window].inner_size = size;
}

void FakeShell::set_fullscreen_state(const std::string& window, bool on) {
  std::lock_guard lock(mu_);
  windows_[window].fullscreen = on;
}

void FakeShell::set_maximized_state(const std::string& window, bool on) {
  std::lock_guard lock(mu_);
  windows_[window].maximized = on;
}

void FakeShell::set_current_url(const std::string& label, const std::string& url) {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  if (it != webviews_.end()) it->second.current_url = url;
}

void FakeShell::set_cookies(const std::string& label, std::vector<Cookie> cookies) {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  if (it != webviews_.end()) it->second.cookies = std::move(cookies);
}

// ---- the UI queue ---------------------------------------------------------------------------------

int FakeShell::run_pending() {
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mu_);
      if (queue_.empty()) return ran;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    ++ran;
  }
}

bool FakeShell::wait_for_tasks(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return queue_cv_.wait_for(lock, timeout, [&] { return queue_.size() >= n; });
}

size_t FakeShell::pending() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

std::optional<int> FakeShell::exit_code() const {
  std::lock_guard lock(mu_);
  return exit_code_;
}

// ---- records --------------------------------------------------------------------------------------

std::vector<Evaluation> FakeShell::evaluations() const {
  std::lock_guard lock(mu_);
  return evaluations_;
}

std::vector<std::string> FakeShell::scripts_for(const std::string& label) const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& e : evaluations_) {
    if (e.label == label) out.push_back(e.script);
  }
  return out;
}

void FakeShell::clear_evaluations() {
  std::lock_guard lock(mu_);
  evaluations_.clear();
}

std::optional<FakeWebView> FakeShell::webview(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return std::nullopt;
  return it->second;
}

std::optional<FakeWindow> FakeShell::window(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, std::vector<std::string>>> FakeShell::launched() const {
  std::lock_guard lock(mu_);
  return launched_;
}

std::vector<std::string> FakeShell::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

}  // namespace zorvel::platform::fake
