#pragma once
// A shell backend for unit tests: no display, no threads of its own. It records every call (windows,
// web views with their specs and geometry, scripts evaluated per label, window commands, launched
// processes), lets a test raise the events a real backend would (navigations, sub-frame hooks, new
// window requests, titles, window events, scheme requests), injects failures per operation, and runs
// the UI task queue by hand.
//
// Thread safety: every method may be called from any thread (a mutex guards the records), so worker
// threads of the code under test can post and evaluate while the test thread drives the queue. The
// test thread counts as the UI thread. As on the real backend, evaluate_script from another thread
// goes through the UI queue (recorded when it runs, dropped when the web view is gone by then), and
// only a UI-thread call for an unknown web view is refused.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell.h"

namespace zorvel::platform::fake {

struct FakeWebView {
  std::string label;
  std::string window;
  WebViewSpec spec;          // as built (url, browser args, init scripts, handlers)
  LogicalPosition position;  // as last set
  LogicalSize size;          // as last set
  bool visible = true;
  bool closed = false;       // close_webview succeeded; still known until forget_webview
  std::string current_url;   // what webview_url() answers; starts as spec.url
  std::vector<FrameNavigationHandler> frame_handlers;
  std::vector<Cookie> cookies;
  std::vector<std::string> cookie_reads;  // the address of each webview_cookies call, in order
};

struct FakeWindow {
  WindowSpec spec;
  bool hidden = false;
  bool maximized = false;
  bool fullscreen = false;
  bool minimized = false;
  int drags = 0;
  double scale_factor = 1.0;
  PhysicalSize inner_size{1280, 840};
};

// One evaluated script, in order of the evaluate_script calls.
struct Evaluation {
  std::string label;
  std::string script;
  std::string world;
};

class FakeShell final : public Shell {
 public:
  FakeShell();
  ~FakeShell() override;

  // ---- Shell ---------------------------------------------------------------------------------
  void register_uri_scheme(const std::string& scheme, SchemeHandler handler) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  Result<int> run(std::function<Result<void>()> setup) override;  // runs setup, then the queue until exit_app
  void exit_app(int code) override;
  bool post(std::function<void()> task) override;
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task) override;  // see advance()
  bool on_ui_thread() const override;

  Result<void> build_window(const WindowSpec& spec) override;
  bool has_window(const std::string& label) const override;
  Result<double> window_scale_factor(const std::string& label) override;
  Result<PhysicalSize> window_inner_size(const std::string& label) override;
  Result<bool> is_window_maximized(const std::string& label) override;
  Result<bool> is_window_fullscreen(const std::string& label) override;
  Result<void> maximize_window(const std::string& label) override;
  Result<void> unmaximize_window(const std::string& label) override;
  Result<void> minimize_window(const std::string& label) override;
  Result<void> set_window_fullscreen(const std::string& label, bool on) override;
  Result<void> start_window_drag(const std::string& label) override;
  Result<void> hide_window(const std::string& label) override;
  // Queues the close request (one however many calls wait); when it runs: CloseRequested, and the
  // window is destroyed unless that was prevented.
  Result<void> close_window(const std::string& label) override;

  Result<void> add_child_webview(const std::string& window_label, const WebViewSpec& spec,
                                 LogicalPosition position, LogicalSize size) override;
  bool has_webview(const std::string& label) const override;
  std::vector<std::string> window_webviews(const std::string& window_label) const override;
  Result<void> set_webview_position(const std::string& label, LogicalPosition position) override;
  Result<void> set_webview_size(const std::string& label, LogicalSize size) override;
  Result<PhysicalPosition> webview_position(const std::string& label) override;  // logical × scale, rounded
  Result<PhysicalSize> webview_size(const std::string& label) override;
  Result<void> set_webview_visible(const std::string& label, bool visible) override;
  Result<void> focus_webview(const std::string& label) override;  // recorded in calls()
  Result<void> close_webview(const std::string& label) override;
  void forget_webview(const std::string& label) override;
  Result<std::string> webview_url(const std::string& label) override;
  Result<void> evaluate_script(const std::string& label, const std::string& script,
                               const std::string& world) override;
  Result<void> with_native_webview(const std::string& label,
                                   const std::function<void(NativeWebView&)>& fn) override;
  void webview_cookies(const std::string& label, const std::string& url,
                       std::function<void(Result<std::vector<Cookie>>)> done) override;
  Result<void> launch_process(const std::string& program, const std::vector<std::string>& args) override;

  // Runs when the shell is destroyed, on the thread that destroys it.
  std::function<void()> on_destroyed;

  // ---- failure injection ---------------------------------------------------------------------
  // The next calls of the named operation fail with `error` (for `times` calls; -1 = until cleared).
  // Names are the Shell method names ("build_window", "add_child_webview", "close_webview",
  // "is_window_fullscreen", "window_scale_factor", "evaluate_script", "with_native_webview",
  // "launch_process", "post", ...), plus the native frame-hook steps "add_frame_navigation_handler",
  // and the frame-navigation event steps "frame_uri" and "frame_cancel".
  void fail(const std::string& operation, std::string error, int times = -1);
  void clear_failures();

