/*
 * Gives a test its hold on the fake backend: raising events, setting the state that queries
 * answer, running queued work by hand and reading the records back. The event methods share one
 * shape: copy the handler under mu_, let the lock go, then call the copy, so a handler can call
 * back into the same object. Tasks and due timers meet in queue_, which run_pending drains;
 * advance moves waiting timers there. Injected failures sit in failures_ until check_failure,
 * entered with the lock already held, counts them down.
 */
#include "platform/fake/fake_driver.h"

#include <algorithm>

#include "base/url.h"

namespace zorvel::platform::fake {

namespace {

// What frame_navigate hands to the frame handlers. Both outcomes are fixed at construction, so the
// handlers of one navigation that read the URI get the same answer, and an injected failure is
// counted once per navigation, not once per call of uri() or cancel().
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
  // The match is on the whole path and ignores the host: "/__desktop_hook__/x" is no hook path,
  // and neither is an address that fails to parse.
  Result<base::Url> url = base::parse_url(uri);
  return url && (url->path == "/__desktop_hook__" || url->path == "/__profile_hook__");
}

std::string scheme_of(const std::string& uri) {
  auto colon = uri.find(':');
  return colon == std::string::npos ? std::string() : uri.substr(0, colon);
}

}  // namespace

FakeDriver::FakeDriver() : ui_thread_(std::this_thread::get_id()) {}

Result<void> FakeDriver::check_failure(FakeOp operation) {
  // Called with mu_ held.
  auto it = failures_.find(operation);
  if (it == failures_.end()) return {};
  // Copied before the erase, which destroys the stored string. With times = 2 the first call
  // leaves 1, the second reaches 0 and removes the entry, and a third succeeds. A count of -1
  // fails the > 0 test, so the entry stays until it is cleared or replaced.
  std::string error = it->second.first;
  if (it->second.second > 0 && --it->second.second == 0) failures_.erase(it);
  return zorvel::fail(error);
}

void FakeDriver::fail(FakeOp operation, std::string error, int times) {
  std::lock_guard lock(mu_);
  failures_[operation] = {std::move(error), times};
}

void FakeDriver::clear_failures() {
  std::lock_guard lock(mu_);
  failures_.clear();
}

// ---- the UI queue: timers ----------------------------------------------------------------------

size_t FakeDriver::advance(std::chrono::nanoseconds d) {
  std::lock_guard lock(mu_);
  if (d > std::chrono::nanoseconds::zero()) timer_now_ += d;
  if (!accepting_) {
    timers_.clear();
    return 0;
  }
  size_t queued = 0;
  // The map sorts by due time, then by sequence number, so the loop can stop at the first timer
  // later than the clock. With timers due at 10 ms and 30 ms and the clock at 0, advance(20 ms)
  // queues the first and returns 1.
  while (!timers_.empty() && timers_.begin()->first.first <= timer_now_) {
    queue_.push_back(std::move(timers_.begin()->second));
    timers_.erase(timers_.begin());
    ++queued;
  }
  if (queued) queue_cv_.notify_all();
  return queued;
}

size_t FakeDriver::timers() const {
  std::lock_guard lock(mu_);
  return timers_.size();
}

// ---- raising events -------------------------------------------------------------------------------

bool FakeDriver::navigate(const std::string& label, const std::string& url, std::optional<std::string> referrer) {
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

bool FakeDriver::answer_navigation(const std::string& label, const std::string& url, const NavigationSender& sender) {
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
      // Looked up anew: the handler ran without the lock and may have removed the view, which
      // would leave the earlier iterator dangling. The URL is stored before on_load_started runs,
      // so a query made from there sees the new address.
      auto it = webviews_.find(label);
      if (it != webviews_.end()) it->second.current_url = url;
    }
    if (handlers.on_load_started) handlers.on_load_started(url);
  }
  return proceed;
}

bool FakeDriver::frame_navigate(const std::string& label, const std::string& url, std::optional<std::string> referrer) {
  std::vector<FrameNavigationHandler> handlers;
  Result<void> uri_result, cancel_result;
  NavigationSender sender;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end() || it->second.closed) return false;
    handlers = it->second.frame_handlers;
    // Both failures are drawn when the navigation starts, even if no handler reads the URI or
    // cancels, so one injected with times = 1 is used up by this navigation.
    uri_result = check_failure(FakeOp::FrameUri);
    cancel_result = check_failure(FakeOp::FrameCancel);
    sender = {referrer.value_or(it->second.current_url), it->second.current_url};
  }
  FakeFrameNavigation nav(url, sender, uri_result, cancel_result);
  for (auto& handler : handlers) handler(nav);
  return nav.cancelled;
}

void FakeDriver::request_new_window(const std::string& label, const std::string& url) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return;
    handler = it->second.spec.handlers.on_new_window;
  }
  if (handler) handler(url);
}

