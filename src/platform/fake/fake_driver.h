#pragma once
// The test side of the fake backend: what a test does to the fake (raise the events a real backend
// would, inject failures, set what queries answer, run the UI queue and the timers by hand) and what
// it reads back (windows, web views with their specs and geometry, scripts evaluated per label,
// every call in order, launched processes). The backend itself (fake_shell.h) implements the Shell
// interface over the same records.
//
// Thread safety: every method may be called from any thread (a mutex guards the records), so worker
// threads of the code under test can post and evaluate while the test thread drives the queue. The
// test thread counts as the UI thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/shell.h"

namespace zorvel::platform::fake {

struct FakeWebView {
  std::string label;
  std::string window;
  WebViewSpec spec;          // as built (url, browser args, init scripts, handlers)
  LogicalPosition position;  // as last set
  LogicalSize size;          // as last set
  bool visible = true;
  bool closed = false;      // close_webview succeeded; still known until forget_webview
  std::string current_url;  // what webview_url() answers; starts as spec.url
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
  int presented = 0;  // present_window calls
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

// The operations whose failure a test can inject: the Shell methods that can fail, and the steps of
// a frame hook (adding its handler on the native web view; reading the URI and cancelling, in the
// navigation event).
enum class FakeOp {
  Run,
  Post,
  PostAfter,
  BuildWindow,
  WindowScaleFactor,
  WindowInnerSize,
  IsWindowMaximized,
  IsWindowFullscreen,
  MaximizeWindow,
  UnmaximizeWindow,
  MinimizeWindow,
  SetWindowFullscreen,
  StartWindowDrag,
  HideWindow,
  PresentWindow,
  CloseWindow,
  AddChildWebview,
  SetWebviewPosition,
  SetWebviewSize,
  WebviewPosition,
  WebviewSize,
  SetWebviewVisible,
  FocusWebview,
  CloseWebview,
  WebviewUrl,
  EvaluateScript,
  WithNativeWebview,
  WebviewCookies,
  LaunchProcess,
  AddFrameNavigationHandler,
  FrameUri,
  FrameCancel,
};

class FakeDriver {
 public:
  FakeDriver();

  // ---- failure injection ---------------------------------------------------------------------
  // The next calls of `operation` fail with `error` (for `times` calls; -1 = until cleared).
  void fail(FakeOp operation, std::string error, int times = -1);
  void clear_failures();

  // ---- raising events (call on the test thread; handlers run inline like a real event) ---------
  // A top-level navigation of web view `label`: runs its on_navigation handler and returns the answer
  // (true when it has none). When the answer is true, the view's current URL becomes `url` and
  // on_load_started runs. `referrer` is the Referer of the request (the sending document); none: the
  // document the view shows sent it. The sender's `document` is the view's current URL, both taken
  // when navigate() is called. A hook-path URL is answered from the UI queue, as the real backend
  // does: navigate() returns false at once, and the handler runs (with the sender taken at the call,
  // and what follows from its answer) at the next run_pending.
  bool navigate(const std::string& label, const std::string& url, std::optional<std::string> referrer = std::nullopt);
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
  std::optional<FakeWebView> webview(const std::string& label) const;  // also closed-but-known ones
  std::optional<FakeWindow> window(const std::string& label) const;
  std::vector<std::pair<std::string, std::vector<std::string>>> launched() const;
  // Every notice shown, with its web view's label, in order. click_notice runs the on_click of the
  // last notice shown over `label` (as a person's click would) and returns whether it had one.
  std::vector<std::pair<std::string, Notice>> notices() const;
  bool click_notice(const std::string& label);
  // Every Shell call in order, as "name(label)" (e.g. "hide_window(main)", "close_webview(web-0)").
  std::vector<std::string> calls() const;

 protected:
  // The injected failure of `operation`, counted down; success when none waits. With mu_ held.
  Result<void> check_failure(FakeOp operation);
  // Runs the navigation handler of `label` and what follows from its answer. Without mu_ held.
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
  std::vector<std::pair<std::string, Notice>> notices_;
  std::vector<std::string> calls_;
  std::map<FakeOp, std::pair<std::string, int>> failures_;
  std::optional<int> exit_code_;
  std::set<std::string> close_queued_;
  size_t deferred_scripts_ = 0;  // evaluations waiting in the queue
  bool accepting_ = true;
};

}  // namespace zorvel::platform::fake
