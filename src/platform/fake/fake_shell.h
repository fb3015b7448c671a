#pragma once
// A shell backend for unit tests: no display, no threads of its own. It implements the Shell
// interface over records that its test driver (fake_driver.h) lets a test drive and read: every call
// is recorded, events are raised by the test, failures are injected per operation, and the UI task
// queue runs by hand.
//
// Thread safety: every method may be called from any thread. As on the real backend, evaluate_script
// from another thread goes through the UI queue (recorded when it runs, dropped when the web view is
// gone by then), and only a UI-thread call for an unknown web view is refused.
#include <functional>
#include <string>
#include <vector>

#include "platform/fake/fake_driver.h"
#include "platform/shell.h"

namespace zorvel::platform::fake {

class FakeShell final : public Shell, public FakeDriver {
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
  // Un-minimises and shows the window and counts the call (FakeWindow::presented).
  Result<void> present_window(const std::string& label) override;
  // Queues the close request (one however many calls wait); when it runs: CloseRequested, and the
  // window is destroyed unless that was prevented.
  Result<void> close_window(const std::string& label) override;

  Result<void> add_child_webview(const std::string& window_label, const WebViewSpec& spec, LogicalPosition position,
                                 LogicalSize size) override;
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
  Result<void> evaluate_script(const std::string& label, const std::string& script, const std::string& world) override;
  Result<void> with_native_webview(const std::string& label, const std::function<void(NativeWebView&)>& fn) override;
  void webview_cookies(const std::string& label, const std::string& url,
                       std::function<void(Result<std::vector<Cookie>>)> done) override;
  Result<void> show_notice(const std::string& label, const Notice& notice) override;  // see notices()
  Result<void> launch_process(const std::string& program, const std::vector<std::string>& args) override;

  // Runs when the shell is destroyed, on the thread that destroys it.
  std::function<void()> on_destroyed;
};

}  // namespace zorvel::platform::fake