  // ---- raising events (call on the test thread; handlers run inline like a real event) ---------
  // A top-level navigation of web view `label`: runs its on_navigation handler and returns the answer
  // (true when it has none). When the answer is true, the view's current URL becomes `url` and
  // on_load_started runs. `referrer` is the Referer of the request (the sending document); none: the
  // document the view shows sent it. The sender's `document` is the view's current URL, both taken
  // when navigate() is called. A hook-path URL is answered from the UI queue, as the real backend
  // does: navigate() returns false at once, and the handler runs (with the sender taken at the call,
  // and what follows from its answer) at the next run_pending.
  bool navigate(const std::string& label, const std::string& url,
                std::optional<std::string> referrer = std::nullopt);
  // A sub-frame navigation that the frame hooks of `label` see, sent by `referrer` as above. Returns
  // whether some handler cancelled it.
  bool frame_navigate(const std::string& label, const std::string& url,
                      std::optional<std::string> referrer = std::nullopt);
  // The page of `label` asked for a new window; runs on_new_window.
  void request_new_window(const std::string& label, const std::string& url);
  void report_title(const std::string& label, const std::string& title);
  // Window events for the registered window-event handler. raise_close_request returns whether the
  // close was held back; when it was not, the window and its web views are destroyed.
  void raise_resized(const std::string& window, PhysicalSize size);
  bool raise_close_request(const std::string& window);
  void raise_focus(const std::string& window, bool focused);
  // Calls the handler registered for the scheme of `uri`.
  std::optional<SchemeResponse> request_scheme(const std::string& uri, const std::string& method = "GET");

  // ---- state that tests set ------------------------------------------------------------------
  void set_scale_factor(const std::string& window, double scale);
  void set_inner_size(const std::string& window, PhysicalSize size);
  void set_fullscreen_state(const std::string& window, bool on);  // what the query answers
  void set_maximized_state(const std::string& window, bool on);
  void set_current_url(const std::string& label, const std::string& url);
  void set_cookies(const std::string& label, std::vector<Cookie> cookies);

  // ---- the UI queue --------------------------------------------------------------------------
  // Runs queued tasks (and tasks they queue) until the queue is empty; returns how many ran.
  int run_pending();
  // Timers (post_after) run on a time of their own that only this moves: the timers due by then are
  // queued, earliest first (ties in post order), and run with the next run_pending. Returns how many
  // were queued. Timers still waiting once exit_app was called are dropped.
  size_t advance(std::chrono::nanoseconds d);
  size_t timers() const;  // timers not yet due
  // Waits in real time until at least `n` tasks are queued (for posts made by worker threads).
  bool wait_for_tasks(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  size_t pending() const;
  std::optional<int> exit_code() const;

  // ---- records -------------------------------------------------------------------------------
  std::vector<Evaluation> evaluations() const;
  std::vector<std::string> scripts_for(const std::string& label) const;  // scripts evaluated in it
  void clear_evaluations();
  std::optional<FakeWebView> webview(const std::string& label) const;   // also closed-but-known ones
  std::optional<FakeWindow> window(const std::string& label) const;
  std::vector<std::pair<std::string, std::vector<std::string>>> launched() const;
  // Every Shell call in order, as "name(label)" (e.g. "hide_window(main)", "close_webview(web-0)").
  std::vector<std::string> calls() const;

 private:
  Result<void> check_failure(const std::string& operation);
  bool answer_navigation(const std::string& label, const std::string& url, const NavigationSender& sender);
  mutable std::mutex mu_;
  std::condition_variable queue_cv_;
  std::thread::id ui_thread_;
  std::map<std::string, FakeWindow> windows_;
  std::map<std::string, FakeWebView> webviews_;
  std::vector<std::string> webview_order_;  // creation order of known web views
  std::map<std::string, SchemeHandler> schemes_;
  WindowEventHandler window_handler_;
  std::deque<std::function<void()>> queue_;
  std::chrono::nanoseconds timer_now_{0};
  uint64_t timer_seq_ = 0;
  std::map<std::pair<std::chrono::nanoseconds, uint64_t>, std::function<void()>> timers_;
  std::vector<Evaluation> evaluations_;
  std::vector<std::pair<std::string, std::vector<std::string>>> launched_;
  std::vector<std::string> calls_;
  std::map<std::string, std::pair<std::string, int>> failures_;
  std::optional<int> exit_code_;
  std::set<std::string> close_queued_;
  size_t deferred_scripts_ = 0;  // evaluations waiting in the queue
  bool accepting_ = true;
};

}  // namespace zorvel::platform::fake