void FakeDriver::report_title(const std::string& label, const std::string& title) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mu_);
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return;
    handler = it->second.spec.handlers.on_title_changed;
  }
  if (handler) handler(title);
}

void FakeDriver::raise_resized(const std::string& window, PhysicalSize size) {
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

bool FakeDriver::raise_close_request(const std::string& window) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mu_);
    handler = window_handler_;
  }
  bool prevented = false;
  WindowEvent event;
  event.kind = WindowEventKind::CloseRequested;
  // The closure refers to a local of this call, so a handler must call prevent_close before it
  // returns; a copy kept for later would write to a variable that is gone.
  event.prevent_close = [&prevented] { prevented = true; };
  if (handler) handler(window, event);
  if (!prevented) {
    std::lock_guard lock(mu_);
    calls_.push_back("window_destroyed(" + window + ")");
    windows_.erase(window);
    for (auto it = webviews_.begin(); it != webviews_.end();) {
      if (it->second.window == window) {
        // The order entry goes first, because it->first belongs to the record that the next erase
        // destroys. That erase returns the following iterator, which keeps the loop valid.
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

void FakeDriver::raise_focus(const std::string& window, bool focused) {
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

std::optional<SchemeResponse> FakeDriver::request_scheme(const std::string& uri, const std::string& method) {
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

void FakeDriver::set_scale_factor(const std::string& window, double scale) {
  std::lock_guard lock(mu_);
  // operator[] creates a record for an unknown label, and build_window then refuses that label as
  // taken. So set window state after the window is built; the same holds for the three setters
  // below.
  windows_[window].scale_factor = scale;
}

void FakeDriver::set_inner_size(const std::string& window, PhysicalSize size) {
  std::lock_guard lock(mu_);
  windows_[window].inner_size = size;
}

void FakeDriver::set_fullscreen_state(const std::string& window, bool on) {
  std::lock_guard lock(mu_);
  windows_[window].fullscreen = on;
}

void FakeDriver::set_maximized_state(const std::string& window, bool on) {
  std::lock_guard lock(mu_);
  windows_[window].maximized = on;
}

void FakeDriver::set_current_url(const std::string& label, const std::string& url) {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  if (it != webviews_.end()) it->second.current_url = url;
}

void FakeDriver::set_cookies(const std::string& label, std::vector<Cookie> cookies) {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  if (it != webviews_.end()) it->second.cookies = std::move(cookies);
}

// ---- the UI queue ---------------------------------------------------------------------------------

int FakeDriver::run_pending() {
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mu_);
      if (queue_.empty()) return ran;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, because tasks post, evaluate and raise events, which take the same
    // non-recursive mutex. The count includes tasks that found nothing left to do.
    task();
    ++ran;
  }
}

bool FakeDriver::wait_for_tasks(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // The condition is tested before waiting, so enough queued tasks return at once; false means the
  // timeout passed first. Tasks that run_pending already took out do not count.
  return queue_cv_.wait_for(lock, timeout, [&] { return queue_.size() >= n; });
}

size_t FakeDriver::pending() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

std::optional<int> FakeDriver::exit_code() const {
  std::lock_guard lock(mu_);
  return exit_code_;
}

// ---- records --------------------------------------------------------------------------------------

std::vector<Evaluation> FakeDriver::evaluations() const {
  std::lock_guard lock(mu_);
  return evaluations_;
}

std::vector<std::string> FakeDriver::scripts_for(const std::string& label) const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& e : evaluations_) {
    if (e.label == label) out.push_back(e.script);
  }
  return out;
}

void FakeDriver::clear_evaluations() {
  std::lock_guard lock(mu_);
  evaluations_.clear();
}

std::optional<FakeWebView> FakeDriver::webview(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return std::nullopt;
  return it->second;
}

std::optional<FakeWindow> FakeDriver::window(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, std::vector<std::string>>> FakeDriver::launched() const {
  std::lock_guard lock(mu_);
  return launched_;
}

std::vector<std::pair<std::string, Notice>> FakeDriver::notices() const {
  std::lock_guard lock(mu_);
  return notices_;
}

bool FakeDriver::click_notice(const std::string& label) {
  std::function<void()> click;
  {
    std::lock_guard lock(mu_);
    // Searched from the back, so the newest notice over the label decides: if it has no on_click
    // the answer is false, even when an older one has. The record stays, so a second call clicks
    // it again.
    for (auto it = notices_.rbegin(); it != notices_.rend(); ++it) {
      if (it->first != label) continue;
      click = it->second.on_click;
      break;
    }
  }
  if (!click) return false;
  click();
  return true;
}

std::vector<std::string> FakeDriver::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

}  // namespace zorvel::platform::fake
